// Intrafund transfers: an object that moves costs between the programs of
// one fund must net to zero inside that fund. The general fund's three funds
// net together, so a transfer from fund 01 to fund 06 balances.
#include "IntrafundTransferChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

struct IntrafundTransfer
{
    const char* TRCID;
    const char* object;
    // Whether the object nets to zero in each function of a fund rather
    // than in the fund as a whole.
    bool byFunction;
    const char* requirement;
    const char* message;
    QList<int> tabStops;
    // The name the fund key is stored under.
    const char* fundDescription;
};

const IntrafundTransfer DirectCosts{
    "INTRAFD-DIR-COST",
    "5710",
    false,
    "Transfers of Direct Costs (5710) must net to -0- by fund.",
    "Transfers of Direct Costs (5710) do not net to -0- by fund.",
    {1440},
    "",
};

const IntrafundTransfer IndirectCosts{
    "INTRAFD-INDIRECT",
    "7310",
    false,
    "Transfers of Indirect Costs (7310) must net to -0- by fund. ",
    "Transfers of Indirect Costs (7310) do not net to -0- by fund.",
    {1440, 3000},
    "FUND",
};

const IntrafundTransfer DirectSupportCosts{
    "INTRAFD-DIR-SUPP",
    "7370",
    false,
    "Transfers of Direct Support Costs (7370) must net to -0- by fund. ",
    "Transfers of Direct Support Costs (7370) do not net to -0- by fund.",
    {1440, 3000},
    "FUND",
};

const IntrafundTransfer IndirectCostsByFunction{
    "INTRAFD-INDIRECT-FN",
    "7310",
    true,
    "Transfers of Indirect Costs (7310) must net to -0- by function. ",
    "Transfers of Indirect Costs (7310) do not net to -0- by function.",
    {1440, 3000},
    "FUND",
};

const IntrafundTransfer DirectSupportCostsByFunction{
    "INTRAFD-DIR-SUPP-FN",
    "7370",
    true,
    "Transfers of Direct Support Costs (7370) must net to -0- by function. ",
    "Transfers of Direct Support Costs (7370) do not net to -0- by function.",
    {1440, 3000},
    "FUND",
};

// The object's net per fund other than the general fund's, and one row for
// the general fund as "01" (by function: per fund and function, and per
// function of the general fund). A by-fund check always gets the general
// fund's row, whose total is null when its funds hold nothing of the
// object.
QString NetStatement(const IntrafundTransfer& check, const QString& owner, const QString& key)
{
    const QString& generalFund = ReviewEngine::GeneralFundList;
    const QString function = check.byFunction ? QStringLiteral("FUNCTIONCODE, ") : QString();
    const QString object =
        QStringLiteral(" AND OBJECTCODE = '") + QLatin1String(check.object) + QStringLiteral("' ");
    QString sql = QStringLiteral("SELECT FUNDCODE, ") + function +
                  QStringLiteral("SUM(VALUEDATA) AS TOTAL FROM ") + owner +
                  QStringLiteral("USERGL WHERE FUNDCODE NOT IN ") + generalFund +
                  QStringLiteral(" AND ") + key + object + QStringLiteral("GROUP BY FUNDCODE");
    if (check.byFunction)
        sql += QStringLiteral(", FUNCTIONCODE");
    sql += QStringLiteral(" UNION SELECT '01', ") + function +
           QStringLiteral("SUM(VALUEDATA) AS TOTAL FROM ") + owner +
           QStringLiteral("USERGL WHERE FUNDCODE IN ") + generalFund + QStringLiteral(" AND ") +
           key + object;
    // Within a fund the functions come in code order, on every database.
    return sql + (check.byFunction ? QStringLiteral("GROUP BY FUNCTIONCODE ORDER BY 1, 2")
                                   : QStringLiteral("ORDER BY 1"));
}

void RunIntrafundTransfer(ReviewEngine& engine, const IntrafundTransfer& check)
{
    ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    const QString amountTitle =
        QStringLiteral("  OBJECT ") + QLatin1String(check.object) + QStringLiteral("___");
    BeginCheck(engine,
               {QString::fromLatin1(check.TRCID), QString::fromLatin1(check.requirement),
                SeverityByPeriod(app.CurrentPeriod), QString::fromLatin1(check.message), QString(),
                QStringLiteral("FUND") + TAB +
                    (check.byFunction ? QStringLiteral("FUNCTION") + TAB : QString()) + amountTitle,
                check.tabStops});

    const auto nets = engine.OpenQuery(NetStatement(check, app.DBOwner, s.TRCKeyString));
    int exceptions = 0;
    for (; !nets->Eof(); nets->MoveNext()) {
        const QVariant total = nets->Value(QStringLiteral("TOTAL"));
        // No amount of the object at all is no imbalance.
        if (total.isNull())
            continue;
        const Currency net = AmountOf(total);
        if (WithinTolerance(net))
            continue;
        ++exceptions;
        const QString fund = nets->Value(0).toString();
        TRCArgs args;
        args.Parm1 = fund;
        args.Parm1Description = QString::fromLatin1(check.fundDescription);
        s.DetailLine = fund + TAB;
        if (check.byFunction) {
            args.Parm2 = nets->Value(1).toString();
            args.Parm2Description = QStringLiteral("FUNCTION");
            s.DetailLine += args.Parm2 + TAB;
        }
        s.DetailLine += ReviewEngine::FormatAmount(net);
        args.DetailErrorMsg = s.DetailLine;
        args.ErrorMessage = s.CheckMessage;
        args.Value1 = net.toString();
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    if (exceptions == 0)
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC3a_transfer_of_services_5710(ReviewEngine& engine)
{
    RunIntrafundTransfer(engine, DirectCosts);
}

void TRC3b_DirectSupport_IndirectCosts_7310(ReviewEngine& engine)
{
    RunIntrafundTransfer(engine, IndirectCosts);
}

void TRC_INTRAFD_DIR_SUPP(ReviewEngine& engine)
{
    RunIntrafundTransfer(engine, DirectSupportCosts);
}

void TRC_INTRAFD_INDIRECT_FN(ReviewEngine& engine)
{
    RunIntrafundTransfer(engine, IndirectCostsByFunction);
}

void TRC_INTRAFD_DIR_SUPP_FN(ReviewEngine& engine)
{
    RunIntrafundTransfer(engine, DirectSupportCostsByFunction);
}

} // namespace wexo::review
