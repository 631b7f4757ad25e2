# Budget adoption cycle: the one choice the review requires of every agency
# (single or dual adoption), kept in the budget and in the actuals of the
# period, since each of them is reviewed on its own. Each column shows the
# cycle its own data set holds and saves it there, so that a save writes
# back what each data set holds and nothing of the other.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Budget Adoption Cycle - Version {Version}

sheet Adoption
width A 24
width B 240
width C 110
width D 140
bold B2:D5
unlock C6:D6

C1 '{BudgetFY},BB]
D1 '{ActualsFY},{ActualsColCode}]

B2 {FormAbbr}: Budget Adoption Cycle
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type S for single adoption or D for dual adoption in each data set, then save.

B5 Cycle
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.ADOPTION.CYCLE,
B6 Budget adoption cycle
