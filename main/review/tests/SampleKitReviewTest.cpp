// The sample kit as a new user meets it: the catalogue runs every check in
// the data sets it belongs to, and each sample import file, imported into a
// fresh sample database as the import window imports it, has in each data set
// it holds exactly the exceptions its description in
// samples/import/make_samples.py gives.
#include "ReviewFixture.h"
#include "db/tests/TestDatabase.h"
#include "import/WexoUImp.h"
#include "import/tests/WindowImport.h"
#include "main/review/CheckCatalogue.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <gtest/gtest.h>
#include <vector>

namespace wexo::review::test {

namespace {

// One data set of a file and the results of its review that did not pass,
// as "TRCID|Parm1|Parm2|Parm3|current severity", in any order.
struct Review
{
    // Column code of the data set. `review()` asks the engine for this column and then requires
    // the engine's `TRCColCode` to equal it.
    const char* colCode;
    // Compared by content only. Both this list and the reviewed rows are sorted before
    // `EXPECT_EQ`, so the order written here does not matter. A duplicate here would need a
    // duplicate logged row.
    QStringList exceptions;
};

// One file of the kit, the state it is imported under, and the data sets that are reviewed after
// the import.
struct SampleFile
{
    // File name under `WEXO_SAMPLES/import/`, appended as is to build the path given to the
    // import.
    const char* name;
    // Becomes `CurrentLEA`. Every `TRCLOG` query in the tests filters on it as `leaid`.
    const char* lea;
    const char* county;
    // Becomes `CurrentPeriod`, and also picks the actuals column. Period "A" gives `BA`; any other
    // period, such as `BD1`, gives `BE`.
    const char* period;
    // Passed straight to the import. A true value imports the file as an official one, which per
    // `import()` skips the recalculations.
    bool official;
    // Only the data sets listed here are reviewed. A data set the file also fills but that is not
    // listed goes unchecked.
    std::vector<Review> reviews;
};

// What a file of ledger rows alone leaves missing: its supplemental forms
// unsaved, the export phase (and the program cost comparison) find their data
// missing.
const QStringList NoFormsBudget{"A-PROVIDE|*|*|*|F",      "BUDGET-CERT-PROVIDE|*|*|*|F",
                                "FUND01-PROVIDE|*|*|*|F", "HW-PROVIDE|*|*|*|F",
                                "MYP-PROVIDE|*|*|*|W",    "RL-SUPP-PROVIDE|*|*|*|F"};
// The same as `NoFormsBudget` less `HW-PROVIDE` and `MYP-PROVIDE`. `NarrowerChecks()` runs both of
// those only in `BD1` column `BB`, so the `BE` data set of a `BD1` file never raises them.
const QStringList NoFormsEstimated{"A-PROVIDE|*|*|*|F", "BUDGET-CERT-PROVIDE|*|*|*|F",
                                   "FUND01-PROVIDE|*|*|*|F", "RL-SUPP-PROVIDE|*|*|*|F"};
// Adds `ICR-PROVIDE`, `PCR-GF-EXPENDITURES` and `UNAUDIT-CERT-PROVIDE`, which `NarrowerChecks()`
// runs only in period A, column `BA`. `HW-PROVIDE`, `MYP-PROVIDE` and `BUDGET-CERT-PROVIDE` are
// dropped, as they run only in `BD1`.
const QStringList NoFormsActuals{"A-PROVIDE|*|*|*|F",       "FUND01-PROVIDE|*|*|*|F",
                                 "ICR-PROVIDE|*|*|*|F",     "PCR-GF-EXPENDITURES|*|*|*|F",
                                 "RL-SUPP-PROVIDE|*|*|*|F", "UNAUDIT-CERT-PROVIDE|*|*|*|F"};
// What each budget of the supplemental comparisons raises, whatever the LEA
// type: ledger-phase warnings of a budget that spends more than it has, the
// JUV form and the multiyear projection that only the program saves, the
// comparisons every LEA type shares and Form 01 unsaved (no file carries its
// stamp).
const QStringList FailingBudget{"BD-SUPT-NOT-ZERO|*|*|*|W",
                                "CU-CENTRAL-ADMIN|*|*|*|W",
                                "EFB-NEGATIVE|01|0000|*|W",
                                "FUND01-PROVIDE|*|*|*|F",
                                "IC-PCT|*|*|*|W",
                                "JUV-IMPORT|*|*|*|W",
                                "MYP-PROVIDE|*|*|*|W",
                                "OBJ-POSITIVE|01|9790|*|W",
                                "OBJ-POSITIVE|01|979Z|*|W",
                                "PERS-REDUCTION|*|*|*|W",
                                "REV-POSITIVE|01|0000|*|W",
                                "RL-STATE-AID|*|*|*|I",
                                "SE-FEDERAL|*|*|*|I",
                                "SE-STATE|CONDITION1|*|*|M",
                                "SE-STATE|CONDITION2|*|*|M",
                                "SE-STATE|CONDITION3|*|*|I"};
// The district comparisons of such a budget beyond the shared ones.
const QStringList FailingDistrictBudget =
    FailingBudget + QStringList{"ADA-RL-COMPARISON|*|*|*|W",    "BD-SUPT-VS-ADMIN|*|*|*|W",
                                "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "RL-CALC|*|*|*|I",
                                "RL-LOCAL-REVENUES|*|*|*|I",    "SE-ADA-XFR-SD|*|*|*|I"};

// What each sound sample file holds and what its review finds. A file added
// to the kit gets its row here, with the exceptions its description names.
const std::vector<SampleFile>& SampleFiles()
{
    // Built once, on the first call, and returned by reference, so every test reads the same rows.
    // The lists are joined with `QStringList`'s `operator+`. The `.txt` and `.DAT` files of LEA
    // 12345 differ by one result: the official `.DAT` does not expect
    // `CEFB=FD-EQUITY|13|0000|*|F`.
    static const std::vector<SampleFile> files{
        {"1212345.txt",
         "12345",
         "12",
         "A",
         false,
         {{"BA",
           QStringList{"BALANCE-FDxRS|01|0000|*|F", "BALANCE-FDxRS|13|0000|*|F",
                       "BD-SUPT-NOT-ZERO|*|*|*|W", "BDGT-ADOPTION-PRVDED|*|*|*|F",
                       "CEFB=FD-EQUITY|01|0000|*|F", "CEFB=FD-EQUITY|13|0000|*|F",
                       "CU-CENTRAL-ADMIN|*|*|*|W", "CURRENT-CALC-EXP|*|*|*|W",
                       "EXP-POSITIVE|01|1100|*|W", "EXP-POSITIVE|13|7000|*|W", "IC-PCT|*|*|*|W",
                       "OBJ-POSITIVE|01|1100|*|E", "OBJ-POSITIVE|13|1300|*|W",
                       "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "PY-EFB=CY-BFB|01|*|*|F",
                       "PY-EFB=CY-BFB|13|*|*|F", "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
               NoFormsActuals}}},
        {"1212345.DAT",
         "12345",
         "12",
         "A",
         true,
         {{"BA", QStringList{"BALANCE-FDxRS|01|0000|*|F", "BALANCE-FDxRS|13|0000|*|F",
                             "BD-SUPT-NOT-ZERO|*|*|*|W", "BDGT-ADOPTION-PRVDED|*|*|*|F",
                             "CEFB=FD-EQUITY|01|0000|*|F", "CU-CENTRAL-ADMIN|*|*|*|W",
                             "CURRENT-CALC-EXP|*|*|*|W", "EXP-POSITIVE|01|1100|*|W",
                             "EXP-POSITIVE|13|7000|*|W", "IC-PCT|*|*|*|W",
                             "OBJ-POSITIVE|01|1100|*|E", "OBJ-POSITIVE|13|1300|*|W",
                             "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "PY-EFB=CY-BFB|01|*|*|F",
                             "PY-EFB=CY-BFB|13|*|*|F", "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
                     NoFormsActuals}}},
        {"1212347.txt",
         "12347",
         "12",
         "BD1",
         false,
         {{"BB",
           QStringList{"BD-SUPT-NOT-ZERO|*|*|*|W", "CHECKRESOURCE|9999|*|*|W",
                       "CHK-FUNDxRESOURCE|01|9999|*|W", "CHK-RESOURCExOBJECT|9999|8011|*|W",
                       "CU-CENTRAL-ADMIN|*|*|*|W", "IC-PCT|*|*|*|W", "OTHER-ADMIN-NOT-ZERO|*|*|*|W",
                       "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
               NoFormsBudget},
          {"BE",
           QStringList{"BD-SUPT-NOT-ZERO|*|*|*|W", "CU-CENTRAL-ADMIN|*|*|*|W", "IC-PCT|*|*|*|W",
                       "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
               NoFormsEstimated}}},
        {"3131410.txt",
         "31410",
         "31",
         "BD1",
         false,
         {{"BB",
           QStringList{"BD-SUPT-NOT-ZERO|*|*|*|W", "CHECKFUND|09|*|*|F", "CHECKFUND|88|*|*|F",
                       "CHK-FUNDxFUNCTION|09|0000|*|W", "CHK-FUNDxFUNCTION|88|0000|*|W",
                       "CHK-FUNDxGOAL|09|0000|*|W", "CHK-FUNDxGOAL|88|0000|*|W",
                       "CHK-FUNDxOBJECT|09|9790|*|F", "CHK-FUNDxOBJECT|09|9791|*|F",
                       "CHK-FUNDxOBJECT|88|9790|*|F", "CHK-FUNDxOBJECT|88|9791|*|F",
                       "CHK-FUNDxRESOURCE|09|0000|*|W", "CHK-FUNDxRESOURCE|88|0000|*|W",
                       "CU-CENTRAL-ADMIN|*|*|*|W", "EFB-NEGATIVE|01|0000|*|W", "IC-PCT|*|*|*|W",
                       "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
               NoFormsBudget},
          {"BE", QStringList{"BALANCE-FDxRS-AGENCY|76|0000|*|F",
                             "BALANCE-FDxRS-GRP96|96|0000|*|F",
                             "BALANCE-FDxRS-GRP97|97|0000|*|F",
                             "BALANCE-FDxRS|01|0000|*|F",
                             "BALANCE-FDxRS|09|0000|*|F",
                             "BALANCE-FDxRS|13|0000|*|F",
                             "BALANCE-FDxRS|88|0000|*|F",
                             "BD-SUPT-NOT-ZERO|*|*|*|W",
                             "CEFB=FD-EQUITY|01|0000|*|F",
                             "CEFB=FD-EQUITY|09|0000|*|F",
                             "CEFB=FD-EQUITY|13|0000|*|F",
                             "CEFB=FD-EQUITY|88|0000|*|F",
                             "CHECKFUNCTION|9999|*|*|F",
                             "CHECKFUND|09|*|*|F",
                             "CHECKFUND|76|*|*|F",
                             "CHECKFUND|88|*|*|F",
                             "CHECKFUND|96|*|*|F",
                             "CHECKFUND|97|*|*|F",
                             "CHECKGOAL|ZZZZ|*|*|F",
                             "CHECKOBJECT|1234|*|*|F",
                             "CHECKOBJECT|9980|*|*|F",
                             "CHECKOBJECT|9990|*|*|F",
                             "CHK-FUNCTIONxOBJECT|1000|1234|*|F",
                             "CHK-FUNCTIONxOBJECT|9999|4300|*|F",
                             "CHK-FUNDxFUNCTION|01|9999|*|W",
                             "CHK-FUNDxFUNCTION|09|0000|*|W",
                             "CHK-FUNDxFUNCTION|76|0000|*|W",
                             "CHK-FUNDxFUNCTION|88|0000|*|W",
                             "CHK-FUNDxFUNCTION|96|0000|*|W",
                             "CHK-FUNDxFUNCTION|97|0000|*|W",
                             "CHK-FUNDxGOAL|01|ZZZZ|*|W",
                             "CHK-FUNDxGOAL|09|0000|*|W",
                             "CHK-FUNDxGOAL|76|0000|*|W",
                             "CHK-FUNDxGOAL|88|0000|*|W",
                             "CHK-FUNDxGOAL|96|0000|*|W",
                             "CHK-FUNDxGOAL|97|0000|*|W",
                             "CHK-FUNDxOBJECT|01|1234|*|F",
                             "CHK-FUNDxOBJECT|09|9790|*|F",
                             "CHK-FUNDxOBJECT|09|9791|*|F",
                             "CHK-FUNDxOBJECT|76|9110|*|F",
                             "CHK-FUNDxOBJECT|88|8011|*|F",
                             "CHK-FUNDxOBJECT|88|9790|*|F",
                             "CHK-FUNDxOBJECT|96|9990|*|F",
                             "CHK-FUNDxOBJECT|97|9980|*|F",
                             "CHK-FUNDxRESOURCE|09|0000|*|W",
                             "CHK-FUNDxRESOURCE|76|0000|*|W",
                             "CHK-FUNDxRESOURCE|88|0000|*|W",
                             "CHK-FUNDxRESOURCE|96|0000|*|W",
                             "CHK-FUNDxRESOURCE|97|0000|*|W",
                             "CHK-GOALxFUNCTION|0000|1000|*|F",
                             "CHK-RESOURCExOBJECT|0000|9980|*|W",
                             "CHK-RESOURCExOBJECT|0000|9990|*|W",
                             "CU-CENTRAL-ADMIN|*|*|*|W",
                             "EFB-NEGATIVE|01|0000|*|W",
                             "IC-PCT|*|*|*|W",
                             "OTHER-ADMIN-NOT-ZERO|*|*|*|W",
                             "PY-EFB=CY-BFB|13|*|*|F"} +
                     NoFormsEstimated}}},
        {"3131420.txt",
         "31420",
         "31",
         "BD1",
         false,
         {{"BB",
           QStringList{"BD-SUPT-NOT-ZERO|*|*|*|W", "CU-CENTRAL-ADMIN|*|*|*|W", "IC-PCT|*|*|*|W",
                       "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
               NoFormsBudget},
          {"BE",
           QStringList{"BD-SUPT-NOT-ZERO|*|*|*|W", "CU-CENTRAL-ADMIN|*|*|*|W", "IC-PCT|*|*|*|W",
                       "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "RL-CALC|*|*|*|M", "RL-STATE-AID|*|*|*|M"} +
               NoFormsEstimated}}},
        {"1212346.txt",
         "12346",
         "12",
         "BD1",
         false,
         {{"BB", FailingDistrictBudget + QStringList{"RL-CALC-BASIC-AID|*|*|*|M"}},
          {"BE", QStringList{"FUND01-PROVIDE|*|*|*|F"}}}},
        {"1212345-budget.txt",
         "12345",
         "12",
         "BD1",
         false,
         {{"BB", FailingDistrictBudget + QStringList{"RL-PERS-REDUCTION|*|*|*|I"}},
          {"BE", QStringList{"FUND01-PROVIDE|*|*|*|F"}}}},
        {"1212100.txt",
         "12100",
         "12",
         "BD1",
         false,
         {{"BB",
           FailingBudget + QStringList{"BD-SUPT-VS-ADMIN-C|*|*|*|W", "JUV-CCS-COMPARISON|*|*|*|I",
                                       "OTHER-ADMN-NT-ZERO-C|*|*|*|W", "PM-COMPARISON|*|*|*|I",
                                       "RL-CALC-C|*|*|*|I", "RL-PERS-REDUCTION-C|*|*|*|I",
                                       "SE-ADA-XFR-COE|*|*|*|I", "SE-RL-TAX-RELIEF-1|*|*|*|I",
                                       "SE-RL-TAX-RELIEF-2|*|*|*|I"}},
          {"BE", QStringList{"FUND01-PROVIDE|*|*|*|F", "OBJ-POSITIVE|01|9791|*|W"}}}},
        {"1212346-actuals.txt",
         "12346",
         "12",
         "A",
         false,
         {{"BA", QStringList{"BALANCE-FDxRS|01|0000|*|F",    "BALANCE-FDxRS|01|2430|*|F",
                             "BALANCE-FDxRS|01|6015|*|F",    "BALANCE-FDxRS|01|7230|*|F",
                             "BALANCE-FDxRS|51|0000|*|F",    "BD-SUPT-NOT-ZERO|*|*|*|W",
                             "BDGT-ADOPTION-PRVDED|*|*|*|F", "CEFB=FD-EQUITY|01|0000|*|F",
                             "CEFB=FD-EQUITY|01|2430|*|F",   "CEFB=FD-EQUITY|01|6015|*|F",
                             "CEFB=FD-EQUITY|01|7230|*|F",   "CEFB=FD-EQUITY|51|0000|*|F",
                             "CORR-NO-ADA|6015|4620|*|W",    "CU-CENTRAL-ADMIN|*|*|*|W",
                             "CURRENT-CALC-EXP|*|*|*|W",     "DAY-ADA|*|*|*|F",
                             "DP-OVERDISTRIBUTED|*|*|*|F",   "EFB-NEGATIVE|01|2430|*|W",
                             "EFB-NEGATIVE|01|6015|*|W",     "EFB-NEGATIVE|01|7230|*|W",
                             "EFB-NEGATIVE|51|0000|*|W",     "FUND51-IMPORT|*|*|*|W",
                             "IC-NEGATIVE|*|*|*|W",          "IC-PCT|*|*|*|W",
                             "LTD-IMPORT|*|*|*|F",           "OBJ-POSITIVE|51|8611|*|W",
                             "OBJ-POSITIVE|51|9790|*|W",     "OBJ-POSITIVE|51|979Z|*|W",
                             "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "PCRAF-UNDISTRIBUTED|*|*|*|W",
                             "REV-POSITIVE|51|0000|*|W",     "RL-CALC|*|*|*|M",
                             "RL-STATE-AID|*|*|*|M",         "TRAN-CHARGE|*|*|*|W",
                             "TRAN-IMPORT|*|*|*|W",          "TRAN-REIMB|*|*|*|W"} +
                     NoFormsActuals}}},
        {"1212347-actuals.txt",
         "12347",
         "12",
         "A",
         false,
         {{"BA", QStringList{"ADA-RL-COMPARISON|*|*|*|W",  "BALANCE-FDxRS|01|0000|*|F",
                             "BALANCE-FDxRS|01|7230|*|F",  "BALANCE-FDxRS|51|0000|*|F",
                             "BD-SUPT-NOT-ZERO|*|*|*|W",   "CEFB=FD-EQUITY|01|0000|*|F",
                             "CEFB=FD-EQUITY|01|7230|*|F", "CEFB=FD-EQUITY|51|0000|*|F",
                             "CU-CENTRAL-ADMIN|*|*|*|W",   "CURRENT-CALC-EXP|*|*|*|W",
                             "EFB-NEGATIVE|01|7230|*|W",   "EFB-NEGATIVE|51|0000|*|W",
                             "FUND01-PROVIDE|*|*|*|F",     "IC-PCT|*|*|*|W",
                             "ICR-PROVIDE|*|*|*|F",        "LTD-IMPORT|*|*|*|F",
                             "OBJ-POSITIVE|51|8611|*|W",   "OBJ-POSITIVE|51|9790|*|W",
                             "OBJ-POSITIVE|51|979Z|*|W",   "OTHER-ADMIN-NOT-ZERO|*|*|*|W",
                             "PY-ECA=CY-BCA|9410|*|*|F",   "PY-ELTD=CY-BLTD|9661|*|*|F",
                             "REV-POSITIVE|51|0000|*|W",   "RL-CALC|*|*|*|M",
                             "RL-STATE-AID|*|*|*|M"}}}},
        {"3131420-actuals.txt",
         "31420",
         "31",
         "A",
         false,
         {{"BA",
           QStringList{"A-PROVIDE|*|*|*|F", "BD-SUPT-NOT-ZERO|*|*|*|W", "CU-CENTRAL-ADMIN|*|*|*|W",
                       "CURRENT-CALC-EXP|*|*|*|W", "FUND01-PROVIDE|*|*|*|F", "IC-PCT|*|*|*|W",
                       "ICR-PROVIDE|*|*|*|F", "OTHER-ADMIN-NOT-ZERO|*|*|*|W", "RL-CALC|*|*|*|M",
                       "RL-STATE-AID|*|*|*|M", "RL-SUPP-PROVIDE|*|*|*|F"}}}},
    };
    // The reference stays valid for the rest of the run because it names a function-local static.
    return files;
}

// The data sets of the seven periods: period and column code.
const std::vector<std::pair<const char*, const char*>> DataSets{
    {"BS1", "BB"}, {"BS1", "BE"}, {"BD1", "BB"}, {"BD1", "BE"}, {"BD2", "BB"}, {"BD2", "BE"},
    {"BD2", "BA"}, {"A", "BB"},   {"A", "BA"},   {"I1", "IO"},  {"I1", "IB"},  {"I1", "IA"},
    {"I1", "IP"},  {"I2", "IO"},  {"I2", "IB"},  {"I2", "IA"},  {"I2", "IP"},  {"I3", "IO"},
    {"I3", "IB"},  {"I3", "IA"},  {"I3", "IP"},
};

// The checks that the catalogue runs in fewer data sets than every data set
// of every LEA type, and where they run (no columns: every column of the
// periods; a check with several rows runs where any of them says). A check
// added to the program runs everywhere unless it gets its rows here.
struct Narrower
{
    // Matched exactly and case-sensitively against the catalogue's TRCIDs in `RunsIn`.
    const char* TRCID;
    // LEA types among D, C and J in which this row lets the check run.
    QStringList leaTypes;
    QStringList periods;
    // An empty list means every column of the listed periods. Otherwise only these column codes
    // qualify.
    QStringList columns;
};
// The five lists below are rebuilt on every call. Only the first call reads them, while the static
// vector is initialised.
const std::vector<Narrower>& NarrowerChecks()
{
    const QStringList all{"D", "C", "J"};
    // Every period but the interim ones. The interim periods I1 to I3 are left out.
    const QStringList noInterim{"BS1", "BD1", "BD2", "A"};
    const QStringList actuals{"BE", "BA"};
    const QStringList interim{"I1", "I2", "I3"};
    // Periods whose data sets hold the supplemental forms. `BS1` and `BD2` are absent, so form
    // checks such as `FUND01-PROVIDE` never run there.
    const QStringList withForms{"BD1", "A", "I1", "I2", "I3"};
    // A TRCID may have several rows, as `MYP-PROVIDE` and `CS-PROVIDE` do, and `RunsIn` accepts
    // any of them. For example, `MYP-PROVIDE` runs in `BD1`/`BB` and in every column of I1 to I3,
    // but not in `BD1`/`BE`.
    static const std::vector<Narrower> checks{
        // The year-to-year checks need a prior-year data set, which an
        // interim review does not name.
        {"PY-EFB=CY-BFB", all, noInterim, {}},
        {"CH-PY-EFB=CY-BFB", all, noInterim, {}},
        {"PY-ECA=CY-BCA", all, noInterim, {}},
        {"PY-ELTD=CY-BLTD", all, noInterim, {}},
        // Assets and liabilities are held in the actuals only.
        {"BALANCE-FDxRS", all, noInterim, actuals},
        {"BALANCE-FDxRS-AGENCY", all, noInterim, actuals},
        {"BALANCE-FDxRS-GRP96", all, noInterim, actuals},
        {"BALANCE-FDxRS-GRP97", all, noInterim, actuals},
        {"CEFB=FD-EQUITY", all, noInterim, actuals},
        // The supplemental comparisons, in the July budget and the unaudited
        // actuals, districts' and county offices' each their own; joint powers
        // agencies' administration costs as districts'.
        {"RL-CALC-BASIC-AID", {"D"}, {"BD1", "A"}, {}},
        {"RL-CALC", {"D"}, {"BD1", "A"}, {}},
        {"RL-STATE-AID", {"D", "C"}, {"BD1", "A"}, {}},
        {"RL-LOCAL-REVENUES", {"D"}, {"BD1", "A"}, {}},
        {"ADA-RL-COMPARISON", {"D"}, {"BD1", "A"}, {}},
        {"RL-PERS-REDUCTION", {"D"}, {"BD1", "A"}, {}},
        {"RL-CALC-C", {"C"}, {"BD1", "A"}, {}},
        {"SE-RL-TAX-RELIEF-1", {"C"}, {"BD1", "A"}, {}},
        {"RL-PERS-REDUCTION-C", {"C"}, {"BD1", "A"}, {}},
        {"SE-ADA-XFR-SD", {"D"}, {"BD1", "A"}, {}},
        {"SE-FEDERAL", {"D", "C"}, {"BD1", "A"}, {}},
        {"SE-STATE", {"D", "C"}, {"BD1", "A"}, {}},
        {"SE-ADA-XFR-COE", {"C"}, {"BD1", "A"}, {}},
        {"JUV-CCS-COMPARISON", {"C"}, {"BD1", "A"}, {}},
        {"PM-COMPARISON", {"C"}, {"BD1", "A"}, {}},
        {"CURRENT-CALC-EXP", {"D"}, {"BD1", "A"}, {}},
        {"DP-REDISTRIBUTE", {"D", "C"}, {"BD1", "A"}, {}},
        {"DP-OVERDISTRIBUTED", {"D", "C"}, {"BD1", "A"}, {}},
        {"CU-CENTRAL-ADMIN", {"D", "C"}, {"BD1", "A"}, {}},
        {"IC-PCT", {"D", "C"}, {"BD1", "A"}, {}},
        {"OTHER-ADMIN-NOT-ZERO", {"D", "J"}, {"BD1", "A"}, {}},
        {"BD-SUPT-NOT-ZERO", {"D", "C"}, {"BD1", "A"}, {}},
        {"BD-SUPT-VS-ADMIN", {"D", "J"}, {"BD1", "A"}, {}},
        {"OTHER-ADMN-NT-ZERO-C", {"C"}, {"BD1", "A"}, {}},
        {"BD-SUPT-VS-ADMIN-C", {"C"}, {"BD1", "A"}, {}},
        // Supplemental data that must be there, in the periods whose forms
        // hold it.
        {"ICRATE-REQST-PRVDED", {"J"}, {"A"}, {"BA"}},
        {"IC-NEGATIVE", {"D", "C"}, {"A"}, {"BA"}},
        {"FUND01-PROVIDE", all, withForms, {}},
        {"RL-SUPP-PROVIDE", {"D", "C"}, {"BD1", "A"}, {}},
        {"UNAUDIT-CERT-PROVIDE", all, {"A"}, {"BA"}},
        {"BUDGET-CERT-PROVIDE", all, {"BD1"}, {}},
        {"INTERIM-CERT-PROVIDE", {"D", "C"}, interim, {}},
        {"A-PROVIDE", all, withForms, {}},
        {"HW-PROVIDE", {"D", "C"}, {"BD1"}, {"BB"}},
        {"ICR-PROVIDE", {"D", "C"}, {"A"}, {"BA"}},
        {"CASHFLOW-PROVIDE", {"D", "C"}, interim, {}},
        {"MYP-PROVIDE", {"D", "C"}, {"BD1"}, {"BB"}},
        {"MYP-PROVIDE", {"D", "C"}, interim, {}},
        {"CS-PROVIDE", {"D", "C"}, {"BD1"}, {"BB"}},
        {"CS-PROVIDE", {"D", "C"}, {"A"}, {"BA"}},
        {"CS-PROVIDE", {"D", "C"}, interim, {}},
        {"CHK-DEPENDENCY", all, withForms, {}},
        // The forms compared with the ledger in the unaudited actuals.
        {"TRAN-IMPORT", all, {"A"}, {"BA"}},
        {"TRAN-EQUAL", all, {"A"}, {"BA"}},
        {"TRAN-CHARGE", all, {"A"}, {"BA"}},
        {"TRAN-OTHER-MILES", all, {"A"}, {"BA"}},
        {"TRAN-REIMB", all, {"A"}, {"BA"}},
        {"TRAN-REPAIRS", all, {"A"}, {"BA"}},
        {"TRAN-SERVICES", all, {"A"}, {"BA"}},
        {"TRAN-PUPIL-DATA", all, {"A"}, {"BA"}},
        {"CORR-ADA", {"D", "C"}, {"A"}, {"BA"}},
        {"CORR-NO-ADA", {"D", "C"}, {"A"}, {"BA"}},
        {"DAY-ADA", {"D", "C"}, {"A"}, {"BA"}},
        {"DAY-NO-ADA", {"D", "C"}, {"A"}, {"BA"}},
        {"PCR-GF-EXPENDITURES", {"D", "C"}, {"A"}, {"BA"}},
        {"PCRAF-UNDISTRIBUTED", {"D", "C"}, {"A"}, {"BA"}},
        {"LTD-ACTIVITY", all, {"A"}, {"BA"}},
        {"FUND51-IMPORT", {"D", "C"}, {"A"}, {"BA"}},
    };
    // Returned by reference to the static, like `SampleFiles()`.
    return checks;
}

// Whether the catalogue runs the check in the data set: everywhere unless
// the check has rows of its own above, then where one of them says.
bool RunsIn(const QString& TRCID, const QString& leaType, const QString& period,
            const QString& colCode)
{
    // Stays false unless at least one row names the check. That is how an unlisted check comes to
    // run everywhere.
    bool narrowed = false;
    // Every call scans all rows. Rows for the same check are not grouped, so the loop cannot stop
    // early on a mismatch.
    for (const Narrower& n : NarrowerChecks()) {
        if (TRCID != QLatin1String(n.TRCID))
            continue;
        // Set before the conditions are tested, so a check whose rows all fail the test is
        // reported as not running rather than as running everywhere.
        narrowed = true;
        // All three conditions must hold for one row. `IC-NEGATIVE`, for instance, runs for (D, A,
        // `BA`) but not for (J, A, `BA`) or for (D, A, `BB`).
        if (n.leaTypes.contains(leaType) && n.periods.contains(period) &&
            (n.columns.isEmpty() || n.columns.contains(colCode)))
            return true;
    }
    // True only when no row names the check. A check with rows of its own reaches this line only
    // when none of them matched, and so gets false.
    return !narrowed;
}

// Maps a column code to the engine's column option. `BB` and `IO` give Budget, `IA` gives
// `ActualToDate`, `IP` gives `ProjectedTotals`, and every other code, including `BE`, `BA` and
// `IB`, gives Actual.
ColumnOption ColumnOf(const QString& colCode)
{
    // The mapping must lead the engine back to the same column code. `review()` fails whenever the
    // engine's `TRCColCode` differs from the code that was asked for.
    if (colCode == QLatin1String("BB") || colCode == QLatin1String("IO"))
        return ColumnOption::Budget;
    if (colCode == QLatin1String("IA"))
        return ColumnOption::ActualToDate;
    if (colCode == QLatin1String("IP"))
        return ColumnOption::ProjectedTotals;
    return ColumnOption::Actual;
}

// Each test runs once per engine that `allEngines()` yields. The engine is read through
// `GetParam()` wherever a `TestDatabase` is made.
class SampleKitReviewTest : public ::testing::TestWithParam<Engine>
{
protected:
    // A `GTEST_SKIP` in `SetUp` stops the test body from running, so no test of the suite touches
    // a database the engine cannot open.
    void SetUp() override
    {
        if (!schema::TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    }

    // Imports the file into a fresh sample database as the program's
    // import window does: an ordinary file with the recalculations, an
    // official one without.
    void import(const SampleFile& file)
    {
        // One scratch database at a time.
        db.reset();
        // `db` is released first so that the connection it closes on destruction goes while the
        // database it belongs to still exists.
        database.reset();
        // Each file gets an empty scratch database. The `TRCLOG` queries filter only on `leaid`
        // and `ColCode`, so `1212345.txt` and `1212345.DAT`, which share LEA 12345, would
        // otherwise see each other's results.
        database = std::make_unique<schema::TestDatabase>(GetParam());
        // Resets every field to the `AppState` default, so nothing set for the previous file
        // survives. `BudgetFY` and `ActualsFY` stay at those defaults and are passed to the import
        // unchanged.
        app = shell::AppState();
        app.DBOwner = database->owner();
        app.blnFiscalYearExists = true;
        app.CurrentLEA = QLatin1String(file.lea);
        app.CurrentCounty = QLatin1String(file.county);
        app.CurrentPeriod = QLatin1String(file.period);
        // Period A reviews its actuals in `BA`; every other period uses `BE`. This matches the
        // column codes the `SampleFiles()` rows list.
        app.CurrentActualsColCode =
            app.CurrentPeriod == QLatin1String("A") ? QStringLiteral("BA") : QStringLiteral("BE");
        // The same fiscal year the catalogue test queries as `fiscalyear = 2003`.
        app.InterimFY = QStringLiteral("2003");
        app.CurrentUser = QStringLiteral("Tester");

        // Returns a possibly empty trace of import statuses. The last status is the one that tells
        // how the import ended.
        const auto trace = wexo::test::ImportAsTheWindowDoes(
            {app.DBOwner, app.CurrentLEA, app.CurrentPeriod, app.BudgetFY, app.ActualsFY,
             app.InterimFY},
            database->connection(),
            QStringLiteral(WEXO_SAMPLES "/import/") + QLatin1String(file.name), file.official);
        // An ASSERT here returns only from `import()`. The calling test must check
        // `HasFatalFailure()` before it reviews.
        ASSERT_TRUE(trace && !trace->isEmpty());
        // Only a trace ending in `StatusCompleted` is accepted. A partial import would otherwise
        // be reviewed as if the file were whole.
        ASSERT_EQ(trace->last(), WexoUImp::StatusCompleted);
        // The program's database object, which closes the connection when it
        // goes.
        db = std::make_shared<shell::Wexodb>(app);
        // `Wexodb` uses the connection the import wrote through, so the review reads the rows the
        // import just stored.
        db->setDBConnection(database->connection());
    }

    // Reviews the file's data set of the column in every phase.
    QStringList review(const QString& colCode)
    {
        // The utilities are linked to the same `Wexodb` that the engine gets, so both work on one
        // connection.
        WexoUtilities utils;
        utils.LinkDB(db);
        ReviewEngine engine(app, *db, utils);
        // Runs every phase, so the import, ledger, supplemental and export checks all log into
        // `TRCLOG` for the column.
        engine.options().phase = PhaseOption::All;
        engine.options().column = ColumnOf(colCode);
        // EXPECT rather than ASSERT keeps the review's results coming back even when the engine
        // stops early. The engine's report is printed to show why.
        EXPECT_EQ(engine.Start(), ReviewEngine::Outcome::Completed)
            << engine.report().plainText().toStdString();
        EXPECT_EQ(engine.state().TRCColCode, colCode);
        // Without this count, a data set in which nothing ran would return an empty list and match
        // any file expected to raise nothing.
        EXPECT_GT(database
                      ->value(database->sql(
                          QStringLiteral("select count(*) from WEXO.TRCLOG where leaid = '%1' "
                                         "and ColCode = '%2'")
                              .arg(app.CurrentLEA, colCode)))
                      .toInt(),
                  0)
            << "the catalogue runs checks in the data set";
        // Severity `P` rows are dropped, so only unpassed results remain. The results query trims
        // `ColCode`, while the count query above matches it exactly.
        QStringList results =
            rows(QStringLiteral("select TRCID, Parm1, Parm2, Parm3, CurrentSeverity from "
                                "WEXO.TRCLOG where leaid = '%1' and ltrim(rtrim(ColCode)) = "
                                "'%2' and CurrentSeverity <> 'P'")
                     .arg(app.CurrentLEA, colCode));
        // Sorted to line up with the sorted expected list. Both are compared as whole lists.
        results.sort();
        return results;
    }

    // Each row comes back with its selected columns joined by "|". The split in the explanations
    // test relies on this format.
    QStringList rows(const QString& query) const { return QueryRows(*database, query); }

    // Owns the scratch database. It is replaced for each imported file and destroyed after `db`.
    std::unique_ptr<schema::TestDatabase> database;
    // The state that the import arguments, `Wexodb` and `ReviewEngine` are built from. It must be
    // filled in before `db` is made.
    shell::AppState app;
    // Shared because `WexoUtilities::LinkDB` takes the pointer. Each test links its own utilities
    // to it.
    std::shared_ptr<shell::Wexodb> db;
};

// `EngineName` names each instance, so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, SampleKitReviewTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// One test walks the whole kit. The scoped traces below tag each failure with the file name and
// then the column code.
TEST_P(SampleKitReviewTest, EachDataSetHasTheExceptionsItsDescriptionGives)
{
    for (const SampleFile& file : SampleFiles()) {
        SCOPED_TRACE(file.name);
        // Lives for the file's import and all of its reviews, and goes at the end of each
        // iteration.
        const ui::ScopedDialogScript dialogs;
        import(file);
        // A fatal failure in `import()` ends the whole test, so the files after a failed import
        // are not checked.
        if (HasFatalFailure())
            return;
        for (const Review& r : file.reviews) {
            SCOPED_TRACE(r.colCode);
            // Copied so it can be sorted; the table in `SampleFiles()` stays as written.
            QStringList expected = r.exceptions;
            expected.sort();
            EXPECT_EQ(review(QLatin1String(r.colCode)), expected);
        }
    }
}

// The failing budgets of the supplemental comparisons hold nothing that
// cannot be explained but Form 01's stamp, which only a save of the form in
// the program writes: with the stamp stored as that save stores it and every
// other result explained as the explanations window saves it, the next review
// leaves the budget valid.
TEST_P(SampleKitReviewTest, FailingSupplementalBudgetsBecomeValidOnceExplained)
{
    // Only the three files whose `BB` expectations are built on `FailingBudget` are taken.
    for (const SampleFile& file : SampleFiles()) {
        // Wrapped in `QByteArray` so the C strings are compared by content rather than by pointer.
        if (QByteArray(file.name) != "1212346.txt" && QByteArray(file.name) != "1212100.txt" &&
            QByteArray(file.name) != "1212345-budget.txt")
            continue;
        SCOPED_TRACE(file.name);
        const ui::ScopedDialogScript dialogs;
        import(file);
        if (HasFatalFailure())
            return;
        const QString lea = app.CurrentLEA;
        WexoUtilities utils;
        utils.LinkDB(db);
        // Preconditions: the budget must first fail, with results logged and `TRCIsValid` false.
        // Otherwise the final check proves nothing.
        EXPECT_FALSE(review(QStringLiteral("BB")).isEmpty());
        EXPECT_FALSE(utils.TRCIsValid(app.BudgetFY, QStringLiteral("BB"), lea, app.CurrentPeriod));

        // A return of 0 is required. Stamping Form 01 answers `FUND01-PROVIDE|*|*|*|F`, the only F
        // result in `FailingBudget`.
        ASSERT_EQ(utils.SetDateTimeStamp(QStringLiteral("01"), app.BudgetFY, QStringLiteral("BB"),
                                         lea, app.CurrentPeriod),
                  0);
        // Read from the first review's log. F results are left out because they cannot be
        // explained, and P results need no explanation.
        const QStringList open =
            rows(QStringLiteral("select TRCID, Parm1, Parm2, Parm3 from WEXO.TRCLOG where leaid = "
                                "'%1' and ColCode = 'BB' and CurrentSeverity not in ('P', 'F')")
                     .arg(lea));
        // Each row is `TRCID|Parm1|Parm2|Parm3`, so `key[0]` to `key[3]` are exactly the four
        // columns selected.
        for (const QString& result : open) {
            const QStringList key = result.split(u'|');
            // Every open result gets the same explanation text, and every save must return 0.
            ASSERT_EQ(db->PutExplanation(app.BudgetFY, QStringLiteral("BB"), key[0], key[1], key[2],
                                         key[3], QStringLiteral("Reviewed with the board."), lea,
                                         app.CurrentPeriod),
                      0);
        }
        QStringList left;
        for (const QString& result : review(QStringLiteral("BB"))) {
            if (!result.endsWith(QLatin1String("|E")) && !result.endsWith(QLatin1String("|I")))
                left << result;
        }
        EXPECT_EQ(left, QStringList());
        // Checks validity the way the program does, after the second review has rewritten the log.
        EXPECT_TRUE(utils.TRCIsValid(app.BudgetFY, QStringLiteral("BB"), lea, app.CurrentPeriod));
    }
}

// Every check the program runs has its rows in the data sets it belongs to,
// for every LEA type, and no row names a check that runs nothing (its result
// would stay open and no data set could pass).
TEST_P(SampleKitReviewTest, CatalogueRunsEveryCheckInTheDataSetsItBelongsTo)
{
    // No file is imported. The fresh database is used only for its `WEXO.TRC` catalogue table.
    database = std::make_unique<schema::TestDatabase>(GetParam());
    // The catalogue the engine runs. Its TRCIDs per phase are what `WEXO.TRC` is compared with.
    const CheckCatalogue& built = CheckCatalogue::standard();
    for (const ReviewPhase phase :
         {ReviewPhase::Import, ReviewPhase::GL, ReviewPhase::Supp, ReviewPhase::Export}) {
        // The `PHASE` column holds the phase's enum value plus one, as text.
        const QString number = QString::number(int(phase) + 1);
        SCOPED_TRACE(number.toStdString());
        // Checks one direction: every check `WEXO.TRC` lists for the phase must be known to the
        // catalogue. A miss names the TRCID.
        for (const QString& TRCID :
             rows(QStringLiteral("select distinct TRCID from WEXO.TRC where PHASE = '%1'")
                      .arg(number)))
            EXPECT_NE(built.find(phase, TRCID), nullptr) << TRCID.toStdString();
        // Checks every LEA type against each of the 21 data sets in `DataSets`, for each of the
        // four phases.
        for (const QString leaType : {"D", "C", "J"}) {
            for (const auto& [period, colCode] : DataSets) {
                SCOPED_TRACE(leaType.toStdString() + " " + period + " " + colCode);
                QStringList expected;
                // `expected` keeps the order `TRCIDs(phase)` gives and is not sorted. The
                // comparison therefore holds only when that order matches the sorted `actual`.
                for (const QString& TRCID : built.TRCIDs(phase)) {
                    if (RunsIn(TRCID, leaType, QLatin1String(period), QLatin1String(colCode)))
                        expected << TRCID;
                }
                // Duplicates are not removed, so a check listed twice for one data set makes
                // `actual` longer than `expected`.
                QStringList actual =
                    rows(QStringLiteral("select TRCID from WEXO.TRC where PHASE = '%1' and "
                                        "LEATYPE = '%2' and PERIOD = '%3' and COLCODE = "
                                        "'%4' and fiscalyear = 2003")
                             .arg(number, leaType, QLatin1String(period), QLatin1String(colCode)));
                actual.sort();
                EXPECT_EQ(actual, expected);
            }
        }
    }
}

// A joint powers agency's interim review runs the checks of its period.
TEST_P(SampleKitReviewTest, AJointPowersAgencyReviewsAnInterimDataSet)
{
    // No import. A single ledger row inserted below gives the interim review data to work on.
    database = std::make_unique<schema::TestDatabase>(GetParam());
    app.DBOwner = database->owner();
    app.blnFiscalYearExists = true;
    // The test treats this LEA as a joint powers agency: `RunsIn` is asked about LEA type J below.
    app.CurrentLEA = QStringLiteral("47801");
    app.CurrentCounty = QStringLiteral("47");
    app.CurrentPeriod = QStringLiteral("I2");
    app.InterimFY = QStringLiteral("2003");
    // The account is the other codes joined: 01, 0000, 0, 0000, 0000 and 8011 give the 19
    // characters `0100000000000008011`, in fund 01, object 8011, with value 25.
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                       "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, "
                       "valueDATA, importflag) values ('47801', 2003, 'I2', 'IA', "
                       "'0100000000000008011', '01', '0000', '0', '0000', '0000', '8011', 25, "
                       "'I')")));
    // Made only after `app` is filled in, since `Wexodb` is built from it.
    db = std::make_shared<shell::Wexodb>(app);
    db->setDBConnection(database->connection());
    WexoUtilities utils;
    utils.LinkDB(db);
    ReviewEngine engine(app, *db, utils);
    // `ActualToDate` maps back to `IA`, the column of the inserted row. The phase option is left
    // at its default.
    engine.options().column = ColumnOption::ActualToDate;
    ASSERT_EQ(engine.Start(), ReviewEngine::Outcome::Completed);
    // Distinct TRCIDs, so a check that logs several results counts once.
    const QStringList ran =
        rows(QStringLiteral("select distinct TRCID from WEXO.TRCLOG where leaid = '47801' and "
                            "period = 'I2' and ColCode = 'IA'"));
    // Only the import, ledger and supplemental phases are compared; export checks are not.
    for (const ReviewPhase phase : {ReviewPhase::Import, ReviewPhase::GL, ReviewPhase::Supp}) {
        for (const QString& TRCID : CheckCatalogue::standard().TRCIDs(phase)) {
            // Each check must have run exactly when `RunsIn` says so. For example,
            // `FUND01-PROVIDE` must appear, since I2 is one of the `withForms` periods, while
            // `INTERIM-CERT-PROVIDE`, which runs only for LEA types D and C, must not.
            EXPECT_EQ(ran.contains(TRCID), RunsIn(TRCID, "J", "I2", "IA")) << TRCID.toStdString();
        }
    }
}

} // namespace

} // namespace wexo::review::test
