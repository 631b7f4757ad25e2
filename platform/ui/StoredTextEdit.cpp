#include "StoredTextEdit.h"

#include "DialogService.h"
#include "StoredTextRefusal.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocumentFragment>

namespace wexo::ui {

StoredTextEdit::StoredTextEdit(QWidget* parent) : QTextEdit(parent) {}

void StoredTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && refuse(event->text())) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void StoredTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isReadOnly() && refuse(event->commitString())) {
        // The composition is dropped with what it would have put in.
        QInputMethodEvent cleared;
        QTextEdit::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void StoredTextEdit::insertFromMimeData(const QMimeData* source)
{
    // What the box would take of the data: its rich text where it takes
    // rich text, else its plain text.
    const QString text = acceptRichText() && source->hasHtml()
                             ? QTextDocumentFragment::fromHtml(source->html()).toPlainText()
                             : source->text();
    if (refuse(text))
        return;
    QTextEdit::insertFromMimeData(source);
}

bool StoredTextEdit::refuse(QStringView inserted)
{
    const StoredTextRefusal refusal = StoredTextRefusal::ofInsertion(m_holder, inserted);
    if (!refusal.refused())
        return false;
    // Titled as the box's own window titles its messages: inside the main
    // window's area that is its subwindow, not the main window.
    QString title;
    for (const QWidget* w = parentWidget(); w && title.isEmpty(); w = w->parentWidget())
        title = w->windowTitle();
    DialogService::instance().notice(title, refusal.reason + u' ' + refusal.change + u'.',
                                     Icon::Exclamation, this);
    return true;
}

} // namespace wexo::ui
