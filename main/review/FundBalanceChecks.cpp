// The fund balance equations: for every fund and resource of the ledger
// under review, sums of object ranges that must come out at zero within the
// tolerance of 10.00.
#include "CheckSupport.h"
#include "ImportChecks.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

#include <functional>
#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The sums of one group, in the order of the check's terms.
using Terms = std::vector<Currency>;

// Describes one equation check: its texts, the rows it reads, how its term sums combine into a
// total, and how an exception is laid out. RunBalanceEquation runs each of the four equations
// below.
struct BalanceEquation
{
    const char* TRCID;
    const char* requirement;
    const char* message;
    QList<int> tabStops;
    // The funds of the check, after the data-set condition.
    const char* fundCondition;
    // Whether funds 01, 03 and 06 form one group per resource under "01".
    bool pooledGeneralFund;
    // The objects of each term.
    std::vector<const char*> objectConditions;
    // Combines the term sums, indexed as in objectConditions, into the amount that must be zero.
    std::function<Currency(const Terms&)> total;
    // The lines after the fund and resource line.
    std::function<QString(const Terms&, Currency total)> detail;
    // Whether an exception carries the total as its first value.
    bool totalAsValue;
    // Whether every group in balance reports a pass (and a data set without
    // groups one), rather than one pass for a check without exceptions.
    bool passPerGroup;
};

// Detail lines for the two-term equations: t[0] is shown as assets, t[1] as liabilities.
QString AssetsLines(const Terms& t, Currency total)
{
    return QStringLiteral("            Assets") + TAB + ReviewEngine::FormatAmount(t[0]) + CRLF +
           QStringLiteral("minus: Liabilities") + TAB + ReviewEngine::FormatAmount(t[1]) + CRLF +
           QStringLiteral("       equals Zero") + TAB + ReviewEngine::FormatAmount(total) + CRLF;
}

Currency AssetsMinusLiabilities(const Terms& t)
{
    return t[0] - t[1];
}

// The total is beginning balance + revenues - expenditures - assets + liabilities. For example,
// 100 + 900 - 700 - 500 + 200 = 0.
const BalanceEquation ByFundResource{
    "BALANCE-FDxRS",
    "Adjusted Beginning Fund Balance plus Revenues minus Expenditures and Assets plus "
    "Liabilities, must total Zero by Fund and Resource except for Agency Funds 76 and 95.",
    "The following calculation does not total Zero by Fund and Resource.",
    {1000, 6440, 7880},
    "FUNDCODE NOT IN ('96','97','76','95')",
    true,
    {"OBJECTCODE IN ('9791','9793','9795')", "OBJECTCODE BETWEEN '8000' AND '8999'",
     "OBJECTCODE BETWEEN '1000' AND '7999'", "OBJECTCODE BETWEEN '9100' AND '9499'",
     "OBJECTCODE BETWEEN '9500' AND '9699'"},
    [](const Terms& t) { return t[0] + t[1] - t[2] - t[3] + t[4]; },
    [](const Terms& t, Currency total) {
        const auto amount = [](Currency value) { return ReviewEngine::FormatAmount(value); };
        return TAB + QStringLiteral("Adj. Beginning Fund Balance (9791,9793,9795)") + TAB +
               amount(t[0]) + CRLF + QStringLiteral("plus:") + TAB +
               QStringLiteral("Revenues (8000-8999)") + TAB + amount(t[1]) + CRLF +
               QStringLiteral("minus:") + TAB + QStringLiteral("Expenditures (1000-7999)") + TAB +
               amount(t[2]) + CRLF + QStringLiteral("minus:") + TAB +
               QStringLiteral("Assets  (9100-9499)") + TAB + amount(t[3]) + CRLF +
               QStringLiteral("plus:") + TAB + QStringLiteral("Liabilities (9500-9699)") + TAB +
               amount(t[4]) + CRLF + QStringLiteral("equals: ") + TAB + QStringLiteral("Zero") +
               TAB + amount(total) + CRLF;
    },
    true,
    false,
};

// Agency funds 76 and 95 are grouped per fund and resource without pooling. Only a check with no
// exceptions reports a pass.
const BalanceEquation Agency{
    "BALANCE-FDxRS-AGENCY",
    "Assets minus Liabilities must total zero by fund and resource for Agency Funds 76 and 95.",
    "The following calculation does not total zero for the following fund and resource.",
    {1440, 3200, 6400},
    "FUNDCODE IN ('76','95')",
    false,
    {"OBJECTCODE BETWEEN '9100' AND '9499'", "OBJECTCODE BETWEEN '9500' AND '9699'"},
    AssetsMinusLiabilities,
    AssetsLines,
    false,
    false,
};

