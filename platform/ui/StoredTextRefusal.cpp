/*
 * Builds the refusal texts from StoredText's checks. of() tries three checks in order (stored
 * length over the bound, characters the file cannot carry, text that comes back otherwise) and
 * returns the first that fails, or an empty refusal. ofInsertion runs only the character check,
 * which is why mending an old entry still works. ofPaste reuses of() and swaps only the change.
 */
#include "StoredTextRefusal.h"

#include "platform/base/StoredText.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace wexo::ui {

namespace {

// The reason naming every character of text the file cannot carry; empty
// when there is none.
QString unwritableReason(const QString& holder, QStringView text, bool& several)
{
    const QStringList characters = StoredText::unwritableCharacters(text);
    // Set before the empty test, so callers read false when nothing is found.
    several = characters.size() > 1;
    if (characters.isEmpty())
        return {};
    return QStringLiteral("%1 cannot hold %2: the state's submission file is written in the "
                          "Windows-1252 code page, which has no such character%3, so the export "
                          "could not carry %4.")
        .arg(holder, StoredText::characterNames(characters),
             several ? QStringLiteral("s") : QString(),
             several ? QStringLiteral("them") : QStringLiteral("it"));
}

} // namespace

StoredTextRefusal StoredTextRefusal::of(const QString& holder, QStringView text)
{
    // A fixed English locale groups digits the same for every user: 40000 prints as "40,000".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const qsizetype length = StoredText::length(text);
    // StoredText::length counts as stored, so it can exceed the typed size; the explanation below
    // is added only when quotes or line breaks can account for the difference.
    if (length > StoredText::Bound) {
        // What counts more than typed: the quotes, and the line breaks
        // (a CR LF is typed as one).
        const bool more = std::any_of(text.begin(), text.end(), [](QChar c) {
            return c == u'\'' || c == u'"' || c == u'\r' || c == u'\n';
        });
        const QString counted =
            !more ? QString()
                  : QStringLiteral(" as stored, where each apostrophe or double quote counts four "
                                   "characters and each line break two");
        return {QStringLiteral("%1 holds at most %2 characters; this entry has %3%4.")
                    .arg(holder, english.toString(qlonglong(StoredText::Bound)),
                         english.toString(qlonglong(length)), counted),
                QStringLiteral("Shorten it")};
    }
    bool several = false;
    // Reached only within the bound: an overlong entry reports its length, even when it also holds
    // unwritable characters.
    if (const QString reason = unwritableReason(holder, text, several); !reason.isEmpty())
        return {reason, several ? QStringLiteral("Remove or replace them")
                                : QStringLiteral("Remove or replace it")};
    const QString changed = StoredText::changedOnTheWay(text, true);
    // An empty change text yields the default refusal, whose empty reason means refused() is
    // false.
    if (changed.isEmpty())
        return {};
    return {QStringLiteral("%1 cannot hold %2.").arg(holder, changed),
            QStringLiteral("Remove or replace it")};
}

StoredTextRefusal StoredTextRefusal::ofInsertion(const QString& holder, QStringView inserted)
{
    bool several = false;
    const QString reason = unwritableReason(holder, inserted, several);
    if (reason.isEmpty())
        return {};
    return {reason, several ? QStringLiteral("Nothing of that typing or paste went in: type or "
                                             "paste the text without them")
                            : QStringLiteral("Nothing of that typing or paste went in: type or "
                                             "paste the text without it")};
}

StoredTextRefusal StoredTextRefusal::ofPaste(const QString& holder, QStringView pasted)
{
    StoredTextRefusal refusal = of(holder, pasted);
    // The reason from of() stays; only the change is replaced, and only when refused.
    if (refusal.refused())
        refusal.change = QStringLiteral("Nothing was pasted");
    return refusal;
}

} // namespace wexo::ui
