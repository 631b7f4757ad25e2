/*
 * Converts between row and column numbers and A1-style text, and parses reference text into
 * CellRange values. Columns use letters counted from 1 with no zero digit: columnName builds them
 * and columnNumber reads them, and cell and range write text from them. The QString parseArea
 * reads one or two parts through readPart, then turns parts lacking rows or columns into whole
 * columns or rows. The UTF-8 overload reads a plain cell straight from the bytes and hands
 * anything else to it, and parseAreas splits a list and throws on the first bad piece.
 */
#include "A1Reference.h"

#include "SheetError.h"

namespace wexo::sheet {

namespace {

// Reads "$"? letters "$"? digits from text at pos; either part may be absent
// as the caller allows. Returns false when nothing of the expected form is
// there.
struct Part
{
    // Zero marks a row or column the text did not give.
    int row = 0;
    int col = 0;
};

bool readPart(const QString& text, qsizetype& pos, Part& part)
{
    qsizetype p = pos;
    if (p < text.size() && text[p] == QLatin1Char('$'))
        ++p;
    const qsizetype lettersStart = p;
    // Only ASCII letters count, so a non-ASCII letter ends the column name.
    while (p < text.size() && text[p].isLetter() && text[p].unicode() < 128)
        ++p;
    const QString letters = text.mid(lettersStart, p - lettersStart);
    if (!letters.isEmpty()) {
        part.col = A1Reference::columnNumber(letters);
        // More than three letters, or a column past MaxCol, gives 0 and fails the part.
        if (part.col == 0)
            return false;
    }
    if (p < text.size() && text[p] == QLatin1Char('$'))
        ++p;
    const qsizetype digitsStart = p;
    while (p < text.size() && text[p].isDigit())
        ++p;
    if (p > digitsStart) {
        bool ok = false;
        const qlonglong row = text.mid(digitsStart, p - digitsStart).toLongLong(&ok);
        // A row of 0 ("A0") or past MaxRow fails the part.
        if (!ok || row < 1 || row > MaxRow)
            return false;
        part.row = int(row);
    }
    // A lone "$" or an empty part fails here, and pos stays where it was.
    if (part.row == 0 && part.col == 0)
        return false;
    pos = p;
    return true;
}

} // namespace

QString A1Reference::columnName(int col)
{
    QString name;
    while (col > 0) {
        // Example: col 28 gives rest 1 ("B") and col 1, which then gives rest 0 ("A"), so the name
        // is "AB".
        const int rest = (col - 1) % 26;
        name.prepend(QLatin1Char(char('A' + rest)));
        col = (col - 1) / 26;
    }
    return name;
}

int A1Reference::columnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (const QChar ch : letters) {
        const char c = char(ch.toUpper().unicode());
        if (c < 'A' || c > 'Z')
            return 0;
        // Example: "AB" gives 1, then 1*26+2 = 28.
        col = col * 26 + (c - 'A' + 1);
    }
    return col <= MaxCol ? col : 0;
}

QString A1Reference::cell(int row, int col, bool absolute)
{
    const QString dollar = absolute ? QStringLiteral("$") : QString();
    return dollar + columnName(col) + dollar + QString::number(row);
}

QString A1Reference::range(const CellRange& range, bool absolute)
{
    if (range.r1 == range.r2 && range.c1 == range.c2)
        return cell(range.r1, range.c1, absolute);
    return cell(range.r1, range.c1, absolute) + QLatin1Char(':') +
           cell(range.r2, range.c2, absolute);
}

std::optional<CellRange> A1Reference::parseArea(const QString& input)
{
    const QString text = input.trimmed();
    qsizetype pos = 0;
    Part first;
    if (!readPart(text, pos, first))
        return std::nullopt;
    // A single part stands for a one-cell range.
    Part second = first;
    const bool isPair = pos < text.size() && text[pos] == QLatin1Char(':');
    if (isPair) {
        ++pos;
        second = Part();
        if (!readPart(text, pos, second))
            return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    // Example: "A:C" has columns 1 and 3 and no rows, so it covers rows 1 to MaxRow; a mix such as
    // "A:C3" is rejected below.
    const bool wholeCols = isPair && !first.row && !second.row && first.col && second.col;
    const bool wholeRows = isPair && !first.col && !second.col && first.row && second.row;
    if (!wholeCols && !wholeRows && (!first.row || !first.col || !second.row || !second.col))
        return std::nullopt;
    CellRange r;
    // min and max put the corners in order, so "C4:B3" reads as B3:C4.
    r.r1 = wholeCols ? 1 : std::min(first.row, second.row);
    r.r2 = wholeCols ? MaxRow : std::max(first.row, second.row);
    r.c1 = wholeRows ? 1 : std::min(first.col, second.col);
    r.c2 = wholeRows ? MaxCol : std::max(first.col, second.col);
    return r;
}

std::optional<CellRange> A1Reference::parseArea(std::string_view utf8)
{
    // Capital letters, then digits without a leading zero, naming a cell on
    // the sheet; anything else takes the general reading.
    std::size_t p = 0;
    int col = 0;
    for (; p < utf8.size() && p < 3 && utf8[p] >= 'A' && utf8[p] <= 'Z'; ++p)
        col = col * 26 + (utf8[p] - 'A' + 1);
    const std::size_t digitsStart = p;
    int row = 0;
    // At most seven digits are read, so the row cannot overflow an int.
    for (; p < utf8.size() && p - digitsStart < 7 && utf8[p] >= '0' && utf8[p] <= '9'; ++p)
        row = row * 10 + (utf8[p] - '0');
    // Example: "B12" gives column 2, row 12; "B012", "b12" or "$B$3" take the general reading.
    const bool plain = digitsStart > 0 && p > digitsStart && p == utf8.size() &&
                       utf8[digitsStart] != '0' && col <= MaxCol && row <= MaxRow;
    if (plain)
        return CellRange::cell(row, col);
    return parseArea(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

QList<CellRange> A1Reference::parseAreas(const QString& text)
{
    QList<CellRange> areas;
    QString normalized = text;
    // ";" separates areas as "," does; an empty piece, as in "A1,,B2", fails and throws with the
    // whole text.
    normalized.replace(QLatin1Char(';'), QLatin1Char(','));
    for (QString part : normalized.split(QLatin1Char(','))) {
        // Everything up to the last "!" is dropped.
        const qsizetype bang = part.lastIndexOf(QLatin1Char('!'));
        if (bang >= 0)
            part = part.mid(bang + 1);
        const auto area = parseArea(part);
        if (!area)
            throw SheetError(SheetError::BadReference,
                             QStringLiteral("Not a cell reference: %1").arg(text));
        areas.append(*area);
    }
    return areas;
}

} // namespace wexo::sheet
