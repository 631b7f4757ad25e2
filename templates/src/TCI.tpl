# Table of contents of the interim periods: one row per form with its flag (B,
# "N" prints, "Y" hides), code, description, container type, first sheet,
# the template of each LEA type and the data marks of the period's data
# sets (G ledger, S supplemental data). TC and TCI list the same forms.
format xlsx
file TCI.vts

header {LEAName} ({LEA}) - Table of Contents - {PeriodDesc}
footer Table of Contents - Version {Version}

name StartRow = 7
name EndRow = 24
name HideRowFlagCol = 2
name FormCol = 3
name DescriptionDataCol = 4
name ContainerCol = 5
name SheetCol = 6
name CountyFileCol = 7
name DistrictFileCol = 8
name JPAFileCol = 9
name IADataCol = 10
name IBDataCol = 11
name IODataCol = 12
name IPDataCol = 13

sheet Contents
width A 24
width B 20
width C 60
width D 260
width E 0
width F 0
width G 0
width H 0
width I 0
width J 40
width K 40
width L 40
width M 40
bold C2:M3
bold C6:M6

# The flag column is the user's to change: Y leaves a form out of a print.
unlock B7:B23

C2 Table of Contents
C3 {LEAName} - {PeriodDesc}
C4 Select the rows of the forms to print (drag over them, or Shift+click the last one),
C5 then print them with the buttons below. Column B: N prints the form, Y leaves it out.
C6 Form
D6 Description
J6 IA
K6 IB
L6 IO
M6 IP
B7 N
C7 01SUM
D7 General Fund Budget Summary
E7 '1
F7 1
G7 01SUM.xlsx
H7 01SUM.xlsx
I7 01SUM.xlsx
J7 G
L7 G
B8 N
C8 01REV
D8 General Fund Revenues by Restriction
E8 '2
F8 1
G8 01REV.xlsx
H8 01REV.xlsx
I8 01REV.xlsx
J8 G
B9 N
C9 01EXP
D9 General Fund Expenditures and Designations
E9 '3
F9 1
G9 01EXP.xlsx
H9 01EXP.xlsx
I9 01EXP.xlsx
J9 G
L9 G
B10 N
C10 SELLEA
D10 Chosen agencies of the county
E10 '4
F10 1
G10 SELLEA.xlsx
H10 SELLEA.xlsx
I10 SELLEA.xlsx
B11 N
C11 AGYLIST
D11 Agencies and Forms of the County
E11 '1
F11 1
G11 AGYLIST.ods
H11 AGYLIST.ods
I11 AGYLIST.ods
L11 S
B12 N
C12 01ENT
D12 General Fund Figures Entered by the Agency
E12 '1
F12 1
G12 01ENT.xlsx
H12 01ENT.xlsx
I12 01ENT.xlsx
B13 N
C13 CA
D13 Budget Adoption Cycle
E13 '1
F13 1
G13 CA.xlsx
H13 CA.xlsx
I13 CA.xlsx
B14 N
C14 SE
D14 Special Education Entitlement
E14 '1
F14 1
G14 SE.xlsx
H14 SE.xlsx
I14 SE.xlsx
B15 N
C15 DEBT
D15 Long-Term Debt
E15 '1
F15 1
G15 DEBT.xlsx
H15 DEBT.xlsx
I15 DEBT.xlsx
B16 N
C16 ROP
D16 ROP Fund Balance/Reserves
E16 '1
F16 1
G16 ROP.xlsx
H16 ROP.xlsx
I16 ROP.xlsx
B17 N
C17 JUV
D17 JUV Fund Balance/Reserves
E17 '1
F17 1
G17 JUV.xlsx
H17 JUV.xlsx
I17 JUV.xlsx
B18 N
C18 '01
D18 General Fund
E18 '1
F18 1
G18 01.xlsx
H18 01.xlsx
I18 01.xlsx
B19 N
C19 A
D19 Average Daily Attendance
E19 '1
F19 1
H19 A.xlsx
I19 A.xlsx
B20 N
C20 RL
D20 Revenue Limit
E20 '1
F20 1
H20 RL.xlsx
B21 N
C21 CB
D21 Budget Certification
E21 '1
F21 1
G21 CB.xlsx
H21 CB.xlsx
I21 CB.xlsx
B22 N
C22 CC
D22 Health and Welfare/Workers' Compensation Certification
E22 '1
F22 1
G22 CC.xlsx
H22 CC.xlsx
B23 N
C23 ICR
D23 Indirect Cost Rate Worksheet
E23 '1
F23 1
G23 ICR.xlsx
H23 ICR.xlsx
B24 Y
C24 OLDFORM
D24 Retired form (not printed)
E24 '1
F24 1
G24 01SUM.xlsx
H24 01SUM.xlsx
I24 01SUM.xlsx
