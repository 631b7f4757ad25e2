/*
 * Implements the official review by passing each LEA, together with the optional progress window,
 * to a review engine that this object owns.
 */
#include "ReviewOfficialCheck.h"

namespace wexo::exporting {

ReviewOfficialCheck::ReviewOfficialCheck(const shell::AppState& app, WexodBU& db,
                                         WexoUtilities& utils, shell::Progress* progress)
    : m_engine(app, db, utils), m_progress(progress)
{}

bool ReviewOfficialCheck::Official(const QString& leaid)
{
    return m_engine.Official(leaid, m_progress);
}

} // namespace wexo::exporting
