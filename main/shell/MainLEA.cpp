/*
 * Loads the current LEA's name, type, district type and county, plus the county's name, into the
 * shared state through the database object, then copies all of them into WexoVars.
 */
#include "MainLEA.h"

#include "AppState.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

namespace wexo::shell {

namespace {

QString fieldText(const db::Recordset& row, const QString& name)
{
    return db::ValueText(row.Value(name));
}

} // namespace

void MainLEA::LEAInitialize(AppState& state, WexoVars& vars, WexodBU& db)
{
    state.CurrentLEAName = db.GetLEA(Equal(state.CurrentLEA), QStringLiteral("Name"));
    // An empty name is taken to mean there is no LEA row, and the fields that would come from that
    // row are cleared.
    if (state.CurrentLEAName.isEmpty()) {
        state.CurrentLEAType.clear();
        state.CurrentCounty.clear();
        state.CurrentDistrictType.clear();
    } else {
        // The remaining fields come from the recordset GetLEA left behind, and are read before the
        // county lookup.
        const db::Recordset& row = *db.DBRecordset();
        state.CurrentLEAType = fieldText(row, QStringLiteral("LEAType"));
        state.CurrentDistrictType = fieldText(row, QStringLiteral("DistrictType"));
        state.CurrentCounty = fieldText(row, QStringLiteral("CCode"));
        state.CurrentCountyName =
            db.GetCounty(Equal(state.CurrentCounty), QStringLiteral("CntyName"));
    }
    // The name goes along too: a library that shows the LEA must not show
    // the one chosen before.
    vars.setCurrentLEAName(state.CurrentLEAName);
    vars.setCurrentLEAType(state.CurrentLEAType);
    vars.setCurrentCounty(state.CurrentCounty);
    vars.setCurrentDistrictType(state.CurrentDistrictType);
    vars.setCurrentCountyName(state.CurrentCountyName);
}

} // namespace wexo::shell
