#include "StoredTextRefusal.h"

#include "platform/base/StoredText.h"

#include <QLocale>

namespace wexo::ui {

StoredTextRefusal StoredTextRefusal::of(const QString& holder, QStringView text)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const qsizetype length = StoredText::length(text);
    if (length > StoredText::Bound) {
        const QString counted =
            length == text.size()
                ? QString()
                : QStringLiteral(" as stored, where each apostrophe or double quote counts four "
                                 "characters and each line break two");
        return {QStringLiteral("%1 holds at most %2 characters; this entry has %3%4.")
                    .arg(holder, english.toString(qlonglong(StoredText::Bound)),
                         english.toString(qlonglong(length)), counted),
                QStringLiteral("Shorten it")};
    }
    const QString character = StoredText::unwritable(text);
    if (character.isEmpty())
        return {};
    return {QStringLiteral("%1 cannot hold the character %2: the state's submission file is "
                           "written in the Windows-1252 code page, which has no such character, "
                           "so the export could not carry it.")
                .arg(holder, StoredText::characterName(character)),
            QStringLiteral("Remove or replace it")};
}

} // namespace wexo::ui
