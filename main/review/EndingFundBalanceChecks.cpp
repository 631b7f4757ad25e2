// The ledger checks of the ending fund balance: its components against fund
// equity, the undesignated balance where designations exist, negative
// balances, and the long-term liabilities of account group 97.
#include "EndingFundBalanceChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Funds 01, 03 and 06 are reported together as the general fund "01".
const QString PooledFund =
    QStringLiteral("CASE WHEN FUNDCODE IN ('01','03','06') THEN '01' ELSE FUNDCODE END");

// The texts and layout of one check, passed to BeginCheck through Begin. TRCID and requirement are
// Latin-1 literals and are converted there.
struct CheckTexts
{
    const char* TRCID;
    QString severity;
    const char* requirement;
    QString message;
    QString heading2;
    QList<int> tabStops;
};

// Sets the running check's context and begins it.
void Begin(ReviewEngine& engine, const CheckTexts& texts)
{
    BeginCheck(engine, {QString::fromLatin1(texts.TRCID), QString::fromLatin1(texts.requirement),
                        texts.severity, texts.message, QString(), texts.heading2, texts.tabStops});
}

// The ledger of the data set under review grouped by the pooled fund and
// resource, with one sum per object condition; only the rows that meet
// condition are read.
std::shared_ptr<db::Recordset> FundResourceSums(ReviewEngine& engine, const QString& condition,
                                                const QStringList& objectConditions)
{
    // Column 0 is the pooled fund and column 1 the resource. From column 2 on there is one sum per
    // objectConditions entry, in that order, and callers read these sums by position.
    QString sql = QStringLiteral("SELECT ") + PooledFund + QStringLiteral(", RESOURCECODE");
    for (const QString& objects : objectConditions)
        sql += QStringLiteral(", SUM(CASE WHEN ") + objects +
               QStringLiteral(" THEN VALUEDATA ELSE 0 END)");
    // condition narrows the rows before grouping. GROUP BY 1, 2 groups on the pooled expression,
    // so funds 01, 03 and 06 with the same resource fall into one group.
    sql += QStringLiteral(" FROM ") + engine.app().DBOwner + QStringLiteral("USERGL WHERE ") +
           engine.state().TRCKeyString + QStringLiteral(" AND ") + condition +
           QStringLiteral(" GROUP BY 1, 2 ORDER BY 1, 2");
    return engine.OpenQuery(sql);
}

// Builds the exception arguments shared by the fund-and-resource results; callers add the detail
// text and the values.
TRCArgs FundResourceArgs(const ReviewState& s, const QString& fund, const QString& resource,
                         const QString& resourceDescription)
{
    TRCArgs args;
    args.Parm1 = fund;
    args.Parm2 = resource;
    args.Parm1Description = QStringLiteral("FUND");
    args.Parm2Description = resourceDescription;
    args.ErrorMessage = s.CheckMessage;
    args.Sequence = QString::number(s.CheckSequence);
    return args;
}

// Builds one labelled amount line: the label, two tabs, the formatted amount, then CRLF.
QString Line(const char* label, Currency amount)
{
    return QLatin1String(label) + TAB + TAB + ReviewEngine::FormatAmount(amount) + CRLF;
}

} // namespace

