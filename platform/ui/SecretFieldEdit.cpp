/*
 * Keeps three parallel states: the typed value, one flag per character saying whether it is
 * masked, and the masked text last put on screen. Every path (setSecretSpan, setValue, a user edit
 * through takeEdit) ends in showMasked, which marks the span's characters and redraws the masked
 * copy.
 */
#include "SecretFieldEdit.h"

#include <QStyle>
#include <algorithm>

namespace wexo::ui {

SecretFieldEdit::SecretFieldEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &SecretFieldEdit::takeEdit);
}

void SecretFieldEdit::setSecretSpan(SecretSpan span)
{
    m_span = std::move(span);
    showMasked(cursorPosition());
}

void SecretFieldEdit::setValue(const QString& value)
{
    m_value = value;
    m_secret = QList<bool>(value.size(), false);
    showMasked(value.size());
}

void SecretFieldEdit::takeEdit(const QString& shown)
{
    const qsizetype cursor = cursorPosition();
    const qsizetype before = m_shown.size();
    const qsizetype after = shown.size();
    qsizetype suffix = 0;
    // The edit happened before the cursor, so only text after it can be a shared tail. Example:
    // shown "ab••", typing x after a gives "axb••" with cursor 2: suffix 3, prefix 1, nothing
    // removed, "x" inserted at 1.
    const qsizetype maxSuffix = std::min(before, after - cursor);
    while (suffix < maxSuffix && m_shown[before - 1 - suffix] == shown[after - 1 - suffix])
        ++suffix;
    qsizetype prefix = 0;
    const qsizetype maxPrefix = std::min(before, after) - suffix;
    while (prefix < maxPrefix && m_shown[prefix] == shown[prefix])
        ++prefix;
    const qsizetype removed = before - prefix - suffix;
    const QString inserted = shown.mid(prefix, after - prefix - suffix);
    m_value.replace(prefix, removed, inserted);
    // Flags of untouched characters shift with them, so masking survives moves; inserted
    // characters start plain until the span marks them.
    m_secret.remove(prefix, removed);
    m_secret.insert(prefix, inserted.size(), false);
    showMasked(cursor);
}

void SecretFieldEdit::showMasked(qsizetype cursor)
{
    if (m_span) {
        const auto [start, length] = m_span(m_value);
        const qsizetype end = std::min(start + length, m_value.size());
        for (qsizetype i = std::max<qsizetype>(start, 0); i < end; ++i)
            m_secret[i] = true;
    }
    const QChar mask(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, this));
    m_shown = m_value;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_secret[i])
            m_shown[i] = mask;
    }
    // setText also empties the undo history, which would otherwise bring
    // back texts the value no longer matches.
    setText(m_shown);
    // setText leaves the cursor at the end, so the edit's position is restored.
    setCursorPosition(static_cast<int>(cursor));
}

} // namespace wexo::ui
