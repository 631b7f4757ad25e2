/*
 * Constructs the plain report window; it only sets its object name.
 */
#include "WexoReport1.h"

namespace wexo::reports {

WexoReport1::WexoReport1(shell::AppState& state, WexodBU& db, QWidget* parent)
    : ReportWindow(state, db, parent)
{
    setObjectName(QStringLiteral("WexoReport1"));
}

} // namespace wexo::reports
