#pragma once

#include "AccountRowReport.h"

namespace wexo::reports {

// The account-row window of forms that split restricted and unrestricted
// amounts: the pass visits the columns marked "REST" or "UNREST" in row 2,
// each shaded by its own flag column (RestCol, UnRestCol).
class WexoReport2 : public AccountRowReport
{
    Q_OBJECT

public:
    WexoReport2(shell::AppState& state, WexodBU& db, QWidget* parent = nullptr);

protected:
    bool ShadingNamesFirst() const override { return false; }
    void ReadShadingNames() override;
    bool VisitsColumn(const QString& marker) const override;
    int ShadingFlagCol(const QString& marker) const override;
    DesignationStyle Designations() const override { return {true, true, false}; }

private:
    int m_restCol = 0;
    int m_unRestCol = 0;
};

} // namespace wexo::reports
