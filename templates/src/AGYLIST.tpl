# Agencies of the county and the forms on file: record sets loaded into
# inserted blocks, and every instruction keyword. Column H holds the
# instructions (hidden by the last of them, with the template column J);
# row 13 is the template row of the agency list and is hidden too. Nothing
# with a position stands below row 13 or right of column J, where the
# blocks are inserted.
format ods
blank

header Agencies of {CountyName} County - {PeriodDesc}
footer {FormAbbr} - Version {Version}

# Block groups: any text; counter cell; base cell; template row (column);
# element of the count; column (row) selected after an insertion; rows
# (columns) per record.
name Agencies = "Agencies;C7;A7;13;AGYLIST.COUNT;3;1"
name FormCols = "FormCols;C6;A6;10;AGYLIST.FORMS;10;1"

sheet Agencies
width A 24
width B 70
# Neighbouring columns of one width are stored as one repeated column,
# whose width some readers give to one column only: C differs from B.
width C 72
width D 260
width E 50
width F 0
width G 70
width H 40
width J 90
bold B2:E2
bold G9:G11
bold B12
# The forms stand right of the agency list and print on the pages after it,
# their labels in column G at the left of every such page (F, empty, is
# hidden so that no page of nothing stands between).
colbreak G
titlecols G:G
# A form's description wraps within its column, in a row tall enough for
# the longest of the sample forms.
wrap J11
height 11 56

B2 Agencies of {CountyName} County
B3 County code
C3 {County}
B4 Prepared for
B5 Prepared by
A6 10
B6 Forms listed
C6 0
A7 13
B7 Agencies listed
C7 0

G9 Forms on file
J9 Form {LINE}
G10 Code
G11 Description
B12 Line
C12 Agency
D12 Name
E12 Type
B13 {LINE}

# The title's red double underline runs under the whole title, B2 to E2.
H2 [I,2.2,BORDERSTYLECELL,3,6,2,5]
H3 [I,2.2,BORDERCOLORCELL,3,255,2,5]
H4 [I,4.3,COPYCELL,2,2]
H5 [I,5.3,INPUTCELL,Name of the person preparing this list,Preparer]
H6 [I,5.3,CELLLOCK,0]
H7 [I,12.2,SHADECELL,13434879,13434879,1,12,5,1]
H8 [I,12.2,BORDERSTYLECOLORCELL,3,2,8421504,12,5]
# CLOADRS: one column per form from column K, its fields down from row 10.
H9 [I,10.11,CLOADRS,"select Form, Description from {DBOwner}FORM order by Form",FormCols]
# LOADRS: one row per agency from row 14, its fields across from column C;
# the query's marker takes the text of C3 (tokens 7 and 8).
H10 [I,.3,LOADRS,"select LEAID, Name, LEAType from {DBOwner}LEA where CCode = ? order by LEAID",Agencies,,3,3]
H11 [I,13.,HIDEROWS,1]
H12 [I,1.8,HIDECOLS,1,,10]
