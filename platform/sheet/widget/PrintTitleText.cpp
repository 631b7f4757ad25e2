#include "PrintTitleText.h"

#include <QLocale>
#include <optional>

namespace wexo::sheet {

namespace {

// The text a one-letter code stands for, or nullopt when the letter is no code.
std::optional<QString> codeValue(QChar code, const PrintPageFacts& facts)
{
    // Dates and times print in the US form whatever the machine's locale.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    switch (code.toUpper().unicode()) {
    case 'P':
        return QString::number(facts.page);
    case 'N':
        return QString::number(facts.pageCount);
    case 'F':
        return facts.bookTitle;
    case 'A':
        return facts.sheetName;
    case 'D':
        return facts.printedAt.date().toString(QStringLiteral("MM/dd/yyyy"));
    case 'T':
        return us.toString(facts.printedAt.time(), QStringLiteral("hh:mm AP"));
    case '&':
        return QStringLiteral("&");
    default:
        return std::nullopt;
    }
}

} // namespace

PrintTitleText PrintTitleText::expand(const QString& text, const PrintPageFacts& facts)
{
    PrintTitleText result;
    QString* part = &result.centre;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('&') || i + 1 == text.size()) {
            part->append(ch);
            continue;
        }
        const QChar code = text.at(i + 1);
        switch (code.toUpper().unicode()) {
        case 'L':
            part = &result.left;
            ++i;
            continue;
        case 'C':
            part = &result.centre;
            ++i;
            continue;
        case 'R':
            part = &result.right;
            ++i;
            continue;
        default:
            break;
        }
        if (const auto value = codeValue(code, facts)) {
            part->append(*value);
            ++i;
        } else {
            part->append(ch);
        }
    }
    return result;
}

} // namespace wexo::sheet
