# Health and Welfare / Workers' Compensation Certification of the budget: the
# person to contact about the agency's benefit costs, which the review
# requires of the budget.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Health and Welfare/Workers' Compensation Certification - Version {Version}

sheet Certification
width A 24
width B 260
width C 160
bold B2:C5
unlock C6

B2 {FormAbbr}: Health and Welfare/Workers' Compensation Certification
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the name of the contact person, then save.

B5 Certification
C5 Budget {BudgetFY}-{BudgetFY2}
B6 Contact person
C6 [RW,,USEL,{FormAbbr}.HW.CONTACT,{BudgetFY},BB]
