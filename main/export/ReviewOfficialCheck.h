#pragma once

#include "OfficialReview.h"
#include "main/review/ReviewEngine.h"

namespace wexo::exporting {

// The official review through a review engine of its own, so that no review
// window's run or report changes; the program's progress window, when given,
// shows it.
class ReviewOfficialCheck : public OfficialReview
{
public:
    ReviewOfficialCheck(const shell::AppState& app, WexodBU& db, WexoUtilities& utils,
                        shell::Progress* progress = nullptr);

    bool Official(const QString& leaid) override;
    void cbStop_Click() override { m_engine.cbStop_Click(); }

private:
    review::ReviewEngine m_engine;
    shell::Progress* m_progress;
};

} // namespace wexo::exporting
