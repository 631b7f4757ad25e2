#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace wexo {

// The longest text a row holds (an element value, an explanation, a check's
// message), counted as the row stores it and its submission file carries
// it: each apostrophe and double quote as the four characters ("\x27",
// "\x22") it is stored as, each line break (CR LF, CR or LF) as the two
// ("^^") a file writes it as. Every way in counts that one length, whether
// of what is typed or of what is stored: the editors of a form, the
// explanations window, a form's save, the export and the import. So a text
// one of them takes, the others take back; a count of the typed characters
// alone would let a text grow past the bound on its way into a file.
struct StoredText
{
    static constexpr qsizetype Bound = 32767;

    // The length of text as stored and written to a file.
    static qsizetype length(QStringView text);
    static bool fits(QStringView text) { return length(text) <= Bound; }
    // The first character of text a submission file cannot carry (its code
    // page has none for it), whole; empty when it carries every one. Such a
    // text is refused at every way in, as a longer one is: the file would
    // otherwise carry another character in its place.
    static QString unwritable(QStringView text);
    // Every character of text a submission file cannot carry, each once, in
    // the order they first come: a refusal names them all at once.
    static QStringList unwritableCharacters(QStringView text);
    // A character as a message names it: "\"≥\" (U+2265)".
    static QString characterName(const QString& character);
    // Characters as a message names them: "the character \"≥\" (U+2265)" or
    // "the characters \"≥\" (U+2265) and \"✓\" (U+2713)".
    static QString characterNames(const QStringList& characters);

    // What of text would come back otherwise than it is, named for a
    // message that reads "<holder> cannot hold <what>" or "<text> holds
    // <what>"; empty when every character comes back. A submission file
    // writes a line break as "^^" and its reader takes every "^^" for one,
    // so a text holding "^^" would come back with a line break in its
    // place, and a caret just before a line break would come back after it
    // (the caret and the mark's first caret read as the mark). Where the
    // store keeps quotes escaped (escapedQuotes: element values and
    // explanations, which are read back unescaped), its escapes "\x27" and
    // "\x22" typed as such would come back as the quotes they stand for.
    // The file's format and the stored data peers read define these marks,
    // so such a text is refused, as a longer one is, never given an escape
    // that an earlier reader would show as typed characters.
    static QString changedOnTheWay(QStringView text, bool escapedQuotes);
};

} // namespace wexo
