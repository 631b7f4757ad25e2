/*
 * Sets the captions, enabled states and checked button of the four column options from the current
 * period. Budget periods only relabel the actual option by the actuals column code. Period A and
 * periods I1 to I3 also enable and check options, and any other period leaves every button
 * untouched.
 */
#include "PeriodColumnOptions.h"

#include "main/shell/AppState.h"

#include <QRadioButton>

namespace wexo::review {

void SetPeriodColumnOptions(const shell::AppState& app, const ColumnOptionButtons& buttons)
{
    const QString& period = app.CurrentPeriod;
    if (period == QLatin1String("BS1") || period == QLatin1String("BD1") ||
        period == QLatin1String("BD2")) {
        // An actuals code other than "BE" or "BA" leaves the actual caption as it was.
        if (app.CurrentActualsColCode == QLatin1String("BE"))
            buttons.actual->setText(QStringLiteral("Estimated Actuals"));
        else if (app.CurrentActualsColCode == QLatin1String("BA"))
            buttons.actual->setText(QStringLiteral("Unaudited Actuals"));
    } else if (period == QLatin1String("A")) {
        buttons.budget->setEnabled(true);
        buttons.actual->setChecked(true);
        buttons.actual->setText(QStringLiteral("Unaudited Actuals"));
    } else if (period == QLatin1String("I1") || period == QLatin1String("I2") ||
               period == QLatin1String("I3")) {
        buttons.budget->setEnabled(true);
        buttons.budget->setText(QStringLiteral("Original Budget"));
        buttons.actual->setText(QStringLiteral("Board Approved Operating Budget"));
        buttons.actualToDate->setEnabled(true);
        buttons.projectedTotals->setEnabled(true);
        buttons.projectedTotals->setChecked(true);
    }
}

} // namespace wexo::review
