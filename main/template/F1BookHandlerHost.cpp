// The engine's hold on its report window and the main window: zoom, the
// File > Print and Debug menu items while the window is active, the debug
// commands, giving up a load or a save, the form lock, the progress window
// and the load pause.

#include "F1BookHandler.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Progress.h"
#include "main/shell/WexoMDI.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QThread>
#include <cmath>
#include <limits>

namespace wexo::tmpl {

namespace {

using ui::CallByName;

constexpr int kDebugItems = 8;

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Sets an item's caption, enabled and visible flags, in that order.
void setItem(QAction* item, const QString& caption, bool enabled, std::optional<bool> visible)
{
    if (!item)
        return;
    item->setText(caption);
    item->setEnabled(enabled);
    if (visible)
        item->setVisible(*visible);
}

} // namespace

// ---- zoom -----------------------------------------------------------------

void F1BookHandler::ViewScale(int Percent)
{
    const bool modified = book().isModified();
    if (m_control)
        m_control->setViewScale(Percent);
    else
        book().setViewScale(Percent);
    const auto slider = CallByName::member(m_parentForm, QStringLiteral("ViewSlider.value"));
    CallByName::setMember(m_parentForm, QStringLiteral("lblViewSize.text"),
                          QStringLiteral("View Si&ze: ") +
                              (slider ? slider->toString() : QString()) + u'%');
    book().setModified(modified);
}

// ---- menus ----------------------------------------------------------------

QObject* F1BookHandler::mainWindow() const
{
    if (m_mainWindow)
        return m_mainWindow;
    return shell::Module1::mainWindow();
}

void F1BookHandler::LoadMenu()
{
    QObject* window = mainWindow();
    if (!window)
        return;
    if (auto* print = window->findChild<QAction*>(QStringLiteral("mPrint")))
        print->setEnabled(true);
    if (!m_debugFlag)
        return;
    if (auto* menu = window->findChild<QMenu*>(QStringLiteral("mDebugMenu")))
        setItem(menu->menuAction(), QStringLiteral("Debug"), true, true);
    const QString captions[] = {QStringLiteral("Secure Form"), QStringLiteral("Release Form")};
    for (int i = 0; i < 2; ++i)
        setItem(window->findChild<QAction*>(QStringLiteral("mDebugSubMenu_") + QString::number(i)),
                captions[i], true, true);
}

void F1BookHandler::UnloadMenu()
{
    QObject* window = mainWindow();
    if (!window)
        return;
    if (auto* print = window->findChild<QAction*>(QStringLiteral("mPrint")))
        print->setEnabled(false);
    if (!m_debugFlag)
        return;
    if (auto* menu = window->findChild<QMenu*>(QStringLiteral("mDebugMenu")))
        setItem(menu->menuAction(), QString(), false, false);
    // The first item stays visible so that the menu keeps a place holder.
    for (int i = 0; i < kDebugItems; ++i)
        setItem(window->findChild<QAction*>(QStringLiteral("mDebugSubMenu_") + QString::number(i)),
                QString(), false, i == 0);
}

void F1BookHandler::DebugMenu0()
{
    SecureForm();
}

void F1BookHandler::DebugMenu1()
{
    ReleaseForm();
}

// ---- giving up ------------------------------------------------------------

void F1BookHandler::CancelLoadBook(const QString& strFormAbbrIn)
{
    m_loadCancelled = true;
    unloadProgress();
    // The window's own closing handling runs (and may release the lock it
    // holds); the window is gone afterwards, so nothing here touches it but
    // to ask whether it still holds the lock.
    CallByName::invoke(m_parentForm, QStringLiteral("close"));
    ReleaseFormLock(strFormAbbrIn);
}

void F1BookHandler::CancelSaveBook()
{
    unloadProgress();
}

shell::LockService& F1BookHandler::locks() const
{
    return m_locks ? *m_locks : shell::Module1::locks();
}

void F1BookHandler::ReleaseFormLock(const QString& formAbbr)
{
    // A window that says it holds no lock (a blank form, or one released
    // already) releases nothing; one that does not say is taken to hold it.
    const auto holds =
        CallByName::property(m_parentForm, QStringLiteral("HoldsFormLock"), Qt::CaseSensitive);
    if (holds && !holds->toBool())
        return;
    locks().SetOrReleaseLock(QStringLiteral("RELEASE"), m_state.CurrentLEA, m_state.CurrentPeriod,
                             QStringLiteral("FORM-") + formAbbr, QString(), QString());
    if (holds)
        CallByName::setProperty(m_parentForm, QStringLiteral("HoldsFormLock"), false,
                                Qt::CaseSensitive);
}

// ---- the progress window --------------------------------------------------

QObject* F1BookHandler::progress()
{
    if (!m_progress) {
        m_progress = &shell::Module1::progress();
        m_sharedProgress = true;
    }
    return m_progress;
}

void F1BookHandler::unloadProgress()
{
    if (!m_progress)
        return;
    if (m_sharedProgress) {
        m_progress = nullptr;
        m_sharedProgress = false;
        shell::Module1::unloadProgress();
        return;
    }
    CallByName::invoke(m_progress, QStringLiteral("hide"));
}

// ---- the load pause -------------------------------------------------------

void F1BookHandler::setPauseStatus(const QVariant& vNewValue)
{
    bool ok = false;
    const double value = vNewValue.toDouble(&ok);
    const double rounded = std::nearbyint(value); // halves to even
    if (!ok || !std::isfinite(rounded) || rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max())
        throw RuntimeError(6, QStringLiteral("Overflow"), QStringLiteral("F1BookHandler"));
    m_pauseStatus = qint16(rounded);
}

void F1BookHandler::PauseSeconds(int seconds)
{
    if (seconds <= 0)
        return;
    const Clock clock = m_clock ? m_clock : Clock(steadyNow);
    const auto end = clock() + std::chrono::seconds(seconds);
    while (clock() < end) {
        QCoreApplication::processEvents();
        pauseBriefly();
    }
}

void F1BookHandler::showDebugStep(const std::function<QString()>& text)
{
    if (!m_debugFlag)
        return;
    constexpr std::chrono::milliseconds interval(250);
    const auto now = m_clock ? m_clock() : steadyNow();
    if (m_debugStepShown && now - *m_debugStepShown < interval && now >= *m_debugStepShown)
        return;
    m_debugStepShown = now;
    setProgressLabel(text());
}

void F1BookHandler::pauseBriefly() const
{
    // Waits are kept responsive without spinning a processor core.
    if (!m_clock)
        QThread::msleep(10);
}

} // namespace wexo::tmpl
