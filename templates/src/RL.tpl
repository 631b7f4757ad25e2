# Revenue Limit of a school district: the attendance the limit is paid on,
# its local revenues and the net state aid that makes it up; the review
# compares them with the general fund's ledger and with Form A.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Revenue Limit - Version {Version}

sheet RevenueLimit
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

B2 {FormAbbr}: Revenue Limit
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the figures of each data set, then save.

B5 Line
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.NONGROWTH.ADA,
B6 Revenue limit ADA (line 5b)
A7 [RW,,USEL,{FormAbbr}.PROP.TAX,
B7 Property taxes (EDP 117)
A8 [RW,,USEL,{FormAbbr}.ST.AID.NET.REV.LIMIT,
B8 Net state aid - revenue limit (line 38)
A9 [W,,USEL,{FormAbbr}.TOTAL,
B9 Total revenue limit
# The total stays empty until a figure of its data set is typed: a data set
# left empty keeps no figure of the form.
C9 =IF(COUNT(C7:C8)=0,"",C7+C8)
D9 =IF(COUNT(D7:D8)=0,"",D7+D8)
