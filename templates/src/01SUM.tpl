# General Fund budget summary: read directives of every kind and form.
# Column 1 and row 1 hold the shared parts of directives; cell (1, 1) is the
# engine's evaluation cell and holds nothing of the form.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer {FundName} - Version {Version}

# Names the engine and the formulas read.
name HeaderFY = "{BudgetFY}"
name FormTitle = "General Fund Budget Summary"
# ac_/bc_ pairs: the directive in ac_n is read into the text of bc_n.
name ac_1 = "[R,,USEL,{FormAbbr}.PREPARER,{BudgetFY},BB]"
name ac_2 = "[R,,LEA,{LEA},Name]"
name bc_1 = ""
name bc_2 = ""

sheet Summary
width A 24
width B 220
width C 90
width D 135
width E 45
bold B2:E5
amount C6:D14
amount C19:D21

# Closing parts for the split forms: the budget and the period's actuals.
C1 '{BudgetFY},BB,,]
D1 '{ActualsFY},{ActualsColCode},,]
# A column directive: its value goes to row 17 of column E.
E1 [R,17,USEL,{FormAbbr}.ADA,{BudgetFY},BB]

B2 =FormTitle
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Fund {Fund}: {FundName} - {PeriodDesc}
B5 Description
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
E5 Count

# Form 4c: column 1 carries the keyword and segments, row 1 the data set.
A6 [R,,USSUMM,8011,,,,,{Fund},
B6 Revenue limit state aid
A7 [R,,USSUMM,8041,,,,,{Fund},
B7 Property taxes
A8 [R,,USSUMM,82%,,,,,{Fund},
B8 Federal revenue
A9 [R,,USSUMM,83%,,,,,{Fund},
B9 Other state revenue (special education)
A10 [R,,USSUMM,86%,,,,,{Fund},
B10 Other local revenue
B11 Total revenues
C11 =SUM(C6:C10)
D11 =SUM(D6:D10)

# Form 4a: the cell closes what column 1 opens (explicit LEA and period:
# the current ones, as every other row of the column reads them, so that
# each column reads the one data set its heading names).
A12 [R,,USSUMM,1%,,,,,{Fund},
B12 Certificated salaries
C12 {BudgetFY},BB,{LEA},{Period}]
D12 {ActualsFY},{ActualsColCode},{LEA},{Period}]
# Form 4b: the cell opens, row 1 closes.
B13 Classified salaries
C13 [R,,USSUMM,2%,,,,,{Fund},
D13 [R,,USSUMM,2%,,,,,{Fund},
# Own directives.
B14 Certificated teachers' salaries (regular program)
C14 [R,,USGL,1100,1000,1110,0,0000,{Fund},{BudgetFY},BB]
D14 [R,,USGLU,1100,1000,1110,0,0000,{Fund},{ActualsFY},{ActualsColCode}]
B15 Ledger lines in the budget
E15 [R,,GETGL,,,,,,{Fund},{BudgetFY},BB,,,COUNT,1,{DBOwner}USERGL]

# A row directive: its value goes to column 3 of row 16.
A16 [R,3,USEL,{FormAbbr}.ENROLLMENT,{BudgetFY},BB]
B16 Enrollment (October census)
B17 Average daily attendance
B18 Staff (full-time equivalents)
C18 [R,,USELU,{FormAbbr}.STAFF.FTE,{BudgetFY},BB]

B19 Prior-year audited revenue limit (state figures)
C19 [R,,STGL,8011,0000,0000,0,0000,{Fund},2001,BA,,A]
B20 Prior-year audited revenues 8xxx (state figures)
C20 [R,,STSUMM,8%,,,,,{Fund},2001,BA,,A]
B21 Prior-year P-2 ADA (state figures)
C21 [R,,STEL,ADA.P2.TOTAL,2001,BA,,A]

B23 Prepared by
C23 =bc_1
B24 Agency on file
C24 =bc_2
B25 Preparer (element table)
C25 [R,,GETELEMENT,{FormAbbr}.PREPARER,{BudgetFY},BB,,,valueDATA,{DBOwner}USERELEMENT]
B26 Form
C26 [R,,FORM,{FormAbbr},Description]
B27 Fund name on file
C27 [R,,VALID,{LEAType},FU,{Fund},0000,Name]
B28 School districts on file
C28 [R,,SELECT,"select count(*) as agencies from {DBOwner}LEA where LEAType = 'D'",agencies]
