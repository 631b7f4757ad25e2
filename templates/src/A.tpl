# Average Daily Attendance: the agency's K-12 attendance on which its
# revenue limit is paid, which the review requires and compares with the
# attendance of Form RL.
format xlsx
blank

header {LEAName} ({LEA}) - Form {FormAbbr} - {PeriodDesc}
footer Average Daily Attendance - Version {Version}

sheet Attendance
width A 24
width B 240
width C 110
width D 140
bold B2:D5
amount C6:D6
unlock C6:D6

C1 '{BudgetFY},BB]
D1 '{ActualsFY},{ActualsColCode}]

B2 Form {FormAbbr}: Average Daily Attendance
B3 {LEAName}, {CountyName} County ({LEATypeName})
B4 Type the attendance of each data set, then save.

B5 Attendance
C5 Budget {BudgetFY}-{BudgetFY2}
D5 {ActualsDesc} {ActualsFY}-{ActualsFY2}
A6 [RW,,USEL,{FormAbbr}.K12.TOTAL.RL,
B6 Total revenue limit K-12 ADA (line 10)
