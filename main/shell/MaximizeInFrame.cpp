/*
 * Only a child inside a QMdiSubWindow is maximized, and only on its first showing; the result is
 * always true.
 */
#include "MaximizeInFrame.h"

#include <QMdiSubWindow>

namespace wexo::shell {

bool maximizeInFrame(QWidget* child, bool shownBefore)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget()); frame && !shownBefore)
        frame->showMaximized();
    return true;
}

} // namespace wexo::shell
