/*
 * Passes each progress call on to the window by member name through CallByName, and remembers
 * whether showUncancellable hid the Cancel button so that hide() shows it again; keepResponsive
 * uses a single timer to space out its bar updates and event processing.
 */
#include "ProgressWindow.h"

#include "CallByName.h"

#include <QCoreApplication>
#include <QObject>
#include <cmath>

namespace wexo::ui {

ProgressWindow::ProgressWindow(QObject* window) : m_window(window)
{
    m_sinceYield.start();
}

void ProgressWindow::showUncancellable(const QString& caption)
{
    CallByName::setProperty(m_window, QStringLiteral("Caption"), caption);
    // Kept so that hide() shows the button again only when this call hid it.
    m_cancelHidden = CallByName::setMember(m_window, QStringLiteral("cmdCancel.Visible"), false);
    CallByName::invoke(m_window, QStringLiteral("Show"));
}

void ProgressWindow::setLabel(const QString& text)
{
    CallByName::setProperty(m_window, QStringLiteral("Label"), text);
    CallByName::invoke(m_window, QStringLiteral("Refresh"));
}

void ProgressWindow::setValue(double percent)
{
    // Rounds half away from zero: 49.5 shows as 50.
    CallByName::setMember(m_window, QStringLiteral("progressbar.Value"),
                          static_cast<int>(std::lround(percent)));
}

void ProgressWindow::hide()
{
    CallByName::invoke(m_window, QStringLiteral("Hide"));
    if (m_cancelHidden)
        CallByName::setMember(m_window, QStringLiteral("cmdCancel.Visible"), true);
    m_cancelHidden = false;
}

void ProgressWindow::keepResponsive(double percent)
{
    if (m_sinceYield.elapsed() < YieldIntervalMs)
        return;
    setValue(percent);
    // Events are processed only when an application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    m_sinceYield.restart();
}

} // namespace wexo::ui
