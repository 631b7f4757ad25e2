#pragma once

class QRadioButton;

namespace wexo::shell {
class AppState;
}

namespace wexo::review {

// The data-set column options a review window offers, one per column kind.
struct ColumnOptionButtons
{
    QRadioButton* budget;
    QRadioButton* actual;
    QRadioButton* actualToDate;
    QRadioButton* projectedTotals;
};

// Captions, enabled states and the checked option of the column options for
// the current period: the review window and the explanations window offer
// the same choice of data set.
void SetPeriodColumnOptions(const shell::AppState& app, const ColumnOptionButtons& buttons);

} // namespace wexo::review
