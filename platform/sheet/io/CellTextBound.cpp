/*
 * Counts the length of a cell text the way LEN counts it and builds the refusal for a text longer
 * than Calculator::MaxTextLength.
 */
#include "CellTextBound.h"

#include "platform/sheet/Calculator.h"

#include <algorithm>

namespace wexo::sheet::CellTextBound {

qsizetype utf8Characters(std::string_view piece)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a four-byte character
    // counts once and pieces split inside a character still sum right.
    return std::count_if(piece.begin(), piece.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

qsizetype characters(QStringView text)
{
    // Low surrogates are skipped, so a surrogate pair counts as one character.
    return std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isLowSurrogate(); });
}

bool fits(qsizetype characters)
{
    return characters <= Calculator::MaxTextLength;
}

std::runtime_error tooLong(const QString& where, const QString& cell)
{
    return std::runtime_error(QStringLiteral("%1: the text of cell %2 is longer than %3 characters")
                                  .arg(where, cell)
                                  .arg(Calculator::MaxTextLength)
                                  .toStdString());
}

} // namespace wexo::sheet::CellTextBound
