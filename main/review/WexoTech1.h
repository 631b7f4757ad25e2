#pragma once

#include "ReviewEngine.h"

#include <QWidget>
#include <memory>

namespace Ui {
class WexoTech1;
}

namespace wexo {
class WexoUtilities;
class WexodBU;
namespace shell {
class AppState;
}
} // namespace wexo

namespace wexo::review {

// The review window: the user chooses what to report, which data of the
// period and which phases, runs the review of the current LEA, reads and
// prints the report. The run itself is its engine's; the window turns its
// options into the engine's and follows its progress. While a run goes on
// only Stop acts: the other buttons and the options are disabled and the
// window refuses to close.
class WexoTech1 : public QWidget
{
    Q_OBJECT

public:
    WexoTech1(const shell::AppState& app, WexodBU& db, WexoUtilities& utils,
              QWidget* parent = nullptr);
    ~WexoTech1() override;

    ReviewEngine& engine() { return m_engine; }
    bool running() const { return m_running; }

    // Prints the report, after the printer dialog unless ShowDialog is
    // false; a cancelled dialog prints nothing and says nothing.
    Q_INVOKABLE void PrintMe(bool ShowDialog = true);
    // Asks a run to stop (the Stop button).
    Q_INVOKABLE void cbStop_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Grows the window so that its report box shows the report's lines
    // whole, as wide as they print.
    void FitReport();
    void SetPeriodOptions();
    void readOptions();
    void setRunning(bool running);
    void cbStart_Click();
    void cmdExplanations_Click();
    void ReadBackReport(int position);

    std::unique_ptr<Ui::WexoTech1> ui;
    const shell::AppState& m_app;
    ReviewEngine m_engine;
    bool m_running = false;
    bool m_readingBack = false;
};

} // namespace wexo::review
