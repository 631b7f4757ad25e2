// What a book read from an .xlsx may hold: its sheets are read a piece at a
// time and bounded by the cells the book will hold, not by the bytes of
// their XML. A ledger shaded across its width, which the reference
// spreadsheet saves with a cell for each shaded place (zebrarows.xlsx, see
// make_zebra.py, written longer here in the same shape), opens as the same
// ledger in .ods does; a file made to exhaust memory is refused before it
// has, naming the file, the sheet and the cell.
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"
#include "platform/sheet/io/ZipDirectory.h"
#include "platform/sheet/io/ZipEntryStream.h"
#include "platform/sheet/io/ZipWriter.h"

#include <QColor>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <vector>

using namespace wexo::sheet;

namespace {

const QByteArray SheetPart = "xl/worksheets/sheet1.xml";
const QByteArray StringsPart = "xl/sharedStrings.xml";

QByteArray zebraRows()
{
    QFile file(QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/zebrarows.xlsx"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A part of a package, whole.
QByteArray part(const QByteArray& package, const QByteArray& name)
{
    const ZipDirectory directory(package, 100);
    const ZipDirectory::Entry* entry = directory.find(QString::fromUtf8(name));
    EXPECT_TRUE(entry) << name.toStdString();
    QByteArray whole;
    ZipEntryStream stream(package, directory, *entry);
    for (QByteArray piece = stream.next(); !piece.isEmpty(); piece = stream.next())
        whole += piece;
    return whole;
}

// The sheet part of zebrarows.xlsx with its cells in place of the
// reference spreadsheet's.
QByteArray withCells(const QByteArray& sheet, const QByteArray& cells)
{
    const qsizetype from = sheet.indexOf("<sheetData>") + qsizetype(strlen("<sheetData>"));
    const qsizetype to = sheet.indexOf("</sheetData>");
    return sheet.left(from) + cells + sheet.mid(to);
}

// "<c r=\"" and the name of the column, for columns 1 to 1,024.
const QByteArray& cellStart(int col)
{
    static const std::vector<QByteArray> starts = [] {
        std::vector<QByteArray> names(1025);
        for (int col = 1; col <= 1024; ++col) {
            QByteArray letters;
            for (int c = col; c > 0; c = (c - 1) / 26)
                letters.prepend(char('A' + (c - 1) % 26));
            names[std::size_t(col)] = "<c r=\"" + letters;
        }
        return names;
    }();
    return starts[std::size_t(col)];
}

// A row as the reference spreadsheet writes it.
QByteArray row(int number, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(number) +
           "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
           "outlineLevel=\"0\" collapsed=\"false\">" +
           cells + "</row>";
}

// A ledger of rows lines as the reference spreadsheet saves zebrarows.*:
// each row "Line n" (shared string n-1) and n, every even one shaded across
// the 1,024 columns by a cell of the shaded format (1) for each place.
QByteArray ledger(int rows)
{
    QByteArray cells;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        const QByteArray s = r % 2 == 0 ? "1" : "0";
        QByteArray line = "<c r=\"A" + n + "\" s=\"" + s + "\" t=\"s\"><v>" +
                          QByteArray::number(r - 1) + "</v></c><c r=\"B" + n + "\" s=\"" + s +
                          "\" t=\"n\"><v>" + n + "</v></c>";
        for (int c = 3; r % 2 == 0 && c <= 1024; ++c)
            line.append(cellStart(c)).append(n).append("\" s=\"1\"/>");
        cells += row(r, line);
    }
    return cells;
}

QByteArray lines(int rows)
{
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "count=\"" +
                         QByteArray::number(rows) + "\" uniqueCount=\"" + QByteArray::number(rows) +
                         "\">";
    for (int r = 1; r <= rows; ++r)
        strings += "<si><t xml:space=\"preserve\">Line " + QByteArray::number(r) + "</t></si>";
    return strings + "</sst>";
}

// The resident memory of the process, or its peak (VmHWM), in MB.
double megabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toDouble() /
                   1024;
    }
    return -1;
}

// How far the process's resident memory rose above what it held before
// while run ran, in MB.
double peakGrowth(const std::function<void()>& run)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    EXPECT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
    clear.close();
    const double before = megabytes("VmRSS:");
    run();
    return megabytes("VmHWM:") - before;
}

} // namespace

