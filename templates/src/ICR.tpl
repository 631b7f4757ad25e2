# Indirect Cost Rate Worksheet of the unaudited actuals: the classroom units
# and costs the review weighs against each other. The review also asks that
# the worksheet be saved: it finds it by the date of its last save.
format xlsx
blank

header {LEAName} ({LEA}) - Form {FormAbbr} - {PeriodDesc}
footer Indirect Cost Rate Worksheet - Version {Version}

sheet ICR
width A 24
width B 350
width C 140
bold B2:C5
amount C8:C9
unlock C6:C9

C1 '{ActualsFY},{ActualsColCode}]

B2 Form {FormAbbr}: Indirect Cost Rate Worksheet
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the units and costs of the year, then save.

B5 Item
C5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.CLASS.UNITS.ADMIN,
B6 Classroom units of administration, data processing and plant (Part I, D)
A7 [RW,,USEL,{FormAbbr}.CLASS.UNITS.TOTAL,
B7 Total classroom units (Part I)
A8 [RW,,USEL,{FormAbbr}.TOTAL,
B8 Total indirect costs (Part III, A5)
A9 [RW,,USEL,{FormAbbr}.BASE.COSTS.TOTAL,
B9 Total base costs (Part III, B14)
