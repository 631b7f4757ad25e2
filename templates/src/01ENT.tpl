# General Fund entry form: figures typed by the user and written back with
# each kind of write directive, designation rows and data columns the user
# adds, a block of staff lines added by a sheet button, and a statement run
# at save. Column 1 and row 1 hold the shared parts of directives; cell
# (1, 1) is the engine's evaluation cell. Rows and columns are inserted
# below row 12 and right of column D only, so the positions written in
# directives above and left of them stay true.
format xlsx
blank

header {LEAName} ({LEA}) - {FormAbbr} - {PeriodDesc}
footer {FundName} - Version {Version}

# The book's own data set: headings and counts are stored under it.
name HeaderFY = "{BudgetFY}"
name HeaderColCode = "BB"

# Designation rows: inserted before row 12, inside the range of the total
# below them, as copies of row 16, titled in
# column B. Data columns: inserted before column E as copies of column F,
# titled in row 5.
name InsertRowBeforeNum = ROW(Entry!$A$12)
name InsertRowCopyNum = ROW(Entry!$A$16)
name InsertRowHeadColNum = 2
name InsertColBeforeNum = COLUMN(Entry!$E$1)
name InsertColCopyNum = COLUMN(Entry!$F$1)
name InsertColHeadRowNum = 5

# Staff lines: one row per line copied from row 17, after the base row; the
# counter is saved as an element and read back before the directives.
name StaffCount = Entry!$C$19
name StaffBase = Entry!$A$20
name Staff = "Staff lines;StaffCount;StaffBase;"&ROW(Entry!$A$17)&";{FormAbbr}.STAFF.COUNT;2"
name InsertFormRow1_1 = Staff
name AddStaff_button = Entry!$D$20
name AddStaff_click = "InsertRow;Staff"
name HiddenRows = Entry!$A$17

sheet Entry
width A 24
width B 220
width C 90
width D 90
width E 90
width F 90
bold B2:F5
amount C6:F17
# Cells the user types into; added rows, columns and lines copy theirs.
unlock C4
unlock C6:C7
unlock D8:D9
unlock C16:F16
unlock C17

# Row 1: the closing part of every split directive of column C, and a
# column directive adding the amount typed in row 9 of column D.
C1 ',{BudgetFY},BB]
D1 [W,9,USGLU,8590,,,,,{Fund},{BudgetFY},BB]

B2 {FormAbbr}: General Fund Entries
B3 {LEAName}, {CountyName} County

# The preparer is also given to the budget summary form of the same data set
# at save (the agency, the budget year and column C4 writes to, and the
# period worked in), never to the summaries of other periods or years. Both
# of the statement's markers take the text of C4: the summary takes it only
# when it is not empty and differs from the preparer this form held before
# the save (the row's statement runs before C4 is written), so that a save
# with nothing typed keeps the summary's own.
A4 [W,3,EXECUTE,"update {DBOwner}USERELEMENT set valueDATA = ? where leaid = '{LEA}' and fiscalyear = '{BudgetFY}' and ColCode = 'BB' and period = '{Period}' and elementCODES = '01SUM.PREPARER' and nullif(?, '') not in (select valueDATA from {DBOwner}USERELEMENT where leaid = '{LEA}' and fiscalyear = '{BudgetFY}' and ColCode = 'BB' and period = '{Period}' and elementCODES = '01ENT.PREPARER')",4,3,4,3]
C4 [RW,,USEL,{FormAbbr}.PREPARER,{BudgetFY},BB]

B5 Description
C5 Budget {BudgetFY}-{BudgetFY2}
D5 Add to ledger
F5 (column title)

# Each line's value is typed into column C.
B6 Teachers (FTE)
C6 [RW,,USEL,{FormAbbr}.TEACHERS,{BudgetFY},BB]
B7 Other local revenue (8699)
C7 [RW,,USGL,8699,,,,,{Fund},{BudgetFY},BB]
# A row directive: the amount typed in D8 is added to the stored total,
# which C8 shows.
A8 [W,4,USELU,{FormAbbr}.ADJUSTMENTS,{BudgetFY},BB]
B8 Adjustments to date (type an addition in D)
C8 [R,,USEL,{FormAbbr}.ADJUSTMENTS,{BudgetFY},BB]
B9 Other state revenue (8590; type an addition in D)
C9 [R,,USSUMM,8590,,,,,{Fund},{BudgetFY},BB]

B11 Other designations
B13 Total other designations
C13 =SUM(C11:C12)

# The row every inserted designation copies (hidden at load).
B16 (designation)

# The staff line every added line copies (hidden): its salary in column C
# is saved under the line's own number.
A17 '[RW,,USEL,{FormAbbr}.STAFF.{LINE}
B17 Staff line {LINE}

A19 [RW,3,USEL,{FormAbbr}.STAFF.COUNT,{BudgetFY},BB]
B19 Staff lines
C19 0
# The staff lines' base row, kept in column A with the form's other parts
# the user never sees.
A20 =ROW(A20)
B20 Salaries of added staff
D20 Add a staff line
