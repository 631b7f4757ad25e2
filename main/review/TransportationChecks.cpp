// Checks of the pupil-transportation form against the ledger and against
// itself, column by column.
#include "TransportationChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <array>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The two columns of the form, in the order the checks judge them.
enum Column { HS, SH };
// The enum values double as indexes: every per-column array in this file lists its Home-to-School
// entry first and its SH/OH entry second, and the loops walk Columns in that same order.
constexpr std::array<Column, 2> Columns{HS, SH};

// Indexed by Column. TRAN-IMPORT and TRAN-OTHER-MILES read both entries to decide whether
// transportation costs are reported at all, and TRAN-PUPIL-DATA reads the entry of each column on
// its own.
const char* const AllowanceElements[] = {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS",
                                         "TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH"};

// Every check in this file opens as a warning ("W"). The TRCID is Latin-1 text, and headings and
// tab stops stay empty unless the check lists ledger rows.
void Begin(ReviewEngine& engine, const char* TRCID, const QString& requirement,
           const QString& message, const QString& heading1 = {}, const QString& heading2 = {},
           const QList<int>& tabStops = {})
{
    BeginCheck(engine, {QString::fromLatin1(TRCID), requirement, QStringLiteral("W"), message,
                        heading1, heading2, tabStops});
}

// A form value as an amount: blank counts 0; text that is no amount fails
// the check.
Currency FormAmount(ReviewEngine& engine, const char* element)
{
    return UserAmount(engine, QString::fromLatin1(element));
}

