#pragma once

#include "AccountRowReport.h"

namespace wexo::reports {

// The account-row window whose pass visits every column from FirstCol to
// LastCol, shaded by one flag column (FundGroupCol; 0 shades nothing).
class WexoReport3 : public AccountRowReport
{
    Q_OBJECT

public:
    WexoReport3(shell::AppState& state, WexodBU& db, QWidget* parent = nullptr);

protected:
    bool ShadingNamesFirst() const override { return true; }
    void ReadShadingNames() override;
    bool VisitsColumn(const QString&) const override { return true; }
    int ShadingFlagCol(const QString&) const override { return m_fundGroupCol; }

private:
    int m_fundGroupCol = 0;
};

} // namespace wexo::reports
