/*
 * Reads the one flag column, FundGroupCol, that shades every column the pass visits.
 */
#include "WexoReport3.h"

namespace wexo::reports {

WexoReport3::WexoReport3(shell::AppState& state, WexodBU& db, QWidget* parent)
    : AccountRowReport(state, db, parent)
{
    setObjectName(QStringLiteral("WexoReport3"));
}

void WexoReport3::ReadShadingNames()
{
    m_fundGroupCol = NameNumber(QStringLiteral("FundGroupCol"));
}

} // namespace wexo::reports
