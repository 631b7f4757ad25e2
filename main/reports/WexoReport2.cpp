/*
 * Reads the two shading flag columns and, for each row-2 marker, decides whether the pass visits
 * that column and which flag column shades it.
 */
#include "WexoReport2.h"

namespace wexo::reports {

WexoReport2::WexoReport2(shell::AppState& state, WexodBU& db, QWidget* parent)
    : AccountRowReport(state, db, parent)
{
    setObjectName(QStringLiteral("WexoReport2"));
}

void WexoReport2::ReadShadingNames()
{
    m_restCol = NameNumber(QStringLiteral("RestCol"));
    m_unRestCol = NameNumber(QStringLiteral("UnRestCol"));
}

bool WexoReport2::VisitsColumn(const QString& marker) const
{
    return marker == u"REST" || marker == u"UNREST";
}

int WexoReport2::ShadingFlagCol(const QString& marker) const
{
    // Any marker other than "UNREST", "REST" included, is shaded by RestCol.
    return marker == u"UNREST" ? m_unRestCol : m_restCol;
}

} // namespace wexo::reports
