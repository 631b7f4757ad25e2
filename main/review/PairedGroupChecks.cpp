// Paired-group agreement checks: two ledger totals of the data set under
// review, each over all funds, that must agree within 10.00.
#include "PairedGroupChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"
#include "util/WexodBU.h"

#include <functional>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The hyphens that fill the empty amount column of a transfer row.
const QString NoAmount(16, u'-');

// These conditions are used both as the object criteria of the totals and inside the listing
// query, so the listed rows cover the same objects as the totals.
const QString InterfundIn = QStringLiteral("OBJECTCODE BETWEEN '8910' and '8929'");
const QString InterfundOut = QStringLiteral("OBJECTCODE BETWEEN '7610' and '7629'");

// The fixed texts of one check; the first heading is always passed empty.
struct CheckTexts
{
    const char* TRCID;
    const char* severity;
    QString requirement;
    QString message;
    QString heading2;
    // Tab positions that line up the columns of heading2.
    QList<int> tabStops;
};

const CheckTexts InterfundTransfers{
    "INTERFD-IN-OUT",
    "F",
    QStringLiteral("Interfund Transfers In (8910-8929) must equal Interfund Transfers Out "
                   "(7610-7629)."),
    QStringLiteral("Interfund Transfers In do not equal Interfund Transfers Out. "),
    QStringLiteral("FUND\tOBJECT\t  INTERFUND IN__\t INTERFUND OUT__"),
    {2000, 3440, 5000},
};

const CheckTexts DueFromDueTo{
    "DUE-FROM-DUE-TO",
    "F",
    QStringLiteral("Due From Other Funds (9310) must equal Due To Other Funds (9610)."),
    QStringLiteral("Due From Other Funds do not equal Due To Other Funds."),
    QStringLiteral("FUND\t    DUE FROM____\t     DUE TO_____"),
    {1700, 3400},
};

// The only check here with severity "W".
const CheckTexts PersReduction{
    "PERS-REDUCTION",
    "W",
    QStringLiteral("PERS Reduction Transfer (8092) in the General Fund must equal PERS "
                   "Reduction, certificated and classified positions (3801-3802) in all funds."),
    QStringLiteral("PERS Reduction Transfer does not equal PERS Reduction expenditures for "
                   "certificated and classified positions in all funds."),
    QStringLiteral("FUND\tOBJECT(3800-3802)"),
    {3000},
};

// The amounts every exception row of a check logs.
struct LoggedAmounts
{
    // All three fields are empty unless a listing fills them.
    QString Value1;
    QString Value2;
    QString Difference;
};

// Passes the texts to CheckSupport::BeginCheck with an empty first heading.
void BeginCheck(ReviewEngine& engine, const CheckTexts& texts)
{
    CheckSupport::BeginCheck(engine, {QString::fromLatin1(texts.TRCID), texts.requirement,
                                      QString::fromLatin1(texts.severity), texts.message, QString(),
                                      texts.heading2, texts.tabStops});
}

// The sum of the data set's ledger amounts of the fund and object criteria
// (an empty criterion takes every code).
Currency LedgerSum(ReviewEngine& engine, const CriteriaValue& fund, const CriteriaValue& object)
{
    const ReviewState& s = engine.state();
    // The keys are fiscal year, column code and LEA from the state, with the period taken from the
    // app. The fund and object criteria fill their own slots.
    return AmountOf(engine.db().GetUserGLSummary(
        Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(s.TRCLEAID),
        Equal(engine.app().CurrentPeriod), {}, fund, {}, {}, {}, {}, object));
}

// Logs one exception row under the current CheckSequence and CheckMessage, and also leaves the row
// in DetailLine.
void ReportRow(ReviewEngine& engine, const QString& detail, const LoggedAmounts& amounts)
{
    ReviewState& s = engine.state();
    s.DetailLine = detail;
    TRCArgs args;
    args.DetailErrorMsg = detail;
    args.ErrorMessage = s.CheckMessage;
    args.Value1 = amounts.Value1;
    args.Value2 = amounts.Value2;
    args.Difference = amounts.Difference;
    args.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckException, args);
}

// The list is spliced right after "IN" in SQL, so it is used as a parenthesised SQL list.
const QString& GeneralFund()
{
    return ReviewEngine::GeneralFundList;
}

