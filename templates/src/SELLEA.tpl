# Agencies chosen from a list: the load asks for one or more agencies of the
# county before it fills the form. Entry 1 of sheet 1 lists the county's
# agencies (code and name) and hands the chosen codes back in
# RPT_1_1_RET_1, one chunk when they fit in 200 characters.
format xlsx

header Chosen agencies of {CountyName} County - {PeriodDesc}
footer {FormAbbr} - Version {Version}

name RPT_1_1_TYPE = "LVMULTI"
name RPT_1_1_SQL_1 = "select LEAID, Name, LEAType from {DBOwner}LEA "
name RPT_1_1_SQL_2 = "where CCode = '{County}' order by LEAID"
name RPT_1_1_COLCT = "3"
name RPT_1_1_COLTITLE_1 = "Code"
name RPT_1_1_COLWIDTH_1 = "900"
name RPT_1_1_COLTITLE_2 = "Agency"
name RPT_1_1_COLWIDTH_2 = "4500"
name RPT_1_1_COLTITLE_3 = "Type"
name RPT_1_1_COLWIDTH_3 = "700"
name RPT_1_1_COLSELECTED = "1"
name RPT_1_1_RETWIDTH = "200"
name RPT_1_1_RET_1 = ""
name RPT_1_2_TYPE = "NONE"

sheet Chosen
width A 24
width B 160
width C 300
bold B2:B4

B2 Agencies chosen for this report
B4 Codes
C4 =RPT_1_1_RET_1
B5 This agency
C5 [R,,LEA,{LEA},Name]
