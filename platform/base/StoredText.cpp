/*
 * Measures, checks and names text against the bounds a stored row and its submission file set.
 * length counts what storage and the file add to the typed characters, and the two unwritable
 * checks defer to the Windows-1252 page. changedOnTheWay finds the earliest stretch that the
 * file's line-break mark or the stored quote escapes would read back differently. characterName
 * and characterNames build the wording of a refusal from what those checks return.
 */
#include "StoredText.h"

#include "Windows1252.h"

#include <QStringList>
#include <optional>

namespace wexo {

qsizetype StoredText::length(QStringView text)
{
    // Starts from one per UTF-16 unit and adds the extra: three for a quote stored as four, and
    // one for a lone CR or LF written as two, while a CR LF pair already counts its two units.
    // Example: "a'b\r\n" is 5 units, plus 3 for the apostrophe, giving 8.
    qsizetype length = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"')
            length += 3;
        else if ((c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) ||
                 (c == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            length += 1; // a lone CR or LF; a CR LF pair counts its two
    }
    return length;
}

QString StoredText::unwritable(QStringView text)
{
    return Windows1252::firstUnheld(text);
}

QStringList StoredText::unwritableCharacters(QStringView text)
{
    return Windows1252::unheld(text);
}

QString StoredText::characterNames(const QStringList& characters)
{
    QStringList names;
    for (const QString& character : characters)
        names << characterName(character);
    // One name reads in the singular; with three, the first two are joined by commas and the last
    // by "and".
    if (names.size() <= 1)
        return QStringLiteral("the character ") + names.value(0);
    const QString last = names.takeLast();
    return QStringLiteral("the characters ") + names.join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + last;
}

QString StoredText::changedOnTheWay(QStringView text, bool escapedQuotes)
{
    // The first of the stretches in the text is named.
    struct Stretch
    {
        qsizetype at;
        QString what;
    };
    // Each check gives where its mark first occurs. consider keeps the lowest position, so the
    // message names what comes first in the text, not what is checked first. indexOf's -1 for an
    // absent mark is passed over, and on equal positions the earlier check wins.
    std::optional<Stretch> first;
    const auto consider = [&first](qsizetype at, const QString& what) {
        if (at >= 0 && (!first || at < first->at))
            first = Stretch{at, what};
    };
    consider(text.indexOf(u"^^"),
             QStringLiteral("\"^^\" (two carets), which a submission file writes for a line "
                            "break, so the import would give back a line break in their place"));
    // Both CR and LF are looked for after a caret, so a CR LF break is caught through its CR, and
    // a lone LF is caught too.
    for (const char16_t* caretBeforeBreak : {u"^\r", u"^\n"})
        consider(text.indexOf(caretBeforeBreak),
                 QStringLiteral("a caret (^) at the end of a line: a submission file writes a "
                                "line break as \"^^\", so the import would give the caret back "
                                "at the start of the next line"));
    // Only stores that keep quotes escaped read these four-character escapes back as quotes.
    if (escapedQuotes) {
        consider(text.indexOf(u"\\x27"),
                 QStringLiteral("\"\\x27\", which the database stores for an apostrophe, so it "
                                "would be read back as an apostrophe"));
        consider(text.indexOf(u"\\x22"),
                 QStringLiteral("\"\\x22\", which the database stores for a double quote, so it "
                                "would be read back as a double quote"));
    }
    return first ? first->what : QString();
}

QString StoredText::characterName(const QString& character)
{
    QStringList codes;
    // toUcs4 joins a surrogate pair into one code, so a character beyond 16 bits shows one code
    // point rather than its two halves. Codes are padded to at least four upper-case hex digits,
    // as in U+00E9.
    for (const char32_t code : character.toUcs4())
        codes << QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("\"%1\" (%2)").arg(character, codes.join(u' '));
}

} // namespace wexo
