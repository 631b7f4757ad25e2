# General Fund expenditures by object with the designations of the ending
# fund balance: an account-row form of the window that reads every column
# of its pass. Each row carries its fund and object; column K flags cells
# that do not apply ("Z"), column L hides a row ("Y"). Each line sums its
# object over every program (goal) and function, and says so with its
# object code: the teachers' line holds the salaries of object 1100 in the
# regular and the special programs alike. The budget and the
# actuals of the period are read side by side. The designation
# headings of both data sets are inserted before row 15,
# each a copy of row 14, their amounts read into the column of their data
# set; the total sums rows 14 to 15, so it grows with them.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer {FundName} - Version {Version}

name FormTitle = "General Fund Expenditures and Designations"
name FirstCol = 9
name LastCol = 10
name FundCol = 3
name ObjectCol = 8
name FundGroupCol = 11
name HideRowFlagCol = 12
name BudgetColNum = 9
name ActualsColNum = 10
name InsertRowBeforeNum = ROW(Expenditures!$B$15)
name InsertRowCopyNum = ROW(Expenditures!$B$14)
name InsertRowHeadColNum = 2

sheet Expenditures
width A 24
width B 232
# The fund, object and flag columns only steer the form: hidden.
width C 0
width D 0
width E 0
width F 0
width G 0
width H 0
width K 0
width L 0
width I 110
width J 150
bold B2:J3
bold B13
amount I4:J18

B2 =FormTitle
B3 Expenditure
C3 Fund
H3 Object
I3 Budget {BudgetFY}-{BudgetFY2}
J3 {ActualsDesc} {ActualsFY}-{ActualsFY2}

B4 Certificated teachers' salaries, all programs (1100)
C4 '01
H4 1100
I4 [R,,USSUMM,,,,,,,{BudgetFY},BB]
J4 [R,,USSUMM,,,,,,,{ActualsFY},{ActualsColCode}]
B5 Classified instructional aides' salaries (2100)
C5 '01
H5 2100
I5 [R,,USSUMM,,,,,,,{BudgetFY},BB]
J5 [R,,USSUMM,,,,,,,{ActualsFY},{ActualsColCode}]
B6 Classified support salaries (2200)
C6 '01
H6 2200
I6 [R,,USSUMM,,,,,,,{BudgetFY},BB]
J6 [R,,USSUMM,,,,,,,{ActualsFY},{ActualsColCode}]
B7 Certificated retirement (3101)
C7 '01
H7 3101
I7 [R,,USSUMM,,,,,,,{BudgetFY},BB]
J7 [R,,USSUMM,,,,,,,{ActualsFY},{ActualsColCode}]
K7 Z
B8 Materials and supplies (4300)
C8 '01
H8 4300
I8 [R,,USSUMM,,,,,,,{BudgetFY},BB]
J8 [R,,USSUMM,,,,,,,{ActualsFY},{ActualsColCode}]
B9 Utilities (5500)
C9 '01
H9 5500
I9 [R,,USSUMM,,,,,,,{BudgetFY},BB]
J9 [R,,USSUMM,,,,,,,{ActualsFY},{ActualsColCode}]
B10 (closed object)
L10 Y
B11 Total expenditures
I11 =SUM(I4:I10)
J11 =SUM(J4:J10)

B13 Designations of the ending fund balance
B16 Total designations
I16 =SUM(I14:I15)
J16 =SUM(J14:J15)
