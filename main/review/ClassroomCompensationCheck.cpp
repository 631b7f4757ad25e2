// The classroom compensation check of the current-expense form.
#include "ClassroomCompensationCheck.h"

#include "CheckNotMade.h"
#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "util/CodeTables.h"

#include <optional>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The minimum share of a district type; none for the types the rule does
// not cover.
std::optional<double> AllowablePercentage(const QString& districtType)
{
    if (districtType == QLatin1String("52"))
        return 0.6;
    if (districtType == QLatin1String("54") || districtType == QLatin1String("48"))
        return 0.55;
    if (districtType == QLatin1String("56"))
        return 0.5;
    return std::nullopt;
}

// The form's elements of the period: the budget's or the actuals' form; none
// in the interim periods.
struct FormElements
{
    const char* exempt;
    const char* percentage;
};

std::optional<FormElements> ElementsOfPeriod(const QString& period)
{
    if (period == QLatin1String("BD1") || period == QLatin1String("BD2") ||
        period == QLatin1String("BS1"))
        return FormElements{"CEB.EXEMPT", "CEB.PCT.EXPENDED"};
    if (period == QLatin1String("A"))
        return FormElements{"CEA.EXEMPT", "CEA.PCT.EXPENDED"};
    return std::nullopt;
}

// Informational for budgets, a warning for the actuals.
QString SeverityOfColumn(const QString& colCode)
{
    return colCode == QLatin1String("BA") ? QStringLiteral("W") : QStringLiteral("O");
}

} // namespace

void TRC_MinimumClassroomCompensation(ReviewEngine& engine)
{
    BeginCheck(engine,
               {QStringLiteral("CURRENT-CALC-EXP"),
                QStringLiteral("If the district is not exempt from E.C. section 41372, the Percent "
                               "of Current Costs of Education Expended for Classroom Compensation "
                               "must equal or exceed 60% for elementary, 55% for unified, and 50% "
                               "for high school districts under E.C. section 41372."),
                SeverityOfColumn(engine.state().TRCColCode),
                QStringLiteral("The Percent of Current Cost of Education Expended for Classroom "
                               "Compensation is less than the allowable percentage."),
                QString(),
                QString(),
                {7000}});
    const QString districtType = LEAColumn(engine, QStringLiteral("DISTRICTTYPE")).trimmed();
    const std::optional<FormElements> elements = ElementsOfPeriod(engine.app().CurrentPeriod);
    // Without the form of a period the rule does not apply; an exempt
    // district passes whatever its type.
    if (!elements ||
        UserElement(engine, QLatin1String(elements->exempt)).toUpper() == QLatin1String("X")) {
        ReportPass(engine);
        EndCheck(engine);
        return;
    }
    const std::optional<double> allowable = AllowablePercentage(districtType);
    if (!allowable)
        throw CheckNotMade(13, QStringLiteral("Type mismatch"), districtType,
                           QStringLiteral("LEA.DISTRICTTYPE"),
                           QStringLiteral("The district type \"") + districtType +
                               QStringLiteral("\" of the LEA has no allowable percentage: the "
                                              "check could not be made"));
    // The percentage is logged as the amount it reads as, so that every
    // exception shown keeps its row.
    const Currency percentage = UserAmount(engine, QLatin1String(elements->percentage));
    const double share = percentage.toDouble();
    if (share >= *allowable) {
        ReportPass(engine);
    } else {
        const char* typeName = CodeTables::FindDistrictType(districtType);
        TRCArgs values;
        values.Percentage = percentage.toString();
        ReportException(
            engine,
            QStringLiteral("Percent of Current Cost of Education") + CRLF +
                QStringLiteral("Expended for Classroom Compensation (Line 14 on CEA) ") + TAB +
                FormatPercent(share, false) + CRLF + CRLF +
                QStringLiteral("Allowable percentage for ") +
                (typeName ? QString::fromLatin1(typeName)
                          : QStringLiteral("Unknown District Type")) +
                TAB + FormatPercent(*allowable, false) + CRLF + CRLF +
                QStringLiteral("District is exempt from E.C. section 41372 as ") + CRLF +
                QStringLiteral("reported in Current Expense (Line 15).") + TAB +
                QStringLiteral("No"),
            values);
    }
    EndCheck(engine);
}

} // namespace wexo::review