// 20,000 lines, every other one shaded across the sheet: the sheet part
// expands to some 226 MB (past the 128 MB a part read whole may take), yet
// the book holds each line's cells and one shaded cell a run.
TEST(SheetBound, ALedgerShadedAcrossItsWidthOpensAsItsOdsDoes)
{
    constexpr int Rows = 20000;
    const QByteArray fixture = zebraRows();
    QByteArray sheet = withCells(part(fixture, SheetPart), ledger(Rows));
    ASSERT_GT(sheet.size(), 200 * 1024 * 1024);
    QByteArray package = ZipWriter::replacing(
        fixture, {{SheetPart, std::exchange(sheet, {})}, {StringsPart, lines(Rows)}},
        ZipWriter::Packing::Stored);
    Book book;
    ASSERT_NO_THROW(WorkbookImport::readBytes(book, package, QStringLiteral("LEDGER.xlsx")));
    package.clear();
    const Sheet& ledger = book.sheet(1);
    std::size_t cells = 0;
    ledger.forEachCell([&](int, int, const Cell&) { ++cells; });
    // Each line its two cells, a shaded one the cell at its run's end too.
    EXPECT_LE(cells, std::size_t(Rows) * 5 / 2);
    EXPECT_EQ(ledger.lastCol(), 1024);
    EXPECT_EQ(ledger.value(Rows, 1), CellValue::text(QStringLiteral("Line 20000")));
    EXPECT_EQ(ledger.value(Rows, 2), CellValue::number(Rows));
    const QColor shade(0xdd, 0xee, 0xff);
    for (int col : {1, 2, 3, 500, 1024}) {
        EXPECT_EQ(ledger.format(Rows, col).patternForeground, shade) << col;
        EXPECT_EQ(ledger.format(Rows, col).patternStyle, CellFormat::Solid) << col;
        EXPECT_EQ(ledger.format(Rows - 1, col).patternStyle, CellFormat::NoPattern) << col;
    }
    EXPECT_EQ(ledger.format(Rows, 1025).patternStyle, CellFormat::NoPattern);
}

// Packages of 5 to 20 MB made to exhaust memory through their sheets, each
// refused as soon as what it holds passes the bounds, within a few hundred
// megabytes, naming the file, the sheet and, where one passes the bound,
// the cell.
TEST(SheetBound, BooksMadeToExhaustMemoryAreRefusedNamingFileSheetAndCell)
{
    // Formats: 1 a shade, 2 a thin bordered box, 3 another shade.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas."
        "openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"1\"><font><sz val=\"10\"/>"
        "<name val=\"Arial\"/></font></fonts><fills count=\"4\"><fill><patternFill "
        "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill><fill>"
        "<patternFill patternType=\"solid\"><fgColor rgb=\"FFDDEEFF\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFEEDD\"/></patternFill>"
        "</fill></fills><borders count=\"2\"><border/><border><left style=\"thin\"/><right "
        "style=\"thin\"/><top style=\"thin\"/><bottom style=\"thin\"/></border></borders>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/><xf "
        "numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\"/><xf numFmtId=\"0\" "
        "fontId=\"0\" fillId=\"0\" borderId=\"1\"/><xf numFmtId=\"0\" fontId=\"0\" fillId=\"3\" "
        "borderId=\"0\"/></cellXfs></styleSheet>";
    // Rows of 1,000 cells, each its place and then what cell(col) gives.
    const auto rows = [](int count, const std::function<const char*(int)>& cell) {
        QByteArray cells;
        for (int r = 1; r <= count; ++r) {
            const QByteArray n = QByteArray::number(r);
            QByteArray line;
            for (int c = 1; c <= 1000; ++c)
                line.append(cellStart(c)).append(n).append(cell(c));
            cells += row(r, line);
        }
        return cells;
    };
    const QString tooMany = QStringLiteral("the book would hold more than 4,000,000 cells");
    const QString where = QStringLiteral("sheet Rows (xl/worksheets/sheet1.xml)");
    const struct
    {
        const char* what;
        std::function<QByteArray()> cells;
        QString refusal;
    } books[] = {
        {"140 MB of rows that hold nothing",
         [] {
             QByteArray cells;
             for (int r = 1; cells.size() < 140 * 1024 * 1024; ++r)
                 cells += "<row r=\"" + QByteArray::number(r) + "\"/>";
             return cells;
         },
         where + QStringLiteral(": the sheets run to ")},
        {"4,100,000 cells of a number",
         [&] { return rows(4100, [](int) { return "\"><v>1</v></c>"; }); },
         where + QStringLiteral(", cell A4001: ") + tooMany},
        {"4,100,000 empty places in a bordered box",
         [&] { return rows(4100, [](int) { return "\" s=\"2\"/>"; }); },
         where + QStringLiteral(", cell A4001: ") + tooMany},
        {"4,100,000 empty places shaded by turns",
         [&] { return rows(4100, [](int c) { return c % 2 ? "\" s=\"1\"/>" : "\" s=\"3\"/>"; }); },
         where + QStringLiteral(", cell A4001: ") + tooMany},
    };
    const QByteArray fixture = zebraRows();
    const QByteArray sheet = part(fixture, SheetPart);
    for (const auto& book : books) {
        SCOPED_TRACE(book.what);
        const QByteArray package = ZipWriter::replacing(
            fixture, {{SheetPart, withCells(sheet, book.cells())}, {"xl/styles.xml", styles}},
            ZipWriter::Packing::Deflated);
        QString refusal;
        const double growth = peakGrowth([&] {
            Book read;
            try {
                WorkbookImport::readBytes(read, package, QStringLiteral("/forms/HOSTILE.xlsx"));
            } catch (const SheetError& e) {
                EXPECT_EQ(e.number(), SheetError::FileNotOpened);
                refusal = e.description();
            }
            EXPECT_EQ(read.sheet(1).lastRow(), 0);
        });
        EXPECT_TRUE(refusal.startsWith(
            QStringLiteral("The workbook /forms/HOSTILE.xlsx could not be read: ") + book.refusal))
            << refusal.toStdString();
        EXPECT_LT(growth, 400) << "MB";
    }
}
