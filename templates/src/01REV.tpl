# General Fund revenues by restriction: an account-row form of the window
# with restricted and unrestricted columns. Each row carries its fund and
# object; the amount cells read the row's own ledger with the resource
# condition of their column. Row 2 marks the columns and is itself hidden,
# so the title stands in row 1; K and L flag the cells that do not apply
# ("Z"), M hides a row ("Y").
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer {FundName} - Version {Version}

name FormTitle = "General Fund Revenues by Restriction"
name FirstCol = 9
name LastCol = 10
name FundCol = 3
name ObjectCol = 8
name RestCol = 11
name UnRestCol = 12
name HideRowFlagCol = 13

sheet Revenues
width A 24
width B 170
# The fund, object and flag columns only steer the form: hidden.
width C 0
width D 0
width E 0
width F 0
width G 0
width H 0
width K 0
width L 0
width M 0
width I 160
width J 160
bold B1:J3
amount I4:J12

B1 =FormTitle
I2 UNREST
J2 REST
M2 Y
B3 Revenue source
C3 Fund
H3 Object
I3 Budget {BudgetFY}-{BudgetFY2} Unrestricted
J3 Budget {BudgetFY}-{BudgetFY2} Restricted

B4 Revenue limit state aid
C4 '01
H4 8011
I4 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J4 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
K4 Z
B5 Property taxes
C5 '01
H5 8041
I5 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J5 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
K5 Z
B6 Federal revenue
C6 '01
H6 8290
I6 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J6 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
B7 Special education (state)
C7 '01
H7 8311
I7 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J7 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
L7 Z
B8 Other state revenue
C8 '01
H8 8590
I8 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J8 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
B9 Interest
C9 '01
H9 8660
I9 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J9 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
B10 All other local revenue
C10 '01
H10 8699
I10 [R,,USSUMM,,,,,RESOURCECODE < '2000',,{BudgetFY},BB]
J10 [R,,USSUMM,,,,,RESOURCECODE >= '2000',,{BudgetFY},BB]
B11 (discontinued source)
M11 Y
B12 Total revenues
I12 =SUM(I4:I11)
J12 =SUM(J4:J11)
