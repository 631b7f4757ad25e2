/*
 * Implements overwrite typing for one window's text boxes through an application-wide event
 * filter. The filter picks out Insert presses and printable keys aimed at the window's focused
 * control, and IsTextControl follows the focus, applying the default mode to each newly focused
 * control. In overwrite mode a typed character first selects the character after the caret, so the
 * control's own typing replaces it. The block caret is a shared proxy style set on the one box
 * held in m_styledBox and removed again by restoreCaret.
 */
#include "OverwriteHandler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextCursor>

namespace wexo::entry {

namespace {

// The application style with a wide text caret.
class BlockCaretStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return OverwriteHandler::BlockCaretWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

OverwriteHandler::OverwriteHandler(QObject* parent) : QObject(parent) {}

// Removes the filter and takes the block style off the last styled box before deleting the style,
// so that box does not keep using it.
OverwriteHandler::~OverwriteHandler()
{
    if (qApp)
        qApp->removeEventFilter(this);
    restoreCaret(m_styledBox);
    delete m_blockStyle;
}

void OverwriteHandler::setForm(QWidget* form)
{
    m_hookedForm = form;
    // Key events reach the handler before the focused control handles them.
    qApp->removeEventFilter(this);
    if (form)
        qApp->installEventFilter(this);
}

bool OverwriteHandler::OverwriteMode()
{
    IsTextControl();
    return m_overwriteMode;
}

void OverwriteHandler::setOverwriteMode(bool mode)
{
    m_overwriteMode = mode;
    UpdateCaret();
}

void OverwriteHandler::setBlockCaret(bool blockCaret)
{
    m_blockCaret = blockCaret;
    UpdateCaret();
}

void OverwriteHandler::UpdateCaret()
{
    if (!IsTextControl())
        return;
    QWidget* textBox = m_trackedControl;
    // Only one box carries the block style at a time; the previous one gets its own style back.
    if (m_styledBox != textBox)
        restoreCaret(m_styledBox);
    const bool block = m_overwriteMode && m_blockCaret;
    if (block) {
        if (!m_blockStyle)
            m_blockStyle = new BlockCaretStyle;
        if (textBox->style() != m_blockStyle)
            textBox->setStyle(m_blockStyle);
        m_styledBox = textBox;
    } else {
        restoreCaret(textBox);
    }
    // A plain-text edit also takes its caret width directly.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(textBox))
        edit->setCursorWidth(block ? BlockCaretWidth : ThinCaretWidth);
}

void OverwriteHandler::restoreCaret(QWidget* textBox)
{
    if (textBox && m_blockStyle && textBox->style() == m_blockStyle)
        textBox->setStyle(nullptr);
    if (m_styledBox == textBox)
        m_styledBox = nullptr;
}

bool OverwriteHandler::isTextBox(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

bool OverwriteHandler::IsTextControl()
{
    if (!m_hookedForm)
        return false;
    QWidget* active = m_hookedForm->focusWidget();
    if (active && active != m_trackedControl) {
        m_trackedControl = active;
        if (m_defaultOverWriteMode == 0)
            setOverwriteMode(false);
        else if (m_defaultOverWriteMode == 1)
            setOverwriteMode(true);
    }
    return isTextBox(m_trackedControl);
}

bool OverwriteHandler::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees every application event; only key presses and activations within the hooked
    // window are handled.
    if (!m_hookedForm || (type != QEvent::KeyPress && type != QEvent::WindowActivate))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != m_hookedForm && !m_hookedForm->isAncestorOf(widget)))
        return false;
    if (type == QEvent::WindowActivate) {
        if (widget == m_hookedForm && IsTextControl())
            UpdateCaret();
        return false;
    }
    // A key event travels up the parents when the control ignores it; it is
    // judged once, where it starts.
    if (widget != m_hookedForm->focusWidget() || !IsTextControl())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        setOverwriteMode(!OverwriteMode());
    } else if (m_overwriteMode && !key->text().isEmpty() && key->text().at(0).unicode() >= 32) {
        overwriteNextCharacter(m_trackedControl);
    }
    // The event always goes on to the control, which types over the selection.
    return false;
}

void OverwriteHandler::overwriteNextCharacter(QWidget* textBox) const
{
    if (auto* line = qobject_cast<QLineEdit*>(textBox)) {
        const int at = line->cursorPosition();
        // At the end of the text, or with a selection already, the character is just inserted.
        if (!line->hasSelectedText() && at < line->text().size() && line->text().at(at) != u'\r')
            line->setSelection(at, 1);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(textBox)) {
        QTextCursor cursor = edit->textCursor();
        // At the end of a paragraph nothing is selected, so typing there extends the line rather
        // than joining the next one.
        if (cursor.hasSelection() || cursor.atBlockEnd())
            return;
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}

} // namespace wexo::entry
