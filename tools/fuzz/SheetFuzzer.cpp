// Feeds arbitrary bytes to the formula parser and evaluator, to the number
// format renderer and reader, and to the workbook readers (whole .xlsx and
// .ods packages). The first byte chooses the target.
//
// Beyond "no crash, no sanitizer report" it checks that a formula the book
// accepts is written back as text that parses again, to the same formula,
// and that it computes as an array formula over a block too.
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace wexo::sheet;

namespace {

void fuzzFormula(const QString& text)
{
    Book book;
    Sheet& sheet = book.sheet(1);
    sheet.setNumber(1, 1, 3);
    sheet.setConstant(1, 2, CellValue::text(QStringLiteral("x")));
    book.defineName(QStringLiteral("Total"), QStringLiteral("Sheet1!$A$1:$B$2"));
    // A name that reads as a cell too: a bare "ab2" is the name.
    book.defineName(QStringLiteral("ab2"), QStringLiteral("{1;2;3}"));
    try {
        sheet.setFormula(3, 3, text, false);
    } catch (const SheetError&) {
        return;
    }
    (void)sheet.value(3, 3);
    (void)sheet.shownText(3, 3);
    const QString written = sheet.formula(3, 3);
    try {
        sheet.setFormula(4, 4, written, false);
    } catch (const SheetError&) {
        std::abort(); // the engine cannot read what it wrote
    }
    // What it wrote reads as the same formula: written again, it is the
    // same text (a number or a sheet name read otherwise would change it).
    if (sheet.formula(4, 4) != written)
        std::abort();
    // The same formula entered as an array formula over a block, computed
    // as an array there.
    sheet.setArrayFormula(CellRange{5, 5, 6, 7}, text, false);
    for (int row = 5; row <= 6; ++row) {
        for (int col = 5; col <= 7; ++col)
            (void)sheet.shownText(row, col);
    }
}

void fuzzNumberFormat(const std::uint8_t* data, std::size_t size)
{
    double value = 0;
    if (size < sizeof value)
        return;
    std::memcpy(&value, data, sizeof value);
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof value),
                                           qsizetype(size - sizeof value));
    const wexo::NumberFormat format(code);
    const QString shown = format.formatNumber(value);
    (void)format.formatText(code);
    (void)wexo::NumberFormat::parseShownText(code);
    (void)wexo::NumberFormat::parseShownText(shown);
}

// A workbook package: whatever it holds, the reader either fills the book
// or refuses the file with 20012; then the book is read as a caller would.
void fuzzWorkbook(const std::uint8_t* data, std::size_t size)
{
    Book book;
    try {
        WorkbookImport::readBytes(book,
                                  QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                  QStringLiteral("fuzz"));
    } catch (const SheetError& e) {
        if (e.number() != SheetError::FileNotOpened)
            std::abort();
        return;
    }
    book.recalc();
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const Sheet& sheet = book.sheet(s);
        for (int row = 1; row <= std::min(sheet.lastRow(), 50); ++row) {
            for (int col = 1; col <= std::min(sheet.lastCol(), 20); ++col)
                (void)sheet.shownText(row, col);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        fuzzFormula(
            QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        break;
    case 1:
        fuzzNumberFormat(data + 1, size - 1);
        break;
    default:
        fuzzWorkbook(data + 1, size - 1);
        break;
    }
    return 0;
}