void ListInterfundTransfers(ReviewEngine& engine, Currency in, Currency out, Currency difference)
{
    const ReviewState& s = engine.state();
    // One summed row per fund and object, inside the data set's key string and either transfer
    // range, ordered by fund and then object.
    const QString sql = QStringLiteral("SELECT  FUNDCODE, OBJECTCODE,  SUM(VALUEDATA) AS TOTAL "
                                       "FROM ") +
                        engine.app().DBOwner + QStringLiteral("usergl U1 WHERE ") + s.TRCKeyString +
                        QStringLiteral(" AND (") + InterfundIn + QStringLiteral("  OR ") +
                        InterfundOut +
                        QStringLiteral(") GROUP BY FUNDCODE,OBJECTCODE "
                                       "ORDER BY FUNDCODE,OBJECTCODE ASC ");
    const auto rows = engine.OpenQuery(sql);
    // Transfer rows and their totals row log no amounts.
    const LoggedAmounts none;
    for (; !rows->Eof(); rows->MoveNext()) {
        const QString object = rows->Value(1).toString();
        const QString amount = AmountText(rows->Value(2));
        // The object's column is the group its sum was counted in.
        const bool transferIn = object >= QLatin1String("8910") && object <= QLatin1String("8929");
        ReportRow(engine,
                  rows->Value(0).toString() + TAB + object + TAB +
                      (transferIn ? amount + TAB + NoAmount : NoAmount + TAB + amount),
                  none);
    }
    // The leading CRLF puts a blank line before the totals; the difference follows on its own
    // line.
    ReportRow(engine,
              CRLF + QStringLiteral("TOTALS") + TAB + TAB + ReviewEngine::FormatAmount(in) + TAB +
                  ReviewEngine::FormatAmount(out) + TAB + CRLF + QStringLiteral("DIFFERENCE:") +
                  TAB + TAB + ReviewEngine::FormatAmount(difference),
              none);
}

void ListDueFromDueTo(ReviewEngine& engine, Currency dueFrom, Currency dueTo, Currency difference)
{
    const ReviewState& s = engine.state();
    // Each fund holding 9310 or 9610 is listed once.
    const QString sql = QStringLiteral("SELECT DISTINCT FUNDCODE FROM ") + engine.app().DBOwner +
                        QStringLiteral("USERGL WHERE ") + s.TRCKeyString +
                        QStringLiteral(" AND OBJECTCODE IN ('9310','9610') ");
    // Every row, the totals row included, logs the overall totals rather than the fund's own
    // amounts.
    const LoggedAmounts totals{dueFrom.toString(), dueTo.toString(), difference.toString()};
    const auto funds = engine.OpenQuery(sql);
    for (; !funds->Eof(); funds->MoveNext()) {
        const QString fund = funds->Value(0).toString();
        // Two ledger sums per listed fund, one for each object.
        const Currency fundFrom = LedgerSum(engine, Equal(fund), Equal(QStringLiteral("9310")));
        const Currency fundTo = LedgerSum(engine, Equal(fund), Equal(QStringLiteral("9610")));
        ReportRow(engine,
                  fund + TAB + ReviewEngine::FormatAmount(fundFrom) + TAB +
                      ReviewEngine::FormatAmount(fundTo),
                  totals);
    }
    ReportRow(engine,
              QStringLiteral("TOTALS") + TAB + ReviewEngine::FormatAmount(dueFrom) + TAB +
                  ReviewEngine::FormatAmount(dueTo) + TAB + CRLF + QStringLiteral("Difference ") +
                  TAB + ReviewEngine::FormatAmount(difference),
              totals);
}

