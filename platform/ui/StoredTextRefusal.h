#pragma once

#include <QString>
#include <QStringView>

namespace wexo::ui {

// Why an editor refuses an entry, the same for each of them: an entry
// longer than a row holds, counted as stored (StoredText), one holding a
// character a submission file cannot carry, or one that the store or the
// file would give back otherwise than typed. The editor adds what the user
// does next to the change asked for: "<change>, or press Esc...".
struct StoredTextRefusal
{
    // "<holder> holds at most 32,767 characters; this entry has <length>.",
    // the length followed by what counts where the entry's quotes or line
    // breaks make it longer than what was typed; or "<holder> cannot hold
    // the character "<character>" (U+<code>): ...", naming every such
    // character; or "<holder> cannot hold "^^" ...", naming the first
    // stretch that would come back otherwise. Empty when the entry may be
    // stored. The texts the editors take are stored with their quotes
    // escaped (element values, explanations).
    QString reason;
    // "Shorten it" or "Remove or replace it" (or "them"), or what was done
    // instead of entering a typing or paste.
    QString change;

    bool refused() const { return !reason.isEmpty(); }

    static StoredTextRefusal of(const QString& holder, QStringView text);
    // What an editor refuses of what is being typed or pasted into it: the
    // characters a submission file cannot carry, every one named. Such
    // typing or paste is not entered at all, and the change says so:
    // "Nothing of that typing or paste went in: type or paste the text
    // without it" (or "them").
    static StoredTextRefusal ofInsertion(const QString& holder, QStringView inserted);
    // What a paste that replaces entries whole refuses: what of() refuses of
    // an entry; such a paste enters nothing, and the change is "Nothing was
    // pasted".
    static StoredTextRefusal ofPaste(const QString& holder, QStringView pasted);
};

} // namespace wexo::ui
