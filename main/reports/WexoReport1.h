#pragma once

#include "ReportWindow.h"

namespace wexo::reports {

// The plain report window: forms of container type "1" and the special
// education maintenance-of-effort report. It adds nothing to the shared
// report window.
class WexoReport1 : public ReportWindow
{
    Q_OBJECT

public:
    WexoReport1(shell::AppState& state, WexodBU& db, QWidget* parent = nullptr);
};

} // namespace wexo::reports
