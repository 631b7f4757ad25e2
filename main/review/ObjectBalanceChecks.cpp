// The prior year's ending balances of the capital-asset and long-term-debt
// account groups against the beginning balances of their forms, by object.
#include "CheckSupport.h"
#include "ImportChecks.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "util/WexodBU.h"

#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// An object and the form's two elements ("GOV" and "BTYPE") of its
// beginning balance.
struct ObjectElements
{
    // The object code serves twice: it filters the prior-year ledger sum, and it labels the report
    // row.
    const char* object;
    const char* governmental;
    const char* businessType;
};

// Everything that differs between the two balance checks, so both run through RunObjectCheck. It
// holds the texts, the fund whose prior-year ledger is summed, and the objects with their form
// elements.
struct ObjectCheck
{
    const char* TRCID;
    const char* fund;
    QString requirement;
    QString message;
    // Joins the prior fiscal year to its NextYearDigits in the first heading; the capital-asset
    // check uses " / " and the debt check "/", while the current year always uses " / ".
    const char* priorYearSeparator;
    // Column title of the prior-year amounts in the second heading, before "Beginning Balance" and
    // "DIFFERENCE".
    const char* endingTitle;
    // The order here is the order of the report rows, and the two amount vectors built from it
    // share its indexes.
    std::vector<ObjectElements> objects;
};

// Fund 96's prior-year ledger against the ASSET form's beginning balances, for eight objects.
const ObjectCheck CapitalAssets{
    "PY-ECA=CY-BCA",
    "96",
    QStringLiteral("Prior year ending capital assets balances must equal current year beginning "
                   "capital assets balances by individual object."),
    QStringLiteral("Prior year ending capital assets balances do not agree with current year "
                   "beginning capital assets balances. It may be neccesary to save the ASSET form "
                   "to retrieve the correct current year beginning capital assets balances."),
    " / ",
    " Ending Balance_",
    {
        {"9410", "ASSET.GOV.LAND.9410.BEG.BAL", "ASSET.BTYPE.LAND.9410.BEG.BAL"},
        {"9420", "ASSET.GOV.IMPROVE.9420.BEG.BAL", "ASSET.BTYPE.IMPROVE.9420.BEG.BAL"},
        {"9425", "ASSET.GOV.DEPR.IMPROVE.9425.BEG.BAL", "ASSET.BTYPE.DEPR.IMPROVE.9425.BEG.BAL"},
        {"9430", "ASSET.GOV.BLDGS.9430.BEG.BAL", "ASSET.BTYPE.BLDGS.9430.BEG.BAL"},
        {"9435", "ASSET.GOV.DEPR.BLDGS.9435.BEG.BAL", "ASSET.BTYPE.DEPR.BLDGS.9435.BEG.BAL"},
        {"9440", "ASSET.GOV.EQUIP.9440.BEG.BAL", "ASSET.BTYPE.EQUIP.9440.BEG.BAL"},
        {"9445", "ASSET.GOV.DEPR.EQUIP.9445.BEG.BAL", "ASSET.BTYPE.DEPR.EQUIP.9445.BEG.BAL"},
        {"9450", "ASSET.GOV.WIP.9450.BEG.BAL", "ASSET.BTYPE.WIP.9450.BEG.BAL"},
    },
};

// Fund 97's prior-year ledger against the DEBT form's beginning balances, for eight objects.
const ObjectCheck LongTermDebt{
    "PY-ELTD=CY-BLTD",
    "97",
    QStringLiteral("Prior year ending long-term debt balances must equal current year beginning "
                   "long-term debt balances by individual object."),
    QStringLiteral("Prior year ending long-term debt balances do not agree with current year "
                   "beginning long-term debt balances.  It may be neccesary to save the DEBT form "
                   "to retrieve the correct current year beginning long-term debt balances."),
    "/",
    " Ending Balance__",
    {
        {"9661", "DEBT.GOV.GO.BONDS.9661.BEG.BAL", "DEBT.BTYPE.GO.BONDS.9661.BEG.BAL"},
        {"9662", "DEBT.GOV.ST.LOANS.9662.BEG.BAL", "DEBT.BTYPE.ST.LOANS.9662.BEG.BAL"},
        {"9664", "DEBT.GOV.OPEB.9664.BEG.BAL", "DEBT.BTYPE.OPEB.9664.BEG.BAL"},
        {"9665", "DEBT.GOV.COMP.ABS.9665.BEG.BAL", "DEBT.BTYPE.COMP.ABS.9665.BEG.BAL"},
        {"9666", "DEBT.GOV.COPS.9666.BEG.BAL", "DEBT.BTYPE.COPS.9666.BEG.BAL"},
        {"9667", "DEBT.GOV.CAP.LEASES.9667.BEG.BAL", "DEBT.BTYPE.CAP.LEASES.9667.BEG.BAL"},
        {"9668", "DEBT.GOV.REV.BONDS.9668.BEG.BAL", "DEBT.BTYPE.REV.BONDS.9668.BEG.BAL"},
        {"9669", "DEBT.GOV.OTH.DEBT.9669.BEG.BAL", "DEBT.BTYPE.OTH.DEBT.9669.BEG.BAL"},
    },
};

