/*
 * Maps a reporting period code to the data sets it covers, each a fiscal year with a column code,
 * in a fixed order; codes compare exactly, case included.
 */
#include "PeriodDataSets.h"

namespace wexo {

QList<PeriodDataSet> PeriodDataSets::of(const QString& period, const QString& budgetFY,
                                        const QString& actualsFY, const QString& interimFY)
{
    const auto is = [&period](const char* code) { return period == QLatin1String(code); };
    if (is("BS1") || is("BD1"))
        return {{budgetFY, QStringLiteral("BB")}, {actualsFY, QStringLiteral("BE")}};
    if (is("BD2")) {
        return {{budgetFY, QStringLiteral("BB")},
                {actualsFY, QStringLiteral("BE")},
                {actualsFY, QStringLiteral("BA")}};
    }
    if (is("A"))
        return {{budgetFY, QStringLiteral("BB")}, {actualsFY, QStringLiteral("BA")}};
    if (is("I1") || is("I2") || is("I3")) {
        return {{interimFY, QStringLiteral("IB")},
                {interimFY, QStringLiteral("IO")},
                {interimFY, QStringLiteral("IA")},
                {interimFY, QStringLiteral("IP")}};
    }
    // Any other code, the empty one included, gives an empty list.
    return {};
}

} // namespace wexo
