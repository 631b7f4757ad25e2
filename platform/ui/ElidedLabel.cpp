/*
 * Draws a QLabel's text cut in the middle to the label's present width and keeps its size hints
 * small, while text() stays whole. shownText makes the cut: paintEvent draws it, and isElided
 * compares it with text() to decide whether the tooltip offers the whole text.
 */
#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace wexo::ui {

namespace {

// The width a label keeps however long its text: enough to tell values apart.
constexpr int MinimumCharacters = 12;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    // Plain text, because the widths and the cut below measure the characters of text() as they
    // stand.
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const
{
    // A negative indent counts as none: contents 200 wide, margin 4 and indent -1 leave 192.
    const int width = contentsRect().width() - 2 * margin() - qMax(indent(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, qMax(width, 0));
}

// A window sized to its contents gives a long value some room, not all.
QSize ElidedLabel::sizeHint() const
{
    const QSize full = QLabel::sizeHint();
    // With a minimum of 96 and a full width of 500, the hint is 288.
    return {qMin(full.width(), minimumSizeHint().width() * 3), full.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    // Frame is what QLabel adds around the text itself, kept when the least width is reckoned.
    const int frame = full.width() - fontMetrics().horizontalAdvance(text());
    const int least = fontMetrics().averageCharWidth() * MinimumCharacters + qMax(frame, 0);
    return {qMin(full.width(), least), full.height()};
}

bool ElidedLabel::event(QEvent* event)
{
    // Only when no tooltip of its own was set, which otherwise wins.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    // QFrame's paint draws only the frame, so QLabel never draws the whole text under the cut one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace wexo::ui