// Starts the check with two headings, then collects one prior-year amount and one beginning amount
// per object. It reports each pair, passes only when nothing was reported, and always ends the
// check.
void RunObjectCheck(ReviewEngine& engine, const ObjectCheck& check)
{
    ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    WexodBU& db = engine.db();
    // The tab stops 1000, 3800 and 6300 line up the four columns of the second heading. The first
    // heading names the prior and current fiscal years, each followed by NextYearDigits of itself.
    BeginCheck(engine,
               {QString::fromLatin1(check.TRCID),
                check.requirement,
                QStringLiteral("F"),
                check.message,
                TAB + QStringLiteral("     ") + s.PYFiscalYear +
                    QLatin1String(check.priorYearSeparator) + NextYearDigits(s.PYFiscalYear) + TAB +
                    QStringLiteral("     ") + s.TRCFiscalYear + QStringLiteral(" / ") +
                    NextYearDigits(s.TRCFiscalYear),
                QStringLiteral("OBJECT") + TAB + QLatin1String(check.endingTitle) + TAB +
                    QStringLiteral("Beginning Balance") + TAB + QStringLiteral("   DIFFERENCE___"),
                {1000, 3800, 6300}});

    // Every amount is read before the first comparison.
    const bool stateLedger = PriorYearInStateLedger(engine);
    const QString fund = QString::fromLatin1(check.fund);
    // priorYear and currentYear run parallel to check.objects, and entry i of each belongs to
    // object i.
    std::vector<Currency> priorYear;
    std::vector<Currency> currentYear;
    for (const ObjectElements& o : check.objects) {
        const QString object = QString::fromLatin1(o.object);
        // PriorYearInStateLedger picks the state or the user ledger for the whole check. Both
        // calls take the same criteria: prior-year fiscal year, column code, LEA and period, plus
        // the check's fund and the object, with the other criteria empty.
        const QString sum = stateLedger
                                ? db.GetStateGLSummary(Equal(s.PYFiscalYear), Equal(s.PYColCode),
                                                       Equal(s.TRCLEAID), Equal(s.PYPeriod), {},
                                                       Equal(fund), {}, {}, {}, {}, Equal(object))
                                : db.GetUserGLSummary(Equal(s.PYFiscalYear), Equal(s.PYColCode),
                                                      Equal(s.TRCLEAID), Equal(s.PYPeriod), {},
                                                      Equal(fund), {}, {}, {}, {}, Equal(object));
        priorYear.push_back(AmountOf(sum));
    }
    for (const ObjectElements& o : check.objects) {
        // The beginning balance of an object is the GOV element plus the BTYPE element, each read
        // from the user's data.
        Currency beginning;
        for (const char* element : {o.governmental, o.businessType}) {
            beginning += UserAmount(engine, QString::fromLatin1(element));
        }
        currentYear.push_back(beginning);
    }

    // Each object gets one ReportObjectDifference call in table order, with the amounts that share
    // its index.
    for (size_t i = 0; i < check.objects.size(); ++i)
        engine.ReportObjectDifference(priorYear[i], currentYear[i],
                                      QString::fromLatin1(check.objects[i].object));
    // A pass is reported only when DetailLine is still empty after the object rows and
    // CurrentNoActuals is false; otherwise the check ends with no pass line.
    if (s.DetailLine.isEmpty() && !app.CurrentNoActuals) {
        ReportPass(engine);
    }
    // EndCheck is sent on every path that reaches here, whether the check passed or not.
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

// Runs the capital-asset table: fund 96 against the ASSET form.
void TRC1G_PYEndingFixedAssets_CYBeginFixedAssets_By_Object(ReviewEngine& engine)
{
    RunObjectCheck(engine, CapitalAssets);
}

void TRC1I_PYEndingLongTermDebt_CYBeginLongTermDebt_By_Object(ReviewEngine& engine)
{
    // Runs the long-term-debt table: fund 97 against the DEBT form.
    RunObjectCheck(engine, LongTermDebt);
}

} // namespace wexo::review
