# Components of the ending fund balance of one fund and resource. The window
# replaces the tokens in braces with the chosen data set before the load;
# column 1 holds each row's read-write summary of its object, column 4 the
# title, column 6 the amount (column 2 keeps the amount as loaded, hidden).
format xlsx
file CEFB.VTS

header {LEAName} ({LEA}) - Fund {Fund} Resource {Res}
footer Components of Ending Fund Balance - Version {Version}

sheet Components
width A 24
width B 0
width C 10
width D 280
width E 10
width F 110
bold D2:D4
amount F6:F11
unlock F6:F10

D2 Components of Ending Fund Balance
D3 Fund {Fund} {FundName} - Resource {Res} {ResName}
D4 Fiscal year {FY}-{FY2} ({COL})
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
