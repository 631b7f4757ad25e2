# Budget Certification: the person to contact about the budget, which the
# review requires of the budget and of the estimated actuals it is adopted
# with.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Budget Certification - Version {Version}

sheet Certification
width A 24
width B 190
width C 150
width D 150
bold B2:D5
unlock C6:D6

C1 '{BudgetFY},BB]
D1 '{ActualsFY},{ActualsColCode}]

B2 {FormAbbr}: Budget Certification
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the name of the contact person of each data set, then save.

B5 Certification
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.CONTACT.1,
B6 Contact person
