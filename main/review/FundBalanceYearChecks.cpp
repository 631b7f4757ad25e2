// The prior year's ending fund balance against the beginning fund balance
// under review, fund by fund.
#include "CheckSupport.h"
#include "ImportChecks.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"
#include "util/WexodBU.h"

#include <algorithm>
#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

struct YearCheck
{
    const char* TRCID;
    const char* severity;
    QString requirement;
    QString message;
    // Whether this is the fund-09 check (no pooled general fund).
    bool charterFund;
};

// A fund to report: its two balances as texts ("0" for a missing side) and
// the current year minus the prior year.
struct FundDifference
{
    QString fund;
    QString priorYear;
    QString currentYear;
    Currency difference;
};

QString YearTitle(const QString& fiscalYear, const QString& separator)
{
    return QStringLiteral("     ") + fiscalYear + separator + NextYearDigits(fiscalYear);
}

// The fund condition of the existence tests: the pooled list for "01", the
// fund itself (compared for equality) otherwise.
CriteriaValue FundCriterion(const QString& fund)
{
    if (fund == QLatin1String("01"))
        return CriteriaValue(QStringLiteral("FUNDCODE in ('01','03','06') "));
    return Equal(fund);
}

// The balances of one side by fund: the data-set condition with its values
// bound, then the fund conditions.
std::shared_ptr<db::Recordset> OpenBalances(ReviewEngine& engine, const YearCheck& check,
                                            const QString& table, const QString& object,
                                            const QString& valueName, const QVariantList& key)
{
    const QString select = QStringLiteral("SELECT FUNDCODE, SUM(VALUEDATA) AS ") + valueName +
                           QStringLiteral(" FROM ") + table + QStringLiteral(" ");
    const QString where = QStringLiteral("WHERE FISCALYEAR = ? AND ltrim(rtrim(COLCODE)) = ? AND "
                                         "OBJECTCODE = '") +
                          object + QStringLiteral("' AND leaid = ? AND ltrim(rtrim(period)) = ? ");
    QVariantList params = key;
    QString sql;
    if (check.charterFund) {
        sql =
            select + where + QStringLiteral("AND FUNDCODE IN ('09') GROUP BY FUNDCODE ORDER BY 1");
    } else {
        // The general fund's three funds are one fund "01"; a sum over no
        // row gives no "01" row.
        sql =
            select + where +
            QStringLiteral("AND FUNDCODE NOT IN ('01','03','06','09') GROUP BY FUNDCODE "
                           "UNION SELECT '01', TOTAL FROM (SELECT SUM(VALUEDATA) AS TOTAL FROM ") +
            table + QLatin1Char(' ') + where +
            QStringLiteral("AND FUNDCODE IN ('01','03','06')) pooled WHERE TOTAL IS NOT NULL "
                           "ORDER BY 1");
        params += key;
    }
    return engine.OpenQuery(sql, params);
}

