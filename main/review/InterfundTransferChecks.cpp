// Interfund transfer objects that must net to zero over all funds: the net
// decides, and only a net out of balance reads the amounts by fund.
#include "InterfundTransferChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"
#include "util/WexodBU.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

enum class Listing {
    // Every fund and the net in one exception, funds in code order.
    OneBlock,
    // An exception per fund, the general fund's funds 01, 03 and 06 as one
    // "01", and one for the net.
    PerFund,
};

struct NetToZeroCheck
{
    const char* TRCID;
    const char* object;
    const char* requirement;
    const char* message;
    // The amount column's title after "FUND" and a tab.
    const char* objectHeading;
    Listing listing;
};

const NetToZeroCheck DirectCosts{
    "INTERFD-DIR-COST",
    "5750",
    "Transfers of Direct Costs - Interfund (5750) must net to -0- for all funds.",
    "Transfers of Direct Costs - Interfund (5750) do not net to -0- for all funds.",
    "   OBJECT 5750__",
    Listing::OneBlock,
};

const NetToZeroCheck RevenueLimitTransfers{
    "RL-TRANSFER",
    "8091",
    "Revenue Limit Transfers (8091) must net to -0-.",
    "Revenue Limit Transfers (8091) do not net to -0-.",
    "  OBJECT 8091___",
    Listing::OneBlock,
};

const NetToZeroCheck IndirectCosts{
    "INTERFD-INDIRECT",
    "7350",
    "Transfers of Indirect Costs - Interfund (7350) must net to -0- for all funds.",
    "Transfers of Indirect Costs - Interfund (7350) do not net to -0- for all funds.",
    "   OBJECT 7350__",
    Listing::PerFund,
};

const NetToZeroCheck DirectSupportCosts{
    "INTERFD-DIR-SUPP",
    "7380",
    "Transfers of Direct Support Costs - Interfund (7380) must net to -0- for all funds.",
    "Transfers of Direct Support Costs - Interfund (7380) do not net to -0- for all funds.",
    "   OBJECT 7380__",
    Listing::PerFund,
};

// The object's sum by fund (FUNDCODE, TOTAL), ordered by fund. The pooled
// general fund's row is there even when none of its funds holds the object;
// its TOTAL is then null.
QString ListingStatement(const NetToZeroCheck& check, const QString& owner, const QString& key)
{
    const QString object = QString::fromLatin1(check.object);
    if (check.listing == Listing::OneBlock)
        return QStringLiteral("SELECT FUNDCODE, SUM(VALUEDATA) AS TOTAL FROM ") + owner +
               QStringLiteral("USERGL WHERE ") + key + QStringLiteral(" AND OBJECTCODE = '") +
               object + QStringLiteral("' GROUP BY FUNDCODE ORDER BY FUNDCODE ASC ");
    const QString& generalFund = ReviewEngine::GeneralFundList;
    return QStringLiteral("SELECT FUNDCODE, SUM(VALUEDATA) AS TOTAL FROM ") + owner +
           QStringLiteral("USERGL WHERE ") + key + QStringLiteral(" AND FUNDCODE NOT IN ") +
           generalFund + QStringLiteral(" AND OBJECTCODE = '") + object +
           QStringLiteral("' GROUP BY FUNDCODE UNION SELECT '01', SUM(VALUEDATA) AS TOTAL FROM ") +
           owner + QStringLiteral("USERGL WHERE ") + key + QStringLiteral(" AND FUNDCODE IN ") +
           generalFund + QStringLiteral(" AND OBJECTCODE = '") + object +
           QStringLiteral("' ORDER BY 1 ");
}

// A fund's line: its code, a tab and its amount ("(NO VALUE)" for none).
QString FundLine(const db::Recordset& funds)
{
    const QVariant total = funds.Value(1);
    return funds.Value(0).toString() + TAB + AmountText(total);
}

void ReportException(ReviewEngine& engine, const QString& net)
{
    const ReviewState& s = engine.state();
    TRCArgs args;
    args.DetailErrorMsg = s.DetailLine;
    args.ErrorMessage = s.CheckMessage;
    args.Value1 = net;
    args.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckException, args);
}

void RunNetToZero(ReviewEngine& engine, const NetToZeroCheck& check)
{
    ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    BeginCheck(engine, {QString::fromLatin1(check.TRCID),
                        QString::fromLatin1(check.requirement),
                        QStringLiteral("F"),
                        QString::fromLatin1(check.message),
                        QString(),
                        QStringLiteral("FUND") + TAB + QLatin1String(check.objectHeading),
                        {1440}});

    // Every object code that begins with the object's four digits.
    const QString net = engine.db().GetUserGLSummary(
        Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(s.TRCLEAID), Equal(app.CurrentPeriod),
        {}, {}, {}, {}, {}, {}, QLatin1String(check.object) + QStringLiteral("%"));
    const Currency netAmount = AmountOf(net);
    if (WithinTolerance(netAmount)) {
        ReportPass(engine);
        engine.TRCManager(ReviewEngine::EndCheck);
        return;
    }

    const auto funds = engine.OpenQuery(ListingStatement(check, app.DBOwner, s.TRCKeyString));
    if (check.listing == Listing::OneBlock) {
        for (; !funds->Eof(); funds->MoveNext())
            s.DetailLine += FundLine(*funds) + CRLF;
        s.DetailLine += QStringLiteral("Net: ") + TAB + ReviewEngine::FormatAmount(netAmount);
        ReportException(engine, net);
    } else {
        for (; !funds->Eof(); funds->MoveNext()) {
            s.DetailLine = FundLine(*funds);
            ReportException(engine, net);
        }
        s.DetailLine = QStringLiteral("Net :") + TAB + ReviewEngine::FormatAmount(netAmount) + CRLF;
        ReportException(engine, net);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC2A_SUM_DirectCosts_For_InterfundServices(ReviewEngine& engine)
{
    RunNetToZero(engine, DirectCosts);
}

void TRC2F_SumtoZero_RevLimitTnsfr(ReviewEngine& engine)
{
    RunNetToZero(engine, RevenueLimitTransfers);
}

void TRC2B_Sum_DirectSupport_InderectCosts(ReviewEngine& engine)
{
    RunNetToZero(engine, IndirectCosts);
}

void TRC_INTERFD_DIR_SUPP(ReviewEngine& engine)
{
    RunNetToZero(engine, DirectSupportCosts);
}

} // namespace wexo::review