// Equity is assets minus liabilities, and the difference is components minus equity. For example,
// components 1,000.00, assets 5,000.00 and liabilities 3,950.00 give equity 1,050.00 and a
// difference of -50.00, which is reported with all five amounts.
void TRC4A_Equal_EndingFundBalance_FundEquity(ReviewEngine& engine)
{
    ReviewState& s = engine.state();
    Begin(engine, {"CEFB=FD-EQUITY",
                   QStringLiteral("F"),
                   "Components of Ending Fund Balance must agree with Fund Equity (Assets minus "
                   "Liabilities). ",
                   QStringLiteral("Components of Ending Fund Balance do not agree with Fund "
                                  "Equity(Assets minus Liabilities)."),
                   QStringLiteral("FUND") + TAB + QStringLiteral("RESOURCE"),
                   {1440, 2880, 5000}});
    // Every fund and resource of the ledger but the agency funds and the
    // account groups.
    const auto groups =
        FundResourceSums(engine, QStringLiteral("FUNDCODE NOT IN ('96','97','76','95')"),
                         {QStringLiteral("OBJECTCODE BETWEEN '9710' AND '9790'"),
                          QStringLiteral("OBJECTCODE BETWEEN '9100' AND '9499'"),
                          QStringLiteral("OBJECTCODE BETWEEN '9500' AND '9699'")});
    // Counted so that one pass is reported only when no group is out of balance.
    int exceptions = 0;
    for (; !groups->Eof(); groups->MoveNext()) {
        const QString fund = groups->Value(0).toString();
        const QString resource = groups->Value(1).toString();
        const Currency components = AmountOf(groups->Value(2));
        const Currency assets = AmountOf(groups->Value(3));
        const Currency liabilities = AmountOf(groups->Value(4));
        const Currency equity = assets - liabilities;
        const Currency difference = components - equity;
        if (WithinTolerance(difference))
            continue;
        ++exceptions;
        TRCArgs args = FundResourceArgs(s, fund, resource, QStringLiteral("RESOURCE"));
        // The block for each group ends with a rule of 58 underscores that separates it from the
        // next group's block.
        s.DetailLine =
            fund + TAB + resource + CRLF + Line("              Components of EFB ", components) +
            CRLF + Line("             Assets (9100-9499) ", assets) +
            Line("  minus Liabilities (9500-9699) ", liabilities) +
            Line("             equals Fund Equity ", equity) + CRLF +
            Line("                     Difference ", difference) + QString(58, u'_') + CRLF;
        args.DetailErrorMsg = s.DetailLine;
        // Value1 and Value2 carry components and equity, and Difference carries the gap between
        // them, all as Currency text.
        args.Value1 = components.toString();
        args.Value2 = equity.toString();
        args.Difference = difference.toString();
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    if (exceptions == 0)
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

// Severity is not fixed here; SeverityByPeriod derives it from the current period.
void TRC4B_Designated_Undesignated_Amount(ReviewEngine& engine)
{
    ReviewState& s = engine.state();
    Begin(engine,
          {"UNDESIGNATED-POS",
           SeverityByPeriod(engine.app().CurrentPeriod),
           "If there are amounts reported in Legally Restricted Balance, DEU, or "
           "Designated for Other (9740-9780), Undesignated (9790) must be positive or "
           "-0- by resource.",
           QStringLiteral("Undesignated Ending Fund Balance is not positive or -0- by "
                          "resource for the following funds."),
           QStringLiteral("FUND") + TAB + QStringLiteral("RESOURCE") + TAB +
               QStringLiteral("   DESIGNATED___") + TAB + QStringLiteral("  UNDESIGNATED__"),
           {1440, 3000, 6000}});
    // Only designated (9740-9780) and undesignated (9790) rows are read, so each group returned
    // has at least one of the two.
    const auto groups = FundResourceSums(
        engine, QStringLiteral("((OBJECTCODE BETWEEN '9740' AND '9780') OR OBJECTCODE = '9790')"),
        {QStringLiteral("OBJECTCODE BETWEEN '9740' AND '9780'"),
         QStringLiteral("OBJECTCODE = '9790'")});
    // Unlike TRC4A, this check applies its tolerance directly in the comparison below.
    const Currency tolerance = Currency::fromInteger(10);
    int exceptions = 0;
    for (; !groups->Eof(); groups->MoveNext()) {
        const QString fund = groups->Value(0).toString();
        const QString resource = groups->Value(1).toString();
        const Currency designated = AmountOf(groups->Value(2));
        const Currency undesignated = AmountOf(groups->Value(3));
        // A group is an exception only when designated is above zero and undesignated is below
        // -10.00. For example, designated 500.00 with undesignated -10.00 passes, while -10.01
        // fails. A designated sum of zero or less never fails.
        if (!(designated > Currency()) || !(undesignated < -tolerance))
            continue;
        ++exceptions;
        // The resource's description is stored in seven letters.
        TRCArgs args = FundResourceArgs(s, fund, resource, QStringLiteral("RESOURC"));
        s.DetailLine = fund + TAB + resource + TAB + ReviewEngine::FormatAmount(designated) + TAB +
                       ReviewEngine::FormatAmount(undesignated);
        args.DetailErrorMsg = s.DetailLine;
        args.Value1 = designated.toString();
        args.Value2 = undesignated.toString();
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    if (exceptions == 0)
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

void TRC4C_Funds_With_Negative_Ending_Balance(ReviewEngine& engine)
{
    ReviewState& s = engine.state();
    Begin(engine, {"EFB-NEGATIVE",
                   QStringLiteral("W"),
                   "This section displays any fund by resource with a negative ending balance.",
                   QStringLiteral("Ending balance is negative for the following funds by "
                                  "resource. Please explain the cause of the negative "
                                  "balance(s) and your plan(s) to resolve the situation(s)."),
                   QStringLiteral("FUND") + TAB + QStringLiteral("RESOURCE") + TAB +
                       QStringLiteral("    NEG. EFB____"),
                   {1440, 3000}});
    // The HAVING clause keeps only groups whose 9710-9790 sum is below -10.00, so every row read
    // is an exception. The order keeps each fund's resources together for the per-fund totals.
    const auto negative =
        engine.OpenQuery(QStringLiteral("SELECT ") + PooledFund +
                         QStringLiteral(", RESOURCECODE, SUM(VALUEDATA) FROM ") +
                         engine.app().DBOwner + QStringLiteral("USERGL WHERE ") + s.TRCKeyString +
                         QStringLiteral(" AND OBJECTCODE BETWEEN '9710' AND '9790' GROUP BY 1, 2 "
                                        "HAVING SUM(VALUEDATA) < -10 ORDER BY 1, 2"));
    // With no negative group, the check passes and ends at once, before any exception header is
    // emitted.
    if (negative->Eof()) {
        ReportPass(engine);
        engine.TRCManager(ReviewEngine::EndCheck);
        return;
    }
    // The header is emitted once, just before the first exception, and only on this path.
    engine.TRCManager(ReviewEngine::ExceptionHeader);
    // Each fund's lines end with the total of its negative balances, the
    // funds set apart by an empty line.
    QString previousFund;
    Currency fundTotal;
    const auto totalLine = [](const QString& fund, Currency total) {
        return QStringLiteral("Total FUND ") + fund + TAB + ReviewEngine::FormatAmount(total);
    };
    // The cursor advances inside the body rather than in the for step, so each row can check
    // whether it is the last one before its exception is reported.
    for (bool first = true; !negative->Eof(); first = false) {
        const QString fund = negative->Value(0).toString();
        const QString resource = negative->Value(1).toString();
        const Currency total = AmountOf(negative->Value(2));
        s.DetailLine.clear();
        // A new fund first puts the previous fund's total line and a blank line in front of this
        // row's detail, then restarts the total. For example, rows (01,0000,-50), (01,1100,-20),
        // (13,5310,-30) give the 01 total of -70 ahead of the 13 line, and the 13 total of -30
        // after it.
        if (first || fund == previousFund) {
            fundTotal += total;
        } else {
            s.DetailLine = totalLine(previousFund, fundTotal) + CRLF + CRLF;
            fundTotal = total;
        }
        previousFund = fund;
        s.DetailLine += fund + TAB + resource + TAB + ReviewEngine::FormatAmount(total);
        negative->MoveNext();
        // After the last row, the current fund's total is appended, so every fund's lines end with
        // its total.
        if (negative->Eof())
            s.DetailLine += CRLF + totalLine(fund, fundTotal) + CRLF;
        // Value1 is this row's own balance; the fund total appears only in the detail text.
        TRCArgs args = FundResourceArgs(s, fund, resource, QStringLiteral("RESOURCE"));
        args.DetailErrorMsg = s.DetailLine;
        args.Value1 = total.toString();
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

void TRC4D_Fund97_LongTermLiabilities_Positive(ReviewEngine& engine)
{
    ReviewState& s = engine.state();
    Begin(engine, {"GLTDAG-POSITIVE",
                   QStringLiteral("F"),
                   "Long Term Liabilities reported in the General Long-Term Debt Account Group "
                   "97 must have a positive balance.",
                   QStringLiteral("The following Long Term liabilities have a negative balance."),
                   QStringLiteral("OBJECT") + TAB + QStringLiteral("    AMOUNT____"),
                   {1800}});
    // Only fund 97 rows with objects 9660-9669 whose object sum is below -10.00 come back, one row
    // per object.
    const auto negative = engine.OpenQuery(
        QStringLiteral("SELECT OBJECTCODE, SUM(VALUEDATA) FROM ") + engine.app().DBOwner +
        QStringLiteral("USERGL WHERE ") + s.TRCKeyString +
        QStringLiteral(" AND FUNDCODE = '97' AND OBJECTCODE BETWEEN '9660' AND '9669' "
                       "GROUP BY OBJECTCODE HAVING SUM(VALUEDATA) < -10 ORDER BY OBJECTCODE"));
    // With no row the check passes and the loop below does not run; otherwise each row is one
    // exception.
    if (negative->Eof())
        ReportPass(engine);
    for (; !negative->Eof(); negative->MoveNext()) {
        const QString object = negative->Value(0).toString();
        const Currency total = AmountOf(negative->Value(1));
        s.DetailLine = object + TAB + ReviewEngine::FormatAmount(total);
        TRCArgs args;
        args.DetailErrorMsg = s.DetailLine;
        // The fund is fixed at 97 because the query reads no other fund.
        args.Parm1 = QStringLiteral("97");
        args.Parm2 = object;
        args.Parm1Description = QStringLiteral("FUND");
        args.Parm2Description = QStringLiteral("OBJECT");
        args.ErrorMessage = s.CheckMessage;
        args.Value1 = total.toString();
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace wexo::review
