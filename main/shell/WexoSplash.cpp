/*
 * Fills the splash labels from the shared state, then closes on any key press or on a mouse press
 * over Frame1; WA_DeleteOnClose makes that close also free the window.
 */
#include "WexoSplash.h"

#include "AppState.h"
#include "ui_WexoSplash.h"

#include <QKeyEvent>

namespace wexo::shell {

WexoSplash::WexoSplash(const AppState& state, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen), ui(new Ui::WexoSplash)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->lblVersion->setText(QStringLiteral("Version ") + state.AppVersion);
    ui->lblProductName->setText(state.AppTitle);
    ui->lblCopyright->setText(QStringLiteral("Copyright \u00a9 DVH ") + AppState::ReleaseBudgetFY);
    ui->Frame1->installEventFilter(this);
}

WexoSplash::~WexoSplash() = default;

void WexoSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    close();
}

bool WexoSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses on Frame1 close the window; returning true keeps the press from reaching the
    // frame, and every other event goes on to the base filter.
    if (watched == ui->Frame1 && event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace wexo::shell
