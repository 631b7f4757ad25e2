#include "TextLengthRefusal.h"

#include "platform/base/StoredText.h"

#include <QLocale>

namespace wexo::ui {

QString TextLengthRefusal(const QString& holder, QStringView text)
{
    const qsizetype length = StoredText::length(text);
    if (length <= StoredText::Bound)
        return {};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString counted =
        length == text.size()
            ? QString()
            : QStringLiteral(" as stored, where each apostrophe or double quote counts four "
                             "characters and each line break two");
    return QStringLiteral("%1 holds at most %2 characters; this entry has %3%4.")
        .arg(holder, english.toString(qlonglong(StoredText::Bound)),
             english.toString(qlonglong(length)), counted);
}

} // namespace wexo::ui