// The total is t[0] - t[2] - t[1]. For example, 1,000.00 - 800.00 - 200.00 = 0. The detail shows
// t[0] - t[1] as the fixed-assets line.
const BalanceEquation FixedAssetsGroup{
    "BALANCE-FDxRS-GRP96",
    "Fixed Assets minus Investments in General Fixed Assets must total zero by resource for "
    "General Fixed Assets Account Group 96.",
    "The following calculation does not total zero for the following resource for General "
    "Fixed Assets Account Group 96.",
    {1440, 3500},
    "FUNDCODE = '96'",
    false,
    {"OBJECTCODE IN ('9410','9420','9430','9440','9450')", "OBJECTCODE IN ('9425','9435','9445')",
     "OBJECTCODE = '9990'"},
    [](const Terms& t) { return t[0] - t[2] - t[1]; },
    [](const Terms& t, Currency total) {
        return QStringLiteral("                Fixed Assets(9400-9499) ") + TAB + TAB +
               ReviewEngine::FormatAmount(t[0] - t[1]) + CRLF +
               QStringLiteral("minus Invest. In Gn. Fixed Assets(9990) ") + TAB + TAB +
               ReviewEngine::FormatAmount(t[2]) + CRLF +
               QStringLiteral("                            Equals Zero ") + TAB + TAB +
               ReviewEngine::FormatAmount(total);
    },
    false,
    false,
};

// The only equation that reports a pass for each balanced group, and also one pass when fund 97
// has no rows.
const BalanceEquation LongTermDebtGroup{
    "BALANCE-FDxRS-GRP97",
    "Other Debits minus Long Term Liabilities must total zero by resource for General "
    "Long-Term Debt Account Group 97.",
    "The following calculation does not total zero by resource for General Long-Term Debt "
    "Account Group 97.",
    {1440, 3200, 6400},
    "FUNDCODE = '97'",
    false,
    {"OBJECTCODE BETWEEN '9980' AND '9989'", "OBJECTCODE BETWEEN '9660' AND '9669'"},
    AssetsMinusLiabilities,
    AssetsLines,
    false,
    true,
};

// The groups of the check with the sums of their terms, in one pass over
// the data set: per fund (the pooled general fund as "01") and resource.
QString GroupStatement(const BalanceEquation& check, const QString& owner, const QString& key)
{
    // Pooling folds funds 01, 03 and 06 into the group "01", so their balances must net to zero
    // together.
    const QString fund = check.pooledGeneralFund
                             ? QStringLiteral("CASE WHEN FUNDCODE IN ('01','03','06') THEN '01' "
                                              "ELSE FUNDCODE END")
                             : QStringLiteral("FUNDCODE");
    QString sql = QStringLiteral("SELECT ") + fund + QStringLiteral(", RESOURCECODE");
    for (const char* objects : check.objectConditions)
        sql += QStringLiteral(", SUM(CASE WHEN ") + QLatin1String(objects) +
               QStringLiteral(" THEN VALUEDATA ELSE 0 END)");
    return sql + QStringLiteral(" FROM ") + owner + QStringLiteral("USERGL WHERE ") + key +
           QStringLiteral(" AND ") + QLatin1String(check.fundCondition) +
           QStringLiteral(" GROUP BY 1, 2 ORDER BY 1, 2");
}

void RunBalanceEquation(ReviewEngine& engine, const BalanceEquation& check)
{
    ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    BeginCheck(engine, {QString::fromLatin1(check.TRCID), QString::fromLatin1(check.requirement),
                        QStringLiteral("F"), QString::fromLatin1(check.message), QString(),
                        QStringLiteral("FUND") + TAB + QStringLiteral("RESOURCE"), check.tabStops});

    // One query returns every group; the sums are read by position after fund and resource.
    const auto groups = engine.OpenQuery(GroupStatement(check, app.DBOwner, s.TRCKeyString));
    // With passPerGroup, an empty result still reports one pass, because no group exists to report
    // it.
    if (check.passPerGroup && groups->RecordCount() == 0)
        ReportPass(engine);
    int exceptions = 0;
    for (; !groups->Eof(); groups->MoveNext()) {
        const QString fund = groups->Value(0).toString();
        const QString resource = groups->Value(1).toString();
        Terms terms;
        // Term i is column 2 + i, matching the order in which GroupStatement added the sums.
        for (int term = 0; term < int(check.objectConditions.size()); ++term)
            terms.push_back(AmountOf(groups->Value(2 + term)));
        const Currency total = check.total(terms);
        // A balanced group reports a pass only for passPerGroup checks; the others stay silent
        // until the end.
        if (WithinTolerance(total)) {
            if (check.passPerGroup)
                ReportPass(engine);
            continue;
        }
        TRCArgs args;
        // Each exception's detail is the fund and resource line followed by the equation's own
        // lines.
        args.DetailErrorMsg = fund + TAB + resource + CRLF + check.detail(terms, total);
        args.Parm1 = fund;
        args.Parm2 = resource;
        args.Parm1Description = QStringLiteral("FUND");
        args.Parm2Description = QStringLiteral("RESOURCE");
        args.ErrorMessage = s.CheckMessage;
        if (check.totalAsValue)
            args.Value1 = total.toString();
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckException, args);
        ++exceptions;
    }
    // Checks without passPerGroup report a single pass, and only when no group was out of balance.
    if (!check.passPerGroup && exceptions == 0)
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC1C_Calculation_By_Fund_Resource(ReviewEngine& engine)
{
    RunBalanceEquation(engine, ByFundResource);
}

void TRC1E_Assets_minus_Liabilities(ReviewEngine& engine)
{
    RunBalanceEquation(engine, Agency);
}

void TRC1F_FixedAssets_minus_Investment_AcctGrp9(ReviewEngine& engine)
{
    RunBalanceEquation(engine, FixedAssetsGroup);
}

void TRC1H_OtherDebits_minus_LongTermLiabilities(ReviewEngine& engine)
{
    RunBalanceEquation(engine, LongTermDebtGroup);
}

} // namespace wexo::review
