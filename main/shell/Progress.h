#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class Progress;
}

namespace wexo::shell {

// The shared progress window of long operations. Its members form a contract
// that the libraries reach by name, without regard to letter case: the window's
// Caption and Label texts, the child "progressbar" with its Value (0 to 100),
// the child "cmdCancel" with its Visible, the operations Show, Refresh and
// Hide, and the flag CancelRequested that the Cancel button sets.
class Progress : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
    Q_PROPERTY(QString Label READ labelText WRITE setLabelText)
    Q_PROPERTY(bool CancelRequested READ cancelRequested WRITE setCancelRequested)

public:
    explicit Progress(QWidget* parent = nullptr);
    ~Progress() override;

    QString labelText() const;
    void setLabelText(const QString& text);

    bool cancelRequested() const { return m_cancelRequested; }
    void setCancelRequested(bool requested) { m_cancelRequested = requested; }

    // Repaints the window at once, so that a step text shows while the
    // driving operation goes on without returning to the event loop.
    Q_INVOKABLE void Refresh();

private:
    std::unique_ptr<Ui::Progress> ui;
    bool m_cancelRequested = false;
};

} // namespace wexo::shell
