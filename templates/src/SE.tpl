# Special education: the total allowance of the agency's entitlement, which
# the review asks for once special education revenues are in the ledger.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer Special Education - Version {Version}

sheet Allowance
width A 24
width B 240
width C 110
width D 140
bold B2:D5
amount C6:D8
unlock C6:D7

C1 '{BudgetFY},BB]
D1 '{ActualsFY},{ActualsColCode}]

B2 {FormAbbr}: Special Education Entitlement
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the allowances of each data set, then save.

B5 Allowance
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.ENT.BASE.ALLOWANCE,
B6 Base allowance
A7 [RW,,USEL,{FormAbbr}.ENT.GROWTH.ALLOWANCE,
B7 Growth allowance
A8 [W,,USEL,{FormAbbr}.ENT.TOTAL.ALLOWANCE,
B8 Total allowance
# The total stays empty until a figure of its data set is typed: a data set
# left empty keeps no figure of the form.
C8 =IF(COUNT(C6:C7)=0,"",C6+C7)
D8 =IF(COUNT(D6:D7)=0,"",D6+D7)
