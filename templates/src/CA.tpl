# Budget adoption cycle: the one choice the review requires of every agency
# (single or dual adoption), typed once and kept in the budget and in the
# actuals of the period, since each of them is reviewed on its own.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Budget Adoption Cycle - Version {Version}

sheet Adoption
width A 24
width B 300
width C 90
width D 0
bold B2:C5
unlock C6

B2 {FormAbbr}: Budget Adoption Cycle
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type S for single adoption or D for dual adoption, then save.

B5 Data set
C5 Cycle
B6 Budget {BudgetFY}-{BudgetFY2}, and {ActualsDesc} {ActualsFY}-{ActualsFY2}
C6 [RW,,USEL,{FormAbbr}.ADOPTION.CYCLE,{BudgetFY},BB]
# The actuals of the period keep the same choice: the directive in the
# hidden column writes what C6 shows.
D6 [W,6.3,USEL,{FormAbbr}.ADOPTION.CYCLE,{ActualsFY},{ActualsColCode}]
