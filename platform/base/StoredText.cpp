#include "StoredText.h"

#include "Windows1252.h"

#include <QStringList>

namespace wexo {

qsizetype StoredText::length(QStringView text)
{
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

QString StoredText::characterName(const QString& character)
{
    QStringList codes;
    for (const char32_t code : character.toUcs4())
        codes << QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("\"%1\" (%2)").arg(character, codes.join(u' '));
}

} // namespace wexo