// The pass or the one exception of a check, then its end.
void Finish(ReviewEngine& engine, bool passed, const QString& detail = QString())
{
    // Each check reaches Finish exactly once on every path, so each run ends with one pass or one
    // exception followed by EndCheck.
    if (passed) {
        ReportPass(engine);
    } else {
        ReportException(engine, detail);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

// The data set's ledger rows of the transportation resources behind a select
// list.
QString TransportationLedger(ReviewEngine& engine, const QString& selectList)
{
    // The caller supplies the select list, so one filter serves both the SUM in TRAN-IMPORT and
    // the account listing of its exception. For example, "SELECT SUM(VALUEDATA)" becomes that
    // list, then " FROM ", the owner joined directly to USERGL, the data set's key and the
    // resource filter. The string ends with the filter, so a caller can append ORDER BY.
    return selectList + QStringLiteral(" FROM ") + engine.app().DBOwner +
           QStringLiteral("USERGL WHERE ") + engine.state().TRCKeyString +
           QStringLiteral(" AND RESOURCECODE IN ('7230','7240')");
}

// A check that requires the second line of a column whenever its first
// is reported (not 0).
struct RequiredLine
{
    const char* TRCID;
    QString requirement;
    QString message;
    // Per column, indexed by Column: the line whose non-zero amount triggers the rule. A negative
    // amount counts as reported too.
    std::array<const char*, 2> reported;
    // Per column: the line that must then be non-zero.
    std::array<const char*, 2> required;
};

// Both RequiredLine checks use the schedule-of-services-received totals as their required lines.
const char* const ServicesReceived[] = {"TRAN.SR.HS.TOT.COST.TOT", "TRAN.SR.SH.TOT.COST.TOT"};

const RequiredLine Repairs{
    "TRAN-REPAIRS",
    QStringLiteral("If costs for repairs/maintenance by a district, county office or JPA are "
                   "reported on Form TRAN, Schedule III, Line C.3.c, those costs must also be "
                   "reported on the Schedule of Services Received (Schedule SR, Lines C.1. "
                   "and/or D.1.). "),
    QStringLiteral("Costs for repairs/maintenance by a district, county office or JPA reported "
                   "on Form TRAN, Schedule III, Line C.3.c., are not reported on the Schedule "
                   "of Services Received (Schedule SR, Line C.1., and/or D.1.). "),
    {"TRAN.RPT.COST.REPAIRS.LEA.HS", "TRAN.RPT.COST.REPAIRS.LEA.SH"},
    {ServicesReceived[0], ServicesReceived[1]},
};

const RequiredLine Services{
    "TRAN-SERVICES",
    QStringLiteral("If costs for other services and operating expenditures by a district, "
                   "county office or JPA are reported on Form TRAN, Schedule III, Line C.5.a., "
                   "those costs must also be reported on the Schedule of Services Received "
                   "(Schedule SR). (See Wexo Instruction Manual for specific lines to be "
                   "completed for various types of services.) "),
    QStringLiteral("Costs for other services and operating expenditures by a district, county "
                   "office or JPA reported on Form TRAN, Schedule III, Line C.5.a., are not "
                   "reported on the Schedule of Services Received (Schedule SR). (See Wexo "
                   "Instruction Manual for specific lines to be completed for various types of "
                   "services.) "),
    {"TRAN.RPT.COST.OTHER.LEA.HS", "TRAN.RPT.COST.OTHER.LEA.SH"},
    {ServicesReceived[0], ServicesReceived[1]},
};

void RunRequiredLine(ReviewEngine& engine, const RequiredLine& check)
{
    // Neither RequiredLine check lists rows or keys, so the plain opening without headings is
    // enough.
    Begin(engine, check.TRCID, check.requirement, check.message);
    bool passed = true;
    for (const Column column : Columns) {
        // The required line is read only when the reported line is non-zero, so an unreadable
        // required value stops the check only in that case. Either column failing fails the whole
        // check with no detail. For example, HS repairs of 500 with an HS services total of 0
        // fails, even when the SH column agrees.
        if (FormAmount(engine, check.reported[column]) != Currency() &&
            FormAmount(engine, check.required[column]) == Currency())
            passed = false;
    }
    Finish(engine, passed);
}

// A column of the reimbursement schedules and its labels.
struct Reimbursement
{
    // Element names of one column: Line K and its adjustment K1, then the service schedule's total
    // and its first line. The three labels name these lines in the exception block.
    const char* K;
    const char* K1;
    const char* total;
    const char* line1;
    const char* KLabel;
    const char* K1Label;
    const char* scheduleLabel;
};

// HS first and SH second, indexed by Column, so Reimbursements[HS] describes Schedule SP3 and
// Reimbursements[SH] describes Schedule SP4.
const Reimbursement Reimbursements[] = {
    {"TRAN.RPT.COST.REIMB.HS", "TRAN.RPT.COST.REIMB.ADJUST.HS", "TRAN.SP3.HS.TOT.COST.TOT",
     "TRAN.SP3.HS.TOT.COST.001", "TRAN, Schedule III, Home-to-School, Line K",
     "minus TRAN, Schedule III, Home-to-School, Line K1",
     "TRAN, Schedule SP3, Column 1, Lines 2 thru end"},
    {"TRAN.RPT.COST.REIMB.SH", "TRAN.RPT.COST.REIMB.ADJUST.SH", "TRAN.SP4.SH.TOT.COST.TOT",
     "TRAN.SP4.SH.TOT.COST.001", "TRAN, Schedule III, SH/OH, Line K",
     "minus TRAN, Schedule III, SH/OH, Line K1", "TRAN, Schedule SP4, Column 1, Lines 2 thru end"},
};

// The eight lines that show a column that does not agree.
QString ReimbursementBlock(const Reimbursement& labels, Currency K, Currency K1, Currency total,
                           Currency line1)
{
    const auto amount = [](Currency value) { return ReviewEngine::FormatAmount(value); };
    // For K=1000, K1=200, total=950 and line1=100, the block shows 1000, 200, a rule, 800, then
    // 850, then the difference 800-850 = -50.
    const QStringList lines{
        TAB + QLatin1String(labels.KLabel) + TAB + amount(K),
        TAB + QLatin1String(labels.K1Label) + TAB + amount(K1),
        TAB + TAB + TAB + QStringLiteral("----------"),
        TAB + TAB + amount(K - K1),
        QString(),
        TAB + QLatin1String(labels.scheduleLabel) + TAB + amount(total - line1),
        QString(),
        TAB + TAB + amount((K - K1) - (total - line1)),
    };
    // No trailing line break. TRC_TRAN_REIMB puts a blank line between two blocks itself.
    return lines.join(CRLF);
}

} // namespace

void TRC_TRAN_IMPORT(ReviewEngine& engine)
{
    // The account headings and the 2880 tab stop lay out the ledger rows that an exception lists.
    Begin(engine, "TRAN-IMPORT",
          QStringLiteral("If Transportation: Home to School or Special Education (Severely "
                         "Handicapped/Orthopedically Handicapped)amounts are imported/keyed, the "
                         "Pupil Transportation supplemental data must be provided."),
          QStringLiteral("The Transportation: Home to School or Special Education supplemental "
                         "data has not been provided. Because Transportation amounts were "
                         "imported/keyed, the Pupil Transportation supplemental data must be "
                         "provided."),
          AccountHeading1, AccountHeading2, {2880});
    const Currency sum = AmountOf(engine.db().GetValue(
        TransportationLedger(engine, QStringLiteral("SELECT SUM(VALUEDATA)"))));
    // The ledger sum is judged first, so the form is read only when the sum lies beyond 100.00
    // either way. For example, a sum of 99.99 passes without reading either allowance. An
    // allowance that is non-zero in either column, even a negative one, then passes the check.
    if (WithinHundred(sum) || FormAmount(engine, AllowanceElements[HS]) != Currency() ||
        FormAmount(engine, AllowanceElements[SH]) != Currency()) {
        Finish(engine, true);
        return;
    }
    // The exception lists each account row of resources 7230 and 7240, in account order.
    Finish(engine, false,
           AccountListing(
               engine, TransportationLedger(engine, QStringLiteral("SELECT ACCOUNT, VALUEDATA")) +
                           QStringLiteral(" ORDER BY ACCOUNT")));
}

void TRC_TRAN_EQUAL(ReviewEngine& engine)
{
    Begin(engine, "TRAN-EQUAL",
          QStringLiteral("The amount of Targeted Instructional Improvement Grant (TIIG) funding "
                         "(resource 7045) spent for transportation costs associated with "
                         "court-ordered or voluntary desegregation programs must be reported on "
                         "Form TRAN, Schedule II, Line A.2. "),
          QStringLiteral("The amount of Targeted Instructional Improvement Grant (TIIG) funding "
                         "(resource 7045) spent for transportation costs associated with "
                         "court-ordered or voluntary desegregation programs is not reported on "
                         "Form TRAN, Schedule II, Line A.2. "));
    const ReviewState& s = engine.state();
    // Sums the ledger for the data set's year, column and LEA in the current period, over
    // resources 7035, 7040 and 7045 with the 3600 filter.
    const Currency ledger = WexoUtilities::RetCurrency(engine.db().GetUserGLSummary(
        Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(s.TRCLEAID),
        Equal(engine.app().CurrentPeriod), {}, {},
        QStringLiteral("RESOURCeCODE in ('7035','7040','7045')"), {}, {}, Equal("3600"), {}));
    // The ledger must be exactly 0, not merely within 100, for the form to be ignored. Otherwise
    // the desegregation line must be positive. For example, a ledger of -5 with a blank form line
    // fails.
    Finish(engine, ledger == Currency() ||
                       FormAmount(engine, "TRAN.RPT.EQUAL.DESEG.EDP170.HS") > Currency());
}

void TRC_TRAN_CHARGE(ReviewEngine& engine)
{
    Begin(engine, "TRAN-CHARGE",
          QStringLiteral("There should be no charges made in error to the non-transportation "
                         "account (Form TRAN, Schedule III, Line H4)."),
          QStringLiteral("There are charges made in error to the non-transportation account. "
                         "Please review your records and make any necessary corrections. If "
                         "appropriately charged, please explain."));
    bool passed = true;
    for (const char* element :
         {"TRAN.RPT.COST.RECON.NONTRAN.HS", "TRAN.RPT.COST.RECON.NONTRAN.SH"}) {
        // Each column on its own must stay within 100.00 either way, so 150 in the SH column fails
        // even when HS is 0.
        if (!WithinHundred(FormAmount(engine, element)))
            passed = false;
    }
    Finish(engine, passed);
}

void TRC_TRAN_OTHER_MILES(ReviewEngine& engine)
{
    const QString requirement = QStringLiteral(
        "If the cost of other miles is included in the transportation expenditures being "
        "reported in Form TRAN Schedule IV, Line K, those costs must be transferred (using "
        "object 5710) to the other applicable programs. ");
    Begin(engine, "TRAN-OTHER-MILES", requirement,
          requirement +
              QStringLiteral("In Form TRAN, Schedule III, either Line C.4.a was not completed in "
                             "both columns (whether or not data exists in the column) or Line "
                             "C.4.a is Yes and Line C.4.b and/or Line C.4.c were not completed, "
                             "or Line C.4.a is No and Line C.4.b. and/or Line C.4.c are "
                             "completed. "));
    // With no approved expenditure in either column, the answers are never read and the check
    // passes. A negative allowance still counts as reported, because the test is equality with 0.
    if (FormAmount(engine, AllowanceElements[HS]) == Currency() &&
        FormAmount(engine, AllowanceElements[SH]) == Currency()) {
        Finish(engine, true);
        return;
    }
    const char* const answers[] = {"TRAN.RPT.OTHER.MILES.XFR.YESNO.HS",
                                   "TRAN.RPT.OTHER.MILES.XFR.YESNO.SH"};
    const char* const transferred[] = {"TRAN.RPT.OTHER.MILES.XFR.HS",
                                       "TRAN.RPT.OTHER.MILES.XFR.SH"};
    const char* const direct[] = {"TRAN.RPT.OTHER.MILES.DIRECT.HS",
                                  "TRAN.RPT.OTHER.MILES.DIRECT.SH"};
    QString answer[2];
    Currency transfer[2];
    Currency charged[2];
    // Upper-cased, so "yes" and "Yes" count as YES. All values of both columns are read before any
    // is judged, so an unreadable amount in either column stops the check.
    for (const Column column : Columns)
        answer[column] = UserElement(engine, QString::fromLatin1(answers[column])).toUpper();
    for (const Column column : Columns)
        transfer[column] = FormAmount(engine, transferred[column]);
    for (const Column column : Columns)
        charged[column] = FormAmount(engine, direct[column]);
    bool passed = true;
    // Both columns are judged even when only one has costs. YES needs a positive transfer or a
    // positive direct charge, NO needs both to be exactly 0, and a blank or any other answer
    // fails. For example, HS YES with transfer 0 and charge 300 passes, but a blank SH answer
    // fails the check.
    for (const Column column : Columns) {
        if (answer[column] == u"YES")
            passed = passed && (transfer[column] > Currency() || charged[column] > Currency());
        else if (answer[column] == u"NO")
            passed = passed && transfer[column] == Currency() && charged[column] == Currency();
        else
            passed = false;
    }
    Finish(engine, passed);
}

void TRC_TRAN_REIMB(ReviewEngine& engine)
{
    // The tab stops 500 and 6500 put the labels and the amounts of ReimbursementBlock in two
    // columns.
    Begin(engine, "TRAN-REIMB",
          QStringLiteral("Reimbursement for transportation services from districts, county "
                         "offices, private schools, and other agencies reported on Form TRAN, "
                         "Schedule III, Line K minus Line K1, must agree with Form TRAN, "
                         "Schedule SP3 and Schedule SP4 (individually), Column 1, Lines 2 "
                         "through the end."),
          QStringLiteral("Reimbursement for transportation services from districts, county "
                         "offices, private schools, and other agencies reported on Form TRAN, "
                         "Schedule III, Line K minus Line K1, does not agree with Form TRAN, "
                         "Schedule SP3 and Schedule SP4 (individually), Column 1, Lines 2 "
                         "through the end."),
          {}, {}, {500, 6500});
    // All four amounts of both columns are read before comparing, so an unreadable value in either
    // column stops the check.
    Currency K[2], total[2], line1[2], K1[2];
    for (const Column column : Columns)
        K[column] = FormAmount(engine, Reimbursements[column].K);
    for (const Column column : Columns)
        total[column] = FormAmount(engine, Reimbursements[column].total);
    for (const Column column : Columns)
        line1[column] = FormAmount(engine, Reimbursements[column].line1);
    for (const Column column : Columns)
        K1[column] = FormAmount(engine, Reimbursements[column].K1);
    QString detail;
    for (const Column column : Columns) {
        // Compared exactly, without the 100.00 allowance other checks use.
        if (K[column] - K1[column] == total[column] - line1[column])
            continue;
        if (!detail.isEmpty())
            detail += CRLF + CRLF;
        detail += ReimbursementBlock(Reimbursements[column], K[column], K1[column], total[column],
                                     line1[column]);
    }
    // An empty detail means both columns agree. Otherwise the one exception carries one block, or
    // both blocks when both columns disagree.
    Finish(engine, detail.isEmpty(), detail);
}

void TRC_TRAN_REPAIRS(ReviewEngine& engine)
{
    RunRequiredLine(engine, Repairs);
}

void TRC_TRAN_SERVICES(ReviewEngine& engine)
{
    RunRequiredLine(engine, Services);
}

void TRC_TRAN_PUPIL_DATA(ReviewEngine& engine)
{
    const QString text =
        QStringLiteral("In Form TRAN, if pupils transported or miles data have been reported in "
                       "Schedule I, Line B.1. or Line C, then costs should be reported in "
                       "Schedule IV, Line K.");
    Begin(engine, "TRAN-PUPIL-DATA", text, text);
    const char* const pupils[] = {"TRAN.RPT.PUPILS.ONEWAY.HS", "TRAN.RPT.PUPILS.ONEWAY.SH"};
    const char* const miles[] = {"TRAN.RPT.PUPILS.MILES.HS", "TRAN.RPT.PUPILS.MILES.EDP063.SH"};
    bool passed = true;
    for (const Column column : Columns) {
        // Either a pupil count or miles, non-zero in either direction, counts as reported.
        const bool reported = FormAmount(engine, pupils[column]) != Currency() ||
                              FormAmount(engine, miles[column]) != Currency();
        // A column that reports needs an approved expenditure above 0. For example, 12 SH pupils
        // with an SH allowance of 0 fails, whatever the HS column holds.
        if (reported && FormAmount(engine, AllowanceElements[column]) <= Currency())
            passed = false;
    }
    Finish(engine, passed);
}

} // namespace wexo::review
