#pragma once

#include "DialogService.h"

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>

namespace wexo::ui {

// A balloon below where the user typed, naming what was refused of it: it
// takes no keys and no focus, so that typing goes on where it was, and it
// sounds the bell. It stays long enough to be read, until clicked, replaced
// by the next one, or its widget hides or its window moves or loses the
// keyboard.
class NoticeBalloon : public QFrame
{
    Q_OBJECT

public:
    // Shows the balloon beside the widget, at the place in it (its input
    // cursor when empty), in place of the one shown before.
    static NoticeBalloon* showBeside(const QString& title, const QString& text, Icon icon,
                                     QWidget* beside, const QRect& at = QRect());
    // The balloon shown, if any.
    static NoticeBalloon* shown();

    // How long a balloon with that text stays, in milliseconds.
    static int shownFor(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NoticeBalloon(const QString& title, const QString& text, Icon icon, QWidget* beside);
    void place(const QRect& at);

    QPointer<QWidget> m_beside;
};

} // namespace wexo::ui
