# Table of contents of the budget and actuals periods: one row per form with its flag (B,
# "N" prints, "Y" hides), code, description, container type, first sheet,
# the template of each LEA type and the data marks of the period's data
# sets (J budget, K actuals: G ledger, S supplemental data). TC and TCI list
# the same forms.
#
# A mark shows when the agency holds the form's data in that data set: for a
# fund form, any ledger line of its fund with an amount; for a supplemental
# form, any element of its code with a value, save stamps and locks. The hidden columns
# L and M read the first such row; the marks show whether one was found.
# Forms that list the county's agencies hold no data of the agency and carry
# no mark; the fund forms that show only the budget are marked in it alone.
format xlsx
file TC.vts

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
name BudgetDataCol = 10
name ActualsDataCol = 11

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
# The rows the marks are read from.
width L 0
width M 0
bold C2:M3
bold C6:M6

# The flag column is the user's to change: Y leaves a form out of a print.
unlock B7:B23

C2 Table of Contents
C3 {LEAName} - {PeriodDesc}
C4 Select the rows of the forms to print (drag over them, or Shift+click the last one), then press a button below.
C5 Column B: "Y" leaves a form out; "N" lets it print when it has data (G, S) or is selected, and blank in Print All Blank Forms.
C6 Form
D6 Description
J6 Budget
K6 Actuals
B7 N
C7 01SUM
D7 General Fund Budget Summary
E7 '1
F7 1
G7 01SUM.xlsx
H7 01SUM.xlsx
I7 01SUM.xlsx
J7 =IF(L7="","","G")
L7 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{BudgetFY},BB,,,account,0,{DBOwner}USERGL]
K7 =IF(M7="","","G")
M7 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{ActualsFY},{ActualsColCode},,,account,0,{DBOwner}USERGL]
B8 N
C8 01REV
D8 General Fund Revenues by Restriction
E8 '2
F8 1
G8 01REV.xlsx
H8 01REV.xlsx
I8 01REV.xlsx
J8 =IF(L8="","","G")
L8 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{BudgetFY},BB,,,account,0,{DBOwner}USERGL]
B9 N
C9 01EXP
D9 General Fund Expenditures and Designations
E9 '3
F9 1
G9 01EXP.xlsx
H9 01EXP.xlsx
I9 01EXP.xlsx
J9 =IF(L9="","","G")
L9 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{BudgetFY},BB,,,account,0,{DBOwner}USERGL]
K9 =IF(M9="","","G")
M9 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{ActualsFY},{ActualsColCode},,,account,0,{DBOwner}USERGL]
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
B12 N
C12 01ENT
D12 General Fund Figures Entered by the Agency
E12 '1
F12 1
G12 01ENT.xlsx
H12 01ENT.xlsx
I12 01ENT.xlsx
J12 =IF(L12="","","G")
L12 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{BudgetFY},BB,,,account,0,{DBOwner}USERGL]
B13 N
C13 CA
D13 Budget Adoption Cycle
E13 '1
F13 1
G13 CA.xlsx
H13 CA.xlsx
I13 CA.xlsx
J13 =IF(L13="","","S")
L13 [R,,GETELEMENT,"ELEMENTCODES LIKE 'CA.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K13 =IF(M13="","","S")
M13 [R,,GETELEMENT,"ELEMENTCODES LIKE 'CA.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B14 N
C14 SE
D14 Special Education Entitlement
E14 '1
F14 1
G14 SE.xlsx
H14 SE.xlsx
I14 SE.xlsx
J14 =IF(L14="","","S")
L14 [R,,GETELEMENT,"ELEMENTCODES LIKE 'SE.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K14 =IF(M14="","","S")
M14 [R,,GETELEMENT,"ELEMENTCODES LIKE 'SE.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B15 N
C15 DEBT
D15 Long-Term Debt
E15 '1
F15 1
G15 DEBT.xlsx
H15 DEBT.xlsx
I15 DEBT.xlsx
J15 =IF(L15="","","S")
L15 [R,,GETELEMENT,"ELEMENTCODES LIKE 'DEBT.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K15 =IF(M15="","","S")
M15 [R,,GETELEMENT,"ELEMENTCODES LIKE 'DEBT.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B16 N
C16 ROP
D16 ROP Fund Balance/Reserves
E16 '1
F16 1
G16 ROP.xlsx
H16 ROP.xlsx
I16 ROP.xlsx
J16 =IF(L16="","","S")
L16 [R,,GETELEMENT,"ELEMENTCODES LIKE 'ROP.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K16 =IF(M16="","","S")
M16 [R,,GETELEMENT,"ELEMENTCODES LIKE 'ROP.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B17 N
C17 JUV
D17 JUV Fund Balance/Reserves
E17 '1
F17 1
G17 JUV.xlsx
H17 JUV.xlsx
I17 JUV.xlsx
J17 =IF(L17="","","S")
L17 [R,,GETELEMENT,"ELEMENTCODES LIKE 'JUV.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K17 =IF(M17="","","S")
M17 [R,,GETELEMENT,"ELEMENTCODES LIKE 'JUV.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B18 N
C18 '01
D18 General Fund
E18 '1
F18 1
G18 01.xlsx
H18 01.xlsx
I18 01.xlsx
J18 =IF(L18="","","G")
L18 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{BudgetFY},BB,,,account,0,{DBOwner}USERGL]
K18 =IF(M18="","","G")
M18 [R,,GETGL,,,,,,FUNDCODE = '01' AND VALUEDATA <> 0,{ActualsFY},{ActualsColCode},,,account,0,{DBOwner}USERGL]
B19 N
C19 A
D19 Average Daily Attendance
E19 '1
F19 1
H19 A.xlsx
I19 A.xlsx
J19 =IF(L19="","","S")
L19 [R,,GETELEMENT,"ELEMENTCODES LIKE 'A.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K19 =IF(M19="","","S")
M19 [R,,GETELEMENT,"ELEMENTCODES LIKE 'A.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B20 N
C20 RL
D20 Revenue Limit
E20 '1
F20 1
H20 RL.xlsx
J20 =IF(L20="","","S")
L20 [R,,GETELEMENT,"ELEMENTCODES LIKE 'RL.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K20 =IF(M20="","","S")
M20 [R,,GETELEMENT,"ELEMENTCODES LIKE 'RL.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B21 N
C21 CB
D21 Budget Certification
E21 '1
F21 1
G21 CB.xlsx
H21 CB.xlsx
I21 CB.xlsx
J21 =IF(L21="","","S")
L21 [R,,GETELEMENT,"ELEMENTCODES LIKE 'CB.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K21 =IF(M21="","","S")
M21 [R,,GETELEMENT,"ELEMENTCODES LIKE 'CB.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B22 N
C22 CC
D22 Health and Welfare/Workers' Compensation Certification
E22 '1
F22 1
G22 CC.xlsx
H22 CC.xlsx
J22 =IF(L22="","","S")
L22 [R,,GETELEMENT,"ELEMENTCODES LIKE 'CC.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K22 =IF(M22="","","S")
M22 [R,,GETELEMENT,"ELEMENTCODES LIKE 'CC.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B23 N
C23 ICR
D23 Indirect Cost Rate Worksheet
E23 '1
F23 1
G23 ICR.xlsx
H23 ICR.xlsx
J23 =IF(L23="","","S")
L23 [R,,GETELEMENT,"ELEMENTCODES LIKE 'ICR.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{BudgetFY},BB,,,elementCODES,{DBOwner}USERELEMENT]
K23 =IF(M23="","","S")
M23 [R,,GETELEMENT,"ELEMENTCODES LIKE 'ICR.%' AND ELEMENTCODES NOT LIKE '%.DATETIME.LAST.SAVED' AND ELEMENTCODES NOT LIKE '%.LOCKED' AND VALUEDATA <> ''",{ActualsFY},{ActualsColCode},,,elementCODES,{DBOwner}USERELEMENT]
B24 Y
C24 OLDFORM
D24 Retired form (not printed)
E24 '1
F24 1
G24 01SUM.xlsx
H24 01SUM.xlsx
I24 01SUM.xlsx
