#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QObject;

namespace wexo::ui {

// Drives a progress window through its members reached by name (Caption,
// Label, progressbar with its Value, cmdCancel with its Visible, Show,
// Refresh, Hide), as the shared progress window and the import window's own
// offer them. The window is optional: without one, or once it is gone, every
// call does nothing, so the same operation runs headless.
class ProgressWindow
{
public:
    explicit ProgressWindow(QObject* window = nullptr);

    bool isPresent() const { return !m_window.isNull(); }

    // Sets the caption, hides the Cancel button (the operation cannot be
    // cancelled) and shows the window.
    void showUncancellable(const QString& caption);
    // Sets the label text and repaints at once.
    void setLabel(const QString& text);
    // The bar's value, a percentage (rounded to the bar's whole steps).
    void setValue(double percent);
    // Hides the window; a Cancel button hidden by showUncancellable shows
    // again, so that the next user of a shared window finds it as usual.
    void hide();

    // For long work on the user-interface thread, called often: at most
    // every YieldIntervalMs it sets the bar's value and lets the windows
    // paint and answer (with or without a progress window).
    void keepResponsive(double percent);
    static constexpr qint64 YieldIntervalMs = 50;

private:
    QPointer<QObject> m_window;
    QElapsedTimer m_sinceYield;
    bool m_cancelHidden = false;
};

} // namespace wexo::ui
