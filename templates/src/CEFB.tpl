# Components of the ending fund balance of one fund and resource. The window
# replaces the tokens in braces with the chosen data set before the load;
# column 1 holds each row's read-write summary of its object, column 4 the
# title, column 6 the amount (column 2 keeps the amount as loaded, hidden).
#
# Other designations: the user adds one with the window's "New Designation"
# button, a row inserted before row 16 as a copy of row 15 (hidden), titled
# in column D; its amount is kept under the element CEFB:<fund>:<resource>
# .1.R.<nnn> of the chosen data set, its title under the same code followed
# by .HEADING, and the designations stored there come back at every load.
# Column 1 of such a row holds the head of its write directive, row 1 of
# column F the tail (hidden with the row). Once the sheet holds
# designations, the row "Other designations" shows their total.
format xlsx
file CEFB.VTS

header {LEAName} ({LEA}) - Fund {Fund} Resource {Res}
footer Components of Ending Fund Balance - Version {Version}

name InsertRowBeforeNum = ROW(Components!$A$16)
name InsertRowCopyNum = ROW(Components!$A$15)
name InsertRowHeadColNum = 4
name OtherDesigSummary = Components!$F$9
name OtherDesigDetailTotal = SUM(Components!$F$15:$F$16)
name HiddenRows = Components!$A$1

sheet Components
width A 24
width B 0
width C 10
width D 280
width E 10
width F 110
bold D2:D4
bold D13
amount F6:F17
unlock F6:F10
unlock F15

F1 ,{FY},{COL}]
D2 Components of Ending Fund Balance
D3 Fund {Fund} {FundName} - Resource {Res} {ResName}
# The heading names the data set as the list does: the column code's
# description, then the fiscal year.
D4 =IF("{COL}"="BB","Budget",IF("{COL}"="BE","Estimated Actuals",IF("{COL}"="BA","Unaudited Actuals",IF("{COL}"="IO","{InterimIO}",IF("{COL}"="IB","{InterimIB}",IF("{COL}"="IA","{InterimIA}",IF("{COL}"="IP","{InterimIP}","{COL}")))))))&" {FY}-{FY2}"
A6 [RW,6,USSUMM,9711,,,,{Res},{Fund},{FY},{COL}]
D6 Revolving cash
A7 [RW,6,USSUMM,9712,,,,{Res},{Fund},{FY},{COL}]
D7 Stores
A8 [RW,6,USSUMM,9713,,,,{Res},{Fund},{FY},{COL}]
D8 Prepaid expenditures
A9 [RW,6,USSUMM,9780,,,,{Res},{Fund},{FY},{COL}]
D9 Other designations
A10 [RW,6,USSUMM,9790,,,,{Res},{Fund},{FY},{COL}]
D10 Undesignated amount
D11 Ending fund balance
F11 =SUM(F6:F10)

D13 Other designations
# The row every new designation copies.
D15 (designation)
D17 Total other designations
F17 =SUM(F15:F16)
