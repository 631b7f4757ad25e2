// The program cost report and its allocation factors against the general
// fund ledger.
#include "ProgramCostChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "util/WexodBU.h"

#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The ledger sum of the data set under review over the criteria given: fixed
// conditions of this file, each read by the criteria grammar.
Currency GeneralFundSum(ReviewEngine& engine, const QString& fund, const QString& goal,
                        const QString& function, const QString& object)
{
    const ReviewState& s = engine.state();
    return AmountOf(engine.db().GetUserGLSummary(
        Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(s.TRCLEAID),
        Equal(engine.app().CurrentPeriod), {}, fund, {}, {}, goal, function, object));
}

// A form amount: empty is 0, any other text must be a number.
Currency FormAmount(ReviewEngine& engine, const char* element)
{
    return UserAmount(engine, QString::fromLatin1(element));
}

// A group of support functions with its allocation factor.
struct FunctionGroup
{
    const char* function;
    const char* factor;
};

// The kinds of allocation factor, each over its groups, in the order the
// exception lists them.
struct FactorKind
{
    const char* missingLine;
    std::vector<FunctionGroup> groups;
};

const FactorKind Kinds[] = {
    {"Form PCRAF, Teacher Full-Time Equivalents allocation factor(s) not entered",
     {{"FunctionCODE between '2100' and '2200'", "PCRAF.AF.TOTAL.ALLOC.FN2100.FCT"},
      {"FunctionCODE between '2420' and '2495'", "PCRAF.AF.TOTAL.ALLOC.FN2420.FCT"},
      {"2700", "PCRAF.AF.TOTAL.ALLOC.FN2700.FCT"},
      {"((FunctionCODE between '3100' and '3199') or (FunctionCODE = '3900'))",
       "PCRAF.AF.TOTAL.ALLOC.FN3100.FCT"}}},
    {"Form PCRAF, Classroom Units allocation factor(s) not entered",
     {{"FunctionCODE between '8100' and '8400'", "PCRAF.AF.TOTAL.ALLOC.FN8100.FCT"},
      {"8700", "PCRAF.AF.TOTAL.ALLOC.FN8700.FCT"}}},
    {"Form PCRAF, Pupils Transported allocation factor(s) not entered",
     {{"3600", "PCRAF.AF.TOTAL.ALLOC.FN3600.FCT"}}},
    {"Form PCRAF, Work Stations allocation factor(s) not entered",
     {{"7700", "PCRAF.AF.TOTAL.ALLOC.FN7700.FCT"}}},
};

// The data-processing costs that group 7700 carries apart from its factor.
const char* const DataProcessingGroup = "7700";
const char* const UndistributedDataProcessing = "PCRAF.UNDISTRIBUTED.DP";

} // namespace

void TRC_PCR_GF_EXPENDITURES(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("PCR-GF-EXPENDITURES"),
                        QStringLiteral("Total general fund expenditures in Form PCR should agree "
                                       "with total general fund expenditures in Fund 01 (Objects "
                                       "1000-7999)."),
                        QStringLiteral("F"),
                        QStringLiteral("Total general fund expenditures in Form PCR do not agree "
                                       "with total general fund expenditures in Fund 01. (If "
                                       "completing Form PCRAF and saving Form PCR does not bring "
                                       "the PCR into balance, see the WEXO Software Instruction "
                                       "Manual for further information.)"),
                        {},
                        {},
                        {6000}});
    const Currency form = FormAmount(engine, "PCR.TOTAL.PRG.TOTAL.GF");
    const Currency ledger = GeneralFundSum(
        engine, QStringLiteral("FUNDCODE IN ('01','03','06')"), {}, {},
        QStringLiteral("OBJECTCODE BETWEEN '1000' and '7999' AND ObjectCODE <> '731A' "));
    const Currency difference = form - ledger;
    if (WithinHundred(difference)) {
        ReportPass(engine);
    } else {
        const QString block =
            QStringLiteral("Total General Fund Expenditures in Form PCR, column 6 ") + TAB +
            ReviewEngine::FormatAmount(form) + CRLF +
            QStringLiteral("General Fund Expenditures (Fund 01, Objects 1000-7999)") + TAB +
            ReviewEngine::FormatAmount(ledger) + CRLF + QStringLiteral("           Difference") +
            TAB + TAB + TAB + ReviewEngine::FormatAmount(difference) + CRLF + CRLF;
        TRCArgs values;
        values.Value1 = form.toString();
        values.Value2 = ledger.toString();
        values.Difference = difference.toString();
        ReportException(engine, block, values);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

void TRC_PCRAF_UNDISTRIBUTED(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("PCRAF-UNDISTRIBUTED"),
                        QStringLiteral("Allocation factors must be entered in Form PCRAF for "
                                       "support functions with costs in undistributed goals "
                                       "(0000 and 9000). "),
                        QStringLiteral("W"),
                        QStringLiteral("Allocation factors have not been entered in Form PCRAF "
                                       "for support functions with costs in undistributed goals "
                                       "(0000 and 9000). "),
                        {},
                        {},
                        {}});
    // Every group and factor is read (a factor that is no number ends the
    // check wherever it stands); each kind is named once, however many of
    // its groups lack it.
    QString missing;
    for (const FactorKind& kind : Kinds) {
        bool lacking = false;
        for (const FunctionGroup& group : kind.groups) {
            Currency costs = GeneralFundSum(
                engine, QStringLiteral("FundCODE in ('01','03','06')"),
                QStringLiteral("GoalCODE in ('0000','9000')"), QString::fromLatin1(group.function),
                QStringLiteral("ObjectCODE between '1000' and '7999' and ObjectCODE <> '731A' and "
                               "ObjectCODE <> '731C'"));
            if (qstrcmp(group.function, DataProcessingGroup) == 0)
                costs -= FormAmount(engine, UndistributedDataProcessing);
            const Currency factor = FormAmount(engine, group.factor);
            lacking = lacking || (costs != Currency() && factor == Currency());
        }
        if (lacking)
            missing += QLatin1String(kind.missingLine) + CRLF;
    }
    if (missing.isEmpty()) {
        ReportPass(engine);
    } else {
        ReportException(engine, missing);
    }
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace wexo::review
