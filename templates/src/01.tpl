# General Fund: the fund's ledger lines the sample agencies keep (revenue
# limit state aid and teachers' salaries), read from and written back to the
# ledger of both data sets of the period. The review asks that the general
# fund's form be opened and saved: it finds it by the date of its last save.
format xlsx
blank

header {LEAName} ({LEA}) - Form {FormAbbr} - {PeriodDesc}
footer General Fund - Version {Version}

sheet Fund01
width A 24
width B 240
width C 110
width D 140
bold B2:D5
amount C6:D7
unlock C6:D7

C1 '{BudgetFY},BB]
D1 '{ActualsFY},{ActualsColCode}]

B2 Form {FormAbbr}: General Fund
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Check or correct the ledger amounts of each data set, then save.

B5 Account
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USGL,8011,,,,,01,
B6 Revenue limit state aid (8011)
A7 [RW,,USGL,1100,1000,1110,0,0000,01,
B7 Teachers' salaries (1100, goal 1110, function 1000)
