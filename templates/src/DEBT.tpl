# Long-Term Debt: the long-term debt of the agency, which the review asks
# for once debt is in the ledger (bonds, certificates of participation,
# leases). The review finds the form by the date of its last save.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Long-Term Debt - Version {Version}

sheet DEBT
width A 24
width B 240
width C 110
width D 140
bold B2:D5
bold B9:D9
amount C6:D9
unlock C6:D8

C1 '{BudgetFY},BB]
D1 '{ActualsFY},{ActualsColCode}]

B2 {FormAbbr}: Long-Term Debt
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the amounts of each data set (0 where there are none), then save.

B5 Amount
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.BONDS,
B6 Bonds payable
A7 [RW,,USEL,{FormAbbr}.COPS,
B7 Certificates of participation
A8 [RW,,USEL,{FormAbbr}.LEASES,
B8 Capital leases
B9 Total
C9 =SUM(C6:C8)
D9 =SUM(D6:D8)