void RunYearCheck(ReviewEngine& engine, const YearCheck& check)
{
    ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    WexodBU& db = engine.db();
    BeginCheck(engine,
               {QString::fromLatin1(check.TRCID),
                check.requirement,
                QString::fromLatin1(check.severity),
                check.message,
                TAB + YearTitle(s.PYFiscalYear, QStringLiteral(" / ")) + TAB +
                    YearTitle(s.TRCFiscalYear, QStringLiteral(" / ")),
                QStringLiteral("FUND") + TAB + QStringLiteral("      EFB       ") + TAB +
                    QStringLiteral("      BFB       ") + TAB + QStringLiteral("   DIFFERENCE___"),
                {1000, 3800, 6300}});

    const auto current = OpenBalances(
        engine, check, s.TRCTable, QStringLiteral("9791"), QStringLiteral("CYVALUE"),
        {ReviewEngine::YearValue(s.TRCFiscalYear), s.TRCColCode, s.TRCLEAID, app.CurrentPeriod});
    // A budget column's prior year is the actuals column of its own period,
    // which the run driver names by leaving the period empty: read there, as
    // the data layer reads an empty period. The state ledger is asked whether
    // it knows a fund only when it holds the prior year; otherwise the
    // prior-year column of the ledger is, or every budget's carried beginning
    // balance would be compared with zero.
    const QString priorPeriod = s.PYPeriod.isEmpty() ? app.CurrentPeriod : s.PYPeriod;
    const bool stateLedger = PriorYearInStateLedger(engine);
    const auto prior = OpenBalances(
        engine, check, s.PYTable, QStringLiteral("979Z"), QStringLiteral("PYVALUE"),
        {ReviewEngine::YearValue(s.PYFiscalYear), s.PYColCode, s.TRCLEAID, priorPeriod});

    std::vector<FundDifference> funds;
    const auto note = [&funds](const QString& fund, const QString& py, const QString& cy,
                               Currency difference) {
        if (!WithinTolerance(difference))
            funds.push_back({fund, py, cy, difference});
    };
    const QString zero = QStringLiteral("0");

    // Funds of the current year: against the prior year's ending balance
    // when the state ledger knows the fund, else against zero.
    for (; !current->Eof() && !app.CurrentNoActuals; current->MoveNext()) {
        const QString fund = current->Value(0).toString();
        const Currency cy = AmountOf(current->Value(1));
        const QString cyText = cy.toString();
        const QString known =
            stateLedger
                ? db.GetStateGL(Equal(s.PYFiscalYear), Equal(s.PYColCode), Equal(s.TRCLEAID),
                                Equal(priorPeriod), {}, FundCriterion(fund))
                : db.GetUserGL(Equal(s.PYFiscalYear), Equal(s.PYColCode), Equal(s.TRCLEAID),
                               Equal(priorPeriod), {}, FundCriterion(fund));
        if (known.isEmpty()) {
            note(fund, zero, cyText, cy);
            continue;
        }
        for (prior->MoveFirst(); !prior->Eof(); prior->MoveNext()) {
            if (prior->Value(0).toString() != fund)
                continue;
            const Currency py = AmountOf(prior->Value(1));
            note(fund, py.toString(), cyText, cy - py);
        }
    }

    // Funds of the prior year without a beginning balance under review.
    if (prior->RecordCount() > 0)
        prior->MoveFirst();
    for (; !prior->Eof(); prior->MoveNext()) {
        const QString fund = prior->Value(0).toString();
        const QString beginning =
            db.GetUserGL(Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(s.TRCLEAID),
                         Equal(app.CurrentPeriod), {}, FundCriterion(fund), {}, {}, {}, {},
                         Equal(QStringLiteral("9791")));
        if (!beginning.isEmpty())
            continue;
        const Currency py = AmountOf(prior->Value(1));
        note(fund, py.toString(), zero, -py);
    }

    if (funds.empty())
        ReportPass(engine);
    std::stable_sort(
        funds.begin(), funds.end(),
        [](const FundDifference& a, const FundDifference& b) { return a.fund < b.fund; });
    for (const FundDifference& f : funds) {
        s.DetailLine = f.fund + TAB + ReviewEngine::FormatAmount(AmountOf(f.priorYear)) + TAB +
                       ReviewEngine::FormatAmount(AmountOf(f.currentYear)) + TAB +
                       ReviewEngine::FormatAmount(f.difference);
        TRCArgs args;
        args.DetailErrorMsg = s.DetailLine;
        args.Parm1 = f.fund;
        args.Parm1Description = QStringLiteral("FUND");
        args.ErrorMessage = s.CheckMessage;
        args.Value1 = f.currentYear;
        args.Value2 = f.priorYear;
        args.Difference = f.difference.toString();
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC1D_PYEndingFund_CYBeginningFund_OB9791(ReviewEngine& engine)
{
    RunYearCheck(engine,
                 {"PY-EFB=CY-BFB", "F",
                  QStringLiteral("Prior year ending fund balance must equal current year "
                                 "beginning fund balance(9791)."),
                  QStringLiteral("Prior year ending fund balance does not equal current year "
                                 "beginning fund balance for the following funds."),
                  false});
}

void TRC_CH_PYEFB_CYBFB(ReviewEngine& engine)
{
    RunYearCheck(
        engine,
        {"CH-PY-EFB=CY-BFB", "O",
         QStringLiteral("Prior year ending fund balance must equal current year beginning fund "
                        "balance for the Charter Schools Special Revenue Fund (Fund 09)."),
         QStringLiteral(
             "Prior year ending fund balance does not equal current year beginning fund balance "
             "for the Charter Schools Special Revenue Fund (Fund 09). Those LEAs including "
             "Charter Schools Special Revenue Fund data in their Wexo data should view this as a "
             "Fatal check and correct the beginning fund balance to equal the prior year ending "
             "fund balance. For those LEAs whose Charter Schools report separately, this is an "
             "Informational check (an explanation is not required but may be included)."),
         true});
}

} // namespace wexo::review
