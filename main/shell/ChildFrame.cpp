/*
 * Binds an MDI frame to its one child window so that each closes with the other, and raises
 * unloaded exactly once through the m_closed guard.
 */
#include "ChildFrame.h"

#include <QChildEvent>
#include <QCloseEvent>

namespace wexo::shell {

ChildFrame::ChildFrame(QWidget* child) : m_child(child)
{
    setAttribute(Qt::WA_DeleteOnClose);
    child->setAttribute(Qt::WA_DeleteOnClose);
    setWidget(child);
}

ChildFrame::~ChildFrame()
{
    unload();
}

void ChildFrame::unload()
{
    if (m_closed)
        return;
    m_closed = true;
    emit unloaded();
}

void ChildFrame::childEvent(QChildEvent* event)
{
    QMdiSubWindow::childEvent(event);
    // The child leaving the frame, as when it is deleted after closing itself, closes the frame
    // too.
    if (event->removed() && event->child() == m_child && !m_closed)
        close();
}

void ChildFrame::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        unload();
}

} // namespace wexo::shell
