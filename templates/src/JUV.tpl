# JUV Fund Balance/Reserves: the reserves of the juvenile court and county
# community schools, which the review asks for once their amounts are in the
# ledger. The review finds the form by the date of its last save.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer JUV Fund Balance/Reserves - Version {Version}

sheet JUV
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

B2 {FormAbbr}: JUV Fund Balance/Reserves
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the amounts of each data set (0 where there are none), then save.

B5 Amount
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.ECONOMIC,
B6 Designated for economic uncertainties
A7 [RW,,USEL,{FormAbbr}.EQUIPMENT,
B7 Designated for equipment
A8 [RW,,USEL,{FormAbbr}.OTHER,
B8 Other designations
B9 Total
C9 =SUM(C6:C8)
D9 =SUM(D6:D8)
