#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Acts on a modal dialog once its own event loop runs, as its user would:
// queue the action, then call what shows the dialog. A dialog of another
// kind on top fails the test and is closed, so that no test waits on it.
template <class Dialog> void whenModal(std::function<void(Dialog&)> action)
{
    QMetaObject::invokeMethod(
        qApp,
        [action] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<Dialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "the expected modal dialog is not shown";
                if (modal)
                    modal->close();
                return;
            }
            action(*dialog);
        },
        Qt::QueuedConnection);
}
