#pragma once

#include <QList>
#include <QString>

namespace wexo {

// One data set of a period: its fiscal year and column code.
struct PeriodDataSet
{
    QString fiscalYear;
    QString colCode;

    friend bool operator==(const PeriodDataSet&, const PeriodDataSet&) = default;
};

// The data sets that belong to a reporting period, in their fixed order:
// budget periods pair the budget year with BB and the actuals year with BE
// (and BA for the September budget), the unaudited actuals the budget year
// with BB and the actuals year with BA, the interims the interim year with
// IB, IO, IA and IP. Period codes compare exactly; any other period has none.
class PeriodDataSets
{
public:
    static QList<PeriodDataSet> of(const QString& period, const QString& budgetFY,
                                   const QString& actualsFY, const QString& interimFY);
};

} // namespace wexo
