#pragma once

#include <QString>
#include <QStringView>

namespace wexo::ui {

// Why an editor refuses an entry, the same for each of them: an entry
// longer than a row holds, counted as stored (StoredText), or one holding a
// character a submission file cannot carry. The editor adds what the user
// does next to the change asked for: "<change>, or press Esc...".
struct StoredTextRefusal
{
    // "<holder> holds at most 32,767 characters; this entry has <length>.",
    // the length followed by what counts where the entry's quotes or line
    // breaks make it longer than what was typed; or "<holder> cannot hold
    // "<character>" (U+<code>): ...", naming the first such character.
    // Empty when the entry may be stored.
    QString reason;
    // "Shorten it" or "Remove or replace it".
    QString change;

    bool refused() const { return !reason.isEmpty(); }

    static StoredTextRefusal of(const QString& holder, QStringView text);
};

} // namespace wexo::ui