void ListPersReduction(ReviewEngine& engine, Currency transfer, Currency expenditures)
{
    const ReviewState& s = engine.state();
    const QString owner = engine.app().DBOwner;
    const QString pers = QStringLiteral(" AND OBJECTCODE BETWEEN '3800' AND '3802' ");
    // Funds 01, 03 and 06 come as one row of fund "01", present even when
    // they hold no such amount.
    const QString sql = QStringLiteral("SELECT FUNDCODE,SUM(VALUEDATA) AS PERS_OTHER From ") +
                        owner + QStringLiteral("USERGL WHERE FUNDCODE NOT IN ") + GeneralFund() +
                        QStringLiteral(" AND ") + s.TRCKeyString + pers +
                        QStringLiteral("GROUP by fundCODE  Union SELECT '01',"
                                       "SUM(VALUEDATA) From ") +
                        owner + QStringLiteral("USERGL WHERE FUNDCODE IN ") + GeneralFund() +
                        QStringLiteral(" AND ") + s.TRCKeyString + pers +
                        QStringLiteral("order by 1 ");
    // The logged difference is transfer less expenditures; the printed one
    // the reverse.
    const Currency difference = expenditures - transfer;
    // For example, a transfer of 100.00 against expenditures of 90.00 logs 10.00 and prints
    // -10.00.
    const LoggedAmounts logged{transfer.toString(), expenditures.toString(),
                               (transfer - expenditures).toString()};
    const auto funds = engine.OpenQuery(sql);
    // Each fund row shows only the fund's summed 3800-3802 amount.
    for (; !funds->Eof(); funds->MoveNext())
        ReportRow(engine, funds->Value(0).toString() + TAB + AmountText(funds->Value(1)), logged);
    ReportRow(engine,
              QStringLiteral("TOTAL") + TAB + ReviewEngine::FormatAmount(expenditures) + CRLF +
                  QStringLiteral("FUND 01,OBJECT 8092") + TAB +
                  ReviewEngine::FormatAmount(transfer) + CRLF + QStringLiteral("DIFFERENCE") + TAB +
                  ReviewEngine::FormatAmount(difference),
              logged);
}

// Whether the exception header is written before the listing runs, or by
// its first row.
enum class HeaderFirst { No, Yes };

// Passes the check when the tested difference lies within 10.00, otherwise
// lists the amounts behind the two groups; then ends the check.
void Conclude(ReviewEngine& engine, Currency difference, HeaderFirst header,
              const std::function<void()>& list)
{
    // Within tolerance, nothing is listed and only the pass is reported.
    if (WithinTolerance(difference)) {
        ReportPass(engine);
    } else {
        // The PERS check passes No, so no ExceptionHeader is sent before its listing.
        if (header == HeaderFirst::Yes)
            engine.TRCManager(ReviewEngine::ExceptionHeader);
        list();
    }
    // EndCheck is sent on both outcomes.
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC2C_Equal_InterfundTransIn_InterfundTransOut(ReviewEngine& engine)
{
    BeginCheck(engine, InterfundTransfers);
    // A raw SQL condition serves as the object criterion, and the empty fund criterion takes every
    // fund.
    const Currency in = LedgerSum(engine, {}, InterfundIn);
    const Currency out = LedgerSum(engine, {}, InterfundOut);
    // For example, transfers in of 500.00 and out of 495.00 give 5.00, which lies within tolerance
    // and passes.
    const Currency difference = in - out;
    Conclude(engine, difference, HeaderFirst::Yes,
             [&] { ListInterfundTransfers(engine, in, out, difference); });
}

void TRC2D_Equal_DueFrom_DueTo(ReviewEngine& engine)
{
    BeginCheck(engine, DueFromDueTo);
    const Currency dueFrom = LedgerSum(engine, {}, Equal(QStringLiteral("9310")));
    const Currency dueTo = LedgerSum(engine, {}, Equal(QStringLiteral("9610")));
    const Currency difference = dueFrom - dueTo;
    Conclude(engine, difference, HeaderFirst::Yes,
             [&] { ListDueFromDueTo(engine, dueFrom, dueTo, difference); });
}

void TRC2E_Equal_PersReductionTnsfr_PersReductionOther(ReviewEngine& engine)
{
    BeginCheck(engine, PersReduction);
    // The fund criterion is a raw SQL condition that keeps the general-fund list.
    const Currency transfer = LedgerSum(engine, QStringLiteral("FUNDCODE IN ") + GeneralFund(),
                                        Equal(QStringLiteral("8092")));
    Currency expenditures;
    // One sum per object over funds 01 to 95, added together; for example, 40.00, 30.00 and 20.00
    // give 90.00.
    for (const char* object : {"3800", "3801", "3802"})
        expenditures += LedgerSum(engine, QStringLiteral("FUNDCODE BETWEEN '01' and '95'"),
                                  Equal(QString::fromLatin1(object)));
    // The tested difference is expenditures less transfer, the same order as the printed
    // difference.
    Conclude(engine, expenditures - transfer, HeaderFirst::No,
             [&] { ListPersReduction(engine, transfer, expenditures); });
}

} // namespace wexo::review
