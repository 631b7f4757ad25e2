/*
 * Installs itself as the editor's validator and keeps m_accepted equal to the editor's current
 * text. validate compares each proposed text with it, takes the differing middle as what the edit
 * inserted, and answers Invalid when that holds an unwritable character; the editor then keeps its
 * text, and the notice is raised by a queued call afterwards.
 */
#include "StoredTextLineGuard.h"

#include "DialogService.h"
#include "StoredTextRefusal.h"

#include <QLineEdit>
#include <algorithm>

namespace wexo::ui {

StoredTextLineGuard::StoredTextLineGuard(QLineEdit* editor, const QString& holder,
                                         std::function<QString()> title)
    : QValidator(editor), m_editor(editor), m_holder(holder), m_title(std::move(title))
{
    m_accepted = editor->text();
    editor->setValidator(this);
    connect(editor, &QLineEdit::textChanged, this, [this](const QString& text) { accept(text); });
}

bool StoredTextLineGuard::refuse(QStringView typed) const
{
    const StoredTextRefusal refusal = StoredTextRefusal::ofInsertion(m_holder, typed);
    if (!refusal.refused())
        return false;
    DialogService::instance().notice(m_title(), refusal.reason + u' ' + refusal.change + u'.',
                                     Icon::Exclamation, m_editor);
    return true;
}

QValidator::State StoredTextLineGuard::validate(QString& input, int&) const
{
    // What the edit put in: the input without what it shares with the text
    // before it at either end.
    const qsizetype shorter = std::min(input.size(), m_accepted.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == m_accepted[head])
        ++head;
    qsizetype tail = 0;
    // The tail stops where the head ends, so the two never overlap. Example: "abc" to "abXc" gives
    // head 2, tail 1, inserted "X"; a pure deletion inserts nothing and passes.
    while (tail < shorter - head &&
           input[input.size() - 1 - tail] == m_accepted[m_accepted.size() - 1 - tail])
        ++tail;
    const QString inserted = input.mid(head, input.size() - head - tail);
    if (StoredTextRefusal::ofInsertion(m_holder, inserted).refused()) {
        // Named once the editor has put its text back.
        QMetaObject::invokeMethod(
            const_cast<StoredTextLineGuard*>(this), [this, inserted] { refuse(inserted); },
            Qt::QueuedConnection);
        // Invalid makes the editor drop the whole change.
        return Invalid;
    }
    return Acceptable;
}

} // namespace wexo::ui
