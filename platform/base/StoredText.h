#pragma once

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
    // A character as a message names it: "\"≥\" (U+2265)".
    static QString characterName(const QString& character);
};

} // namespace wexo
