/*
 * Grows a child window by what it lacks of a wanted size, through its MDI frame when it has one.
 */
#include "GrowInFrame.h"

#include <QMdiSubWindow>

namespace wexo::shell {

void growInFrame(QWidget* child, const QSize& wanted)
{
    // For a wanted size of 500x300 and a child of 400x350, grow is 100x0: only the width grows,
    // and nothing shrinks.
    const QSize grow = wanted.expandedTo(child->size()) - child->size();
    if (grow.isNull())
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    if (!frame || frame->isMaximized()) {
        if (!frame)
            child->resize(child->size() + grow);
        return;
    }
    QSize size = frame->size() + grow;
    if (const QWidget* area = frame->parentWidget())
        size = size.boundedTo(area->size());
    frame->resize(size.expandedTo(frame->size()));
    if (const QWidget* area = frame->parentWidget())
        frame->move(std::max(0, std::min(frame->x(), area->width() - frame->width())),
                    std::max(0, std::min(frame->y(), area->height() - frame->height())));
}

} // namespace wexo::shell
