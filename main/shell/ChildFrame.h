#pragma once

#include <QMdiSubWindow>

namespace wexo::shell {

// The frame of one child window inside the main window. It goes away with its
// window: when the frame is closed it closes the window (which may refuse),
// and when the window closes itself the frame closes too, so that no empty
// frame stays behind and keeps counting as a loaded window.
class ChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit ChildFrame(QWidget* child);
    ~ChildFrame() override;

signals:
    // Once, when the frame closes or, failing that, when it is destroyed.
    void unloaded();

protected:
    void childEvent(QChildEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void unload();

    QObject* m_child;
    bool m_closed = false;
};

} // namespace wexo::shell
