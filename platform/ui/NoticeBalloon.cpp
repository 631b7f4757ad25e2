/*
 * Shows one balloon at a time beside a widget. showBeside closes the one shown before, builds the
 * frame, places it below the typing point, beeps, raises an accessibility alert and arms a timer
 * that closes it. The frame is a tooltip window that takes no focus and deletes itself when
 * closed, so the guarded pointer in current() turns null once it goes. It watches its widget and
 * that widget's window, closing when either hides, or when the window moves, resizes or loses
 * activation.
 */
#include "NoticeBalloon.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace wexo::ui {

namespace {

// The balloon's widest line, in average characters.
constexpr int LineCharacters = 60;
// Time to notice the balloon, and to read each character of it.
constexpr int NoticeMs = 4000;
// A 100-character text stays 4000 + 6000 = 10000 ms; from 434 characters the 30000 ms cap holds.
constexpr int ReadingMsPerCharacter = 60;
constexpr int LongestMs = 30000;

// The picture of the icon, as a message box shows it; none for Icon::None.
QPixmap pictureOf(Icon icon, const QWidget& widget)
{
    QStyle::StandardPixmap picture = QStyle::SP_MessageBoxWarning;
    switch (icon) {
    case Icon::None:
        return QPixmap();
    case Icon::Critical:
        picture = QStyle::SP_MessageBoxCritical;
        break;
    case Icon::Question:
        picture = QStyle::SP_MessageBoxQuestion;
        break;
    case Icon::Exclamation:
        picture = QStyle::SP_MessageBoxWarning;
        break;
    case Icon::Information:
        picture = QStyle::SP_MessageBoxInformation;
        break;
    }
    // Sized as the style sizes a message box's icon, so both pictures match.
    const int size = widget.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &widget);
    return widget.style()->standardIcon(picture, nullptr, &widget).pixmap(size, size);
}

QPointer<NoticeBalloon>& current()
{
    // A guarded pointer: it reads null once the balloon has deleted itself.
    static QPointer<NoticeBalloon> balloon;
    return balloon;
}

} // namespace

NoticeBalloon* NoticeBalloon::showBeside(const QString& title, const QString& text, Icon icon,
                                         QWidget* beside, const QRect& at)
{
    // Closing deletes the earlier balloon, as it was made to delete itself on close.
    if (NoticeBalloon* before = current())
        before->close();
    auto* balloon = new NoticeBalloon(title, text, icon, beside);
    current() = balloon;
    // Placed before it shows, so it never appears elsewhere first.
    balloon->place(at);
    balloon->show();
    QApplication::beep();
    QAccessibleEvent alert(balloon, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // The balloon is the timer's context, so a balloon closed earlier leaves the timer nothing to
    // do.
    QTimer::singleShot(shownFor(text), balloon, &QWidget::close);
    return balloon;
}

NoticeBalloon* NoticeBalloon::shown()
{
    return current();
}

int NoticeBalloon::shownFor(const QString& text)
{
    return std::min<qsizetype>(LongestMs, NoticeMs + ReadingMsPerCharacter * text.size());
}

// Its parent is the widget's window, so the balloon goes with that window; the flags make it a
// frameless tooltip window that refuses focus.
NoticeBalloon::NoticeBalloon(const QString& title, const QString& text, Icon icon, QWidget* beside)
    : QFrame(beside ? beside->window() : nullptr,
             Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_beside(beside)
{
    setObjectName(QStringLiteral("noticeBalloon"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With the flag above, the keyboard stays with the widget the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setAccessibleName(title);
    setAccessibleDescription(text);

    auto* layout = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(pictureOf(icon, *this));
    picture->setAlignment(Qt::AlignTop);
    // The picture spans both rows, beside the title and the words.
    layout->addWidget(picture, 0, 0, 2, 1);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading, 0, 1);
    auto* words = new QLabel(text, this);
    words->setObjectName(QStringLiteral("text"));
    words->setWordWrap(true);
    words->setTextFormat(Qt::PlainText);
    // Wrapped lines run about 60 average characters wide.
    words->setMinimumWidth(fontMetrics().averageCharWidth() * LineCharacters);
    layout->addWidget(words, 1, 1);
    // The labels take the tooltip text colour, to read on the tooltip background set above.
    for (QLabel* label : {picture, heading, words})
        label->setForegroundRole(QPalette::ToolTipText);

    if (beside) {
        // The widget is watched for hiding; its window for hiding, moving, resizing and losing
        // activation.
        beside->installEventFilter(this);
        beside->window()->installEventFilter(this);
    }
}

void NoticeBalloon::place(const QRect& at)
{
    // First, so the width and height used below are the balloon's own.
    adjustSize();
    if (!m_beside)
        return;
    QRect where = at;
    // An empty place gives way to the widget's input cursor, in the widget's coordinates.
    if (where.isEmpty())
        where = m_beside->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A rectangle that is not valid, or lies outside the widget, gives way to the whole widget; it
    // is tested one pixel larger, so one at the widget's edge still counts.
    if (!where.isValid() || !m_beside->rect().intersects(where.adjusted(0, 0, 1, 1)))
        where = QRect(0, 0, m_beside->width(), m_beside->height());
    // Two pixels below the place's bottom left corner, on the screen.
    QPoint point = m_beside->mapToGlobal(where.bottomLeft() + QPoint(0, 2));
    if (const QScreen* screen = m_beside->screen()) {
        const QRect room = screen->availableGeometry();
        // Without room below, the balloon goes two pixels above the place's top.
        if (point.y() + height() > room.bottom())
            point.setY(m_beside->mapToGlobal(where.topLeft()).y() - height() - 2);
        // The upper bound never falls below the left edge, so a balloon wider than the screen sits
        // at that edge.
        point.setX(
            std::clamp(point.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(point);
}

void NoticeBalloon::mousePressEvent(QMouseEvent*)
{
    close();
}

bool NoticeBalloon::eventFilter(QObject* watched, QEvent* event)
{
    // Moves, resizes and losses of activation count only from the window; a hide counts from
    // either.
    const bool window = m_beside && watched == m_beside->window();
    switch (event->type()) {
    case QEvent::Hide:
        close();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowDeactivate:
        if (window)
            close();
        break;
    default:
        break;
    }
    // The event still reaches the watched widget.
    return QFrame::eventFilter(watched, event);
}

} // namespace wexo::ui
