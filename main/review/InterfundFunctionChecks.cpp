// Interfund transfers that must net to zero by function: every row of the
// object carries its function's net over all funds, and the functions whose
// net lies outside the tolerance are reported as groups.
#include "InterfundFunctionChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"

#include <optional>

namespace wexo::review {

using namespace CheckSupport;

namespace {

struct FunctionNetCheck
{
    const char* TRCID;
    const char* object;
    // The transfer's name as the texts give it, with its object.
    const char* transfer;
};

const FunctionNetCheck DirectSupport{"INTERFD-DIR-SUPP-FN", "7380",
                                     "Transfers of Direct Support Costs - Interfund (7380) "};
const FunctionNetCheck Indirect{"INTERFD-INDIRECT-FN", "7350",
                                "Transfers of Indirect Costs - Interfund (7350) "};

// The data-set condition with the table alias before every column name.
QString AliasedKey(ReviewEngine& engine, const QString& alias)
{
    auto* db = dynamic_cast<shell::Wexodb*>(&engine.db());
    if (!db)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
    const ReviewState& s = engine.state();
    return db->KeyStringB(QString(), Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(s.TRCLEAID),
                          Equal(engine.app().CurrentPeriod), alias);
}

// One row per ledger row of the object, with its function's net over all
// funds; by function, then fund and account so that a group reads the same
// on every database.
QString FunctionNetStatement(const FunctionNetCheck& check, const QString& owner,
                             const QString& keyU2, const QString& keyU1)
{
    const QString object = QLatin1String(check.object);
    return QStringLiteral("SELECT  U1.FUNCTIONCODE, U1.FUNDCODE, U1.VALUEDATA, "
                          "(SELECT sum(U2.valueDATA) FROM ") +
           owner + QStringLiteral("usergl U2  WHERE ") + keyU2 +
           QStringLiteral(" AND  U2.objectCODE = '") + object +
           QStringLiteral("' AND U2.FUNCTIONCODE = u1.FUNCTIONCODE) AS TOTAL FROM ") + owner +
           QStringLiteral("usergl U1 WHERE ") + keyU1 + QStringLiteral(" AND U1.objectCODE = '") +
           object +
           QStringLiteral("' ORDER BY U1.FUNCTIONCODE ASC, U1.FUNDCODE ASC, U1.ACCOUNT ASC ");
}

void ReportException(ReviewEngine& engine, const QString& detail)
{
    ReviewState& s = engine.state();
    s.DetailLine = detail;
    TRCArgs args;
    args.DetailErrorMsg = detail;
    args.ErrorMessage = s.CheckMessage;
    args.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckException, args);
}

// The function whose rows are being listed and its net.
struct OpenGroup
{
    QString function;
    Currency net;
};

void CloseGroup(ReviewEngine& engine, std::optional<OpenGroup>& group)
{
    ReportException(engine, QStringLiteral("Net for ") + group->function + QStringLiteral(":") +
                                TAB + TAB + ReviewEngine::FormatAmount(group->net) + CRLF);
    group.reset();
}

void RunFunctionNetCheck(ReviewEngine& engine, const FunctionNetCheck& check)
{
    ReviewState& s = engine.state();
    const QString keyU2 = AliasedKey(engine, QStringLiteral("U2."));
    const QString keyU1 = AliasedKey(engine, QStringLiteral("U1."));
    const QString transfer = QLatin1String(check.transfer);
    BeginCheck(engine, {QLatin1String(check.TRCID),
                        transfer + QStringLiteral("must net to -0- by function."),
                        QStringLiteral("F"),
                        transfer + QStringLiteral("do not net to -0- by function."),
                        QString(),
                        QStringLiteral("FUNCTION") + TAB + QStringLiteral("FUND") + TAB +
                            QStringLiteral("   OBJECT ") + QLatin1String(check.object) +
                            QStringLiteral("__"),
                        {2000, 3440}});

    const auto rows =
        engine.OpenQuery(FunctionNetStatement(check, engine.app().DBOwner, keyU2, keyU1));
    int exceptions = 0;
    std::optional<OpenGroup> group;
    for (; !rows->Eof(); rows->MoveNext()) {
        // A function without amounts has no net and passes.
        const Currency net = AmountOf(rows->Value(QStringLiteral("TOTAL")));
        if (WithinTolerance(net))
            continue;
        ++exceptions;
        const QString function = rows->Value(QStringLiteral("FUNCTIONCODE")).toString();
        if (group && group->function != function)
            CloseGroup(engine, group);
        const QVariant amount = rows->Value(QStringLiteral("VALUEDATA"));
        ReportException(engine, function + TAB +
                                    rows->Value(QStringLiteral("FUNDCODE")).toString() + TAB +
                                    AmountText(amount));
        group = OpenGroup{function, net};
    }
    if (group)
        CloseGroup(engine, group);
    if (exceptions == 0) {
        s.CheckStatus = QStringLiteral("P");
        TRCArgs args;
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckPassed, args);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC_INTERFD_DIR_SUPP_FN(ReviewEngine& engine)
{
    RunFunctionNetCheck(engine, DirectSupport);
}

void TRC_INTERFD_INDIRECT_FN(ReviewEngine& engine)
{
    RunFunctionNetCheck(engine, Indirect);
}

} // namespace wexo::review
