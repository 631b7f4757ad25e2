// wexo-bench-sheetload: the load of a large template, first of a sheet
// shaded every other row across its width for 20,000 rows (as the reference
// spreadsheet saves it: its looks must cost what the book holds, not its
// styled area) beside liborcus's own reading, the shade given to the
// columns (.ods) and again given to the cells of each shaded row (.ods, and
// .xlsx, where each shaded place is a cell of its own: the package's sheet
// expands to some 200 MB; the peak memory of each load and of liborcus's
// shown apart). Generates a workbook
// of 20,000 cells, 3,000 of them formulas, reads and recalculates it with
// the spreadsheet component, and times the same file through liborcus's own
// command-line reader with no output (the parse-only floor) in the same run.
// Then computes a book of running totals, each of 20,000 rows summing the
// whole column (SUM(A$1:A$20000)), by a recalculation and again one cell at
// a time as a form's load reads it: its cost grows with the rows squared
// unless the one area is read once. Beside it, running totals of one area
// per row (SUM(A$1:An) in row n), whose cost grows with the rows squared
// whatever is kept, at 10,000 and 20,000 rows, and the recalculation of the
// 10,000-row book after one edit: keeping areas must not make them slower
// nor take more memory (the process's peak after them is shown).
// Last, the 10,000-row book with one SUBTOTAL(109,...) over its totals,
// loaded and then read as a form's load reads it: with a row hidden before
// each read, as the template engine hides rows, and without: hiding
// computes again only the subtotal, so the two stay close. Then a book of array formulas over
// 20,000 rows (a conditional sum, a maximum, a count, and one filling 20,000 cells), read and
// computed beside the parse-only floor of that file. Last, ten cells of LARGE, SMALL and RANK
// applied at each of 8,000 places of an array beside the 8,000 cells they take whole, each just
// under the bound on what such a call may read counted place by place (64 million cells), computed
// by a recalculation. Then a circle over a range, 8,000 cells each adding its row to the sum of
// the whole column, as formulas and as one array formula, beside the same formulas over a column of
// constants: finding the circle must cost what the cells cost, not their square; again with 20,000
// cells. Last, a chain of
// 20,000 cells each reading the next through a range between two OFFSETs, beside the same chain
// with the range written out: a chain a reference function finds costs what its cells cost.
//
//   wexo-bench-sheetload [--keep FILE]
#include "../BestOf.h"
#include "XlsxWriter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <sys/resource.h>

using wexo::bench::bestOf;
using wexo::bench::ms;
using wexo::bench::Runs;

namespace {

// The process's peak resident memory so far, in MB.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// A book of running totals of one area per row: 1 in each cell of column
// A, SUM(A$1:An) in row n of column B.
void fillGrowingTotals(wexo::sheet::Sheet& sheet, int rows)
{
    for (int r = 1; r <= rows; ++r) {
        sheet.setNumber(r, 1, 1);
        sheet.setFormula(r, 2, QStringLiteral("SUM(A$1:A%1)").arg(r), false);
    }
}

// Whether row n of column B holds n plus what every row gained.
bool growingTotalsRight(const wexo::sheet::Sheet& sheet, int rows, double gain)
{
    bool right = true;
    for (int r = 1; r <= rows; ++r)
        right = right && sheet.number(r, 2) == r + gain;
    return right;
}

constexpr int Rows = 1000;
constexpr int DataCols = 17; // a label and sixteen amounts per row

double amount(int row, int col)
{
    return ((row * 17 + col * 31) % 4000) / 4.0;
}

QString generate(const QString& path, double& expectedTotal)
{
    XlsxWriter writer(QStringLiteral("###,##0.00;-###,##0.00;;\\(\\N\\O\\ \\V\\A\\L\\U\\E\\)"));
    const int data = writer.addSheet(QStringLiteral("Data"));
    const int form = writer.addSheet(QStringLiteral("Form"));
    expectedTotal = 0;
    for (int r = 1; r <= Rows; ++r) {
        writer.setText(data, r, 1, QStringLiteral("Line %1").arg(r));
        double rowSum = 0;
        for (int c = 2; c <= DataCols; ++c) {
            writer.setNumber(data, r, c, amount(r, c));
            rowSum += amount(r, c);
        }
        expectedTotal += std::round(rowSum * 1.05 * 100) / 100;
        writer.setFormula(form, r, 1, QStringLiteral("SUM(Data!B%1:Q%1)").arg(r));
        writer.setFormula(form, r, 2, QStringLiteral("ROUND(A%1*1.05,2)").arg(r));
        writer.setFormula(form, r, 3,
                          r == 1 ? QStringLiteral("B1")
                                 : QStringLiteral("C%1+B%2").arg(r - 1).arg(r));
    }
    writer.defineName(QStringLiteral("DataArea"), QStringLiteral("Data!$B$1:$Q$%1").arg(Rows));
    writer.defineName(QStringLiteral("GrandTotal"), QStringLiteral("Form!$C$%1").arg(Rows));
    return writer.save(path) ? path : QString();
}

constexpr int ArrayRows = 20000;

// The book of array formulas over ArrayRows rows of amounts in column A;
// expectedSum is what the conditional sum of B1 comes to.
QString generateArrays(const QString& path, double& expectedSum)
{
    XlsxWriter writer(QStringLiteral("0.00"));
    const int sheet = writer.addSheet(QStringLiteral("Arrays"));
    expectedSum = 0;
    for (int r = 1; r <= ArrayRows; ++r) {
        writer.setNumber(sheet, r, 1, amount(r, 2));
        if (amount(r, 2) > 500)
            expectedSum += amount(r, 2);
    }
    const QString all = QStringLiteral("A1:A%1").arg(ArrayRows);
    writer.setArrayFormula(sheet, 1, 1, 2, QStringLiteral("SUM(IF(%1>500,%1))").arg(all));
    writer.setArrayFormula(sheet, 2, 2, 2,
                           QStringLiteral("MAX(IF(ISNUMBER(%1),%1*1.03))").arg(all));
    writer.setArrayFormula(sheet, 3, 3, 2, QStringLiteral("COUNT(IF(%1>500,%1))").arg(all));
    writer.setArrayFormula(sheet, 1, ArrayRows, 3, QStringLiteral("%1*2").arg(all));
    return writer.save(path) ? path : QString();
}

// The parse-only floor: liborcus's own command-line reader with no output,
// in its own process; -1 when it is not there or fails.
qint64 parseFloor(const QString& path, const QString& reader = QStringLiteral("orcus-xlsx"))
{
    const QString orcus = QStandardPaths::findExecutable(reader);
    if (orcus.isEmpty())
        return -1;
    return bestOf([&] {
        QProcess process;
        process.start(orcus, {QStringLiteral("-f"), QStringLiteral("none"), path});
        // Its exit code says nothing in this version (1 after a good read);
        // a failed read is told on standard error.
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
               process.readAllStandardError().isEmpty();
    });
}

// Reads and computes the book of array formulas; false when a value is wrong.
bool timeArrays(QTextStream& out, const QString& path)
{
    double expectedSum = 0;
    if (generateArrays(path, expectedSum).isEmpty()) {
        out << "could not write " << path << '\n';
        return false;
    }
    double sum = 0;
    double count = 0;
    double last = 0;
    const qint64 load = bestOf([&] {
        wexo::sheet::Book book;
        wexo::sheet::WorkbookImport::read(book, path);
        book.recalc();
        const wexo::sheet::Sheet& sheet = book.sheet(1);
        sum = sheet.number(1, 2);
        count = sheet.number(3, 2);
        last = sheet.number(ArrayRows, 3);
        return true;
    });
    const qint64 floor = parseFloor(path);
    out << "array formulas over " << ArrayRows << " rows (conditional sum, maximum, count, "
        << ArrayRows << " cells of one array): load + recalc " << ms(load) << " ms";
    if (floor >= 0)
        out << ", orcus-xlsx -f none " << ms(floor) << " ms, ratio "
            << QString::number(double(load) / double(floor), 'f', 2);
    out << "; sum " << QString::number(sum, 'f', 2) << " (expected "
        << QString::number(expectedSum, 'f', 2) << "), count " << count << '\n';
    return load >= 0 && std::fabs(sum - expectedSum) < 0.005 && count > 0 &&
           last == 2 * amount(ArrayRows, 2);
}

constexpr int RankedRows = 8000;

// Computes the ten cells of LARGE, SMALL and RANK at each place of
// ROW(A1:A8000) over A1:A8000 (distinct amounts); false when one is wrong.
bool timeRankedPlaces(QTextStream& out)
{
    const QString all = QStringLiteral("A1:A%1").arg(RankedRows);
    const QString formulas[] = {
        QStringLiteral("SUMPRODUCT(LARGE(%1,ROW(%1)))"),
        QStringLiteral("SUMPRODUCT(SMALL(%1,ROW(%1)))"),
        QStringLiteral("SUMPRODUCT(RANK(%1,%1))"),
        QStringLiteral("SUMPRODUCT(RANK(%1,%1,1))"),
    };
    constexpr int Cells = 10;
    double total = 0;
    double ranks = 0;
    const qint64 elapsed = bestOf([&] {
        wexo::sheet::Book book;
        wexo::sheet::Sheet& sheet = book.current();
        for (int r = 1; r <= RankedRows; ++r)
            sheet.setNumber(r, 1, (r * 7919) % RankedRows + 0.25);
        for (int i = 0; i < Cells; ++i)
            sheet.setFormula(i + 1, 2, formulas[i % 4].arg(all), false);
        book.recalc();
        total = 0;
        for (int r = 1; r <= RankedRows; ++r)
            total += sheet.number(r, 1);
        ranks = double(RankedRows) * (RankedRows + 1) / 2;
        bool right = true;
        for (int i = 0; i < Cells; ++i)
            right = right && std::fabs(sheet.number(i + 1, 2) - (i % 4 < 2 ? total : ranks)) < 1e-6;
        return right;
    });
    out << Cells << " cells of LARGE, SMALL and RANK at each of " << RankedRows
        << " places beside the " << RankedRows << " cells they take whole (64 million reads "
        << "each, counted place by place): recalc " << ms(elapsed) << " ms"
        << (elapsed < 0 ? " (a value is wrong)" : "") << '\n';
    return elapsed >= 0;
}

// Computes A1:An each adding its row to the sum of the whole column
// (=ROW()+SUM($A$1:$A$n), a circle of n cells, "#CIRC!" each), as n
// formulas and as one array formula, beside its floor: the same formulas
// over a column of constants beside them, which make no circle; false when
// a value is wrong.
bool timeCircularRange(QTextStream& out, int rows)
{
    const QString circle = QStringLiteral("ROW()+SUM($A$1:$A$%1)").arg(rows);
    const wexo::sheet::CellValue circular =
        wexo::sheet::CellValue::error(wexo::sheet::CellValue::Error::Circular);
    const auto time = [&](bool array, bool constants) {
        return bestOf([&] {
            wexo::sheet::Book book;
            wexo::sheet::Sheet& sheet = book.current();
            const QString formula =
                constants ? QStringLiteral("ROW()+SUM($B$1:$B$%1)").arg(rows) : circle;
            for (int r = 1; r <= rows; ++r) {
                if (constants)
                    sheet.setNumber(r, 2, 1);
                if (!array)
                    sheet.setFormula(r, 1, formula, false);
            }
            if (array)
                sheet.setArrayFormula({1, 1, rows, 1}, formula, false);
            book.recalc();
            // Beside constants each row's formula gives its row and the
            // column's sum (the array formula its first row's).
            bool right = true;
            for (int r = 1; r <= rows; ++r) {
                const double total = (array ? 1 : r) + rows;
                right = right && sheet.value(r, 1) ==
                                     (constants ? wexo::sheet::CellValue::number(total) : circular);
            }
            return right;
        });
    };
    const qint64 formulas = time(false, false);
    const qint64 array = time(true, false);
    const qint64 floor = time(false, true);
    const qint64 arrayFloor = time(true, true);
    out << "a circle over a range: " << rows << " cells of " << circle << ": recalc "
        << ms(formulas) << " ms as formulas, " << ms(array)
        << " ms as one array formula; over a column of constants " << ms(floor) << " ms and "
        << ms(arrayFloor) << " ms; peak memory " << peakMegabytes() << " MB\n";
    return formulas >= 0 && array >= 0 && floor >= 0 && arrayFloor >= 0;
}

constexpr int ChainRows = 20000;

// Computes A1:A20000 each one more than the cell below, read through a range
// whose ends are OFFSET (=SUM(OFFSET(An,1,0):OFFSET(An,1,0))+1, A20001 1),
// beside its floor: the same chain read through the range written out
// (=SUM(An+1:An+1)+1), which the ordered recalculation walks without
// reference functions; false when A1 is not 20,001.
bool timeOffsetChain(QTextStream& out)
{
    const auto time = [&](bool offsets) {
        return bestOf([&] {
            wexo::sheet::Book book;
            wexo::sheet::Sheet& sheet = book.current();
            for (int r = 1; r <= ChainRows; ++r)
                sheet.setFormula(
                    r, 1,
                    offsets ? QStringLiteral("SUM(OFFSET(A%1,1,0):OFFSET(A%1,1,0))+1").arg(r)
                            : QStringLiteral("SUM(A%1:A%1)+1").arg(r + 1),
                    false);
            sheet.setNumber(ChainRows + 1, 1, 1);
            book.recalc();
            return sheet.number(1, 1) == ChainRows + 1;
        });
    };
    const qint64 chain = time(true);
    const qint64 floor = time(false);
    out << "a chain of " << ChainRows << " cells through OFFSET ends: recalc " << ms(chain)
        << " ms; through ranges written out " << ms(floor) << " ms; peak memory " << peakMegabytes()
        << " MB\n";
    return chain >= 0 && floor >= 0;
}

constexpr int LookupKeys = 20000;
constexpr int Lookups = 200;

// Computes 200 approximate MATCHes over 20,000 sorted keys (2, 4, ... in
// A1:A20000), by a recalculation and again one cell at a time as a form's
// load reads them: the keys need be read once per recalculation, not once
// per lookup; false when a place is wrong.
bool timeApproximateLookups(QTextStream& out)
{
    const auto time = [&](bool recalc) {
        return bestOf([&] {
            wexo::sheet::Book book;
            wexo::sheet::Sheet& sheet = book.current();
            for (int r = 1; r <= LookupKeys; ++r)
                sheet.setNumber(r, 1, 2.0 * r);
            for (int k = 1; k <= Lookups; ++k)
                sheet.setFormula(k, 2,
                                 QStringLiteral("MATCH(%1,$A$1:$A$%2,1)")
                                     .arg(k * (2 * LookupKeys / Lookups) - 1)
                                     .arg(LookupKeys),
                                 false);
            if (recalc)
                book.recalc();
            bool right = true;
            for (int k = 1; k <= Lookups; ++k)
                right = right && sheet.number(k, 2) == k * (LookupKeys / Lookups) - 1;
            return right;
        });
    };
    const qint64 recalculated = time(true);
    const qint64 read = time(false);
    out << Lookups << " approximate MATCHes over " << LookupKeys << " sorted keys: recalc "
        << ms(recalculated) << " ms, read cell by cell " << ms(read) << " ms\n";
    return recalculated >= 0 && read >= 0;
}

} // namespace

constexpr int ZebraRows = 20000;

// Saves an .ods package of one content part.
bool saveOds(const QString& path, const QByteArray& content)
{
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest xmlns:manifest=\"urn:"
        "oasis:names:tc:opendocument:xmlns:manifest:1.0\"><manifest:file-entry "
        "manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument."
        "spreadsheet\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/></manifest:manifest>";
    return saveStoredZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                {"META-INF/manifest.xml", manifest},
                                {"content.xml", content}});
}

// A sheet shaded every other row across its width, as the reference
// spreadsheet saves it as .ods: the shade is its columns' default look, and
// each row between holds a run of plain cells across the sheet.
bool writeZebra(const QString& path)
{
    QByteArray rows;
    const QByteArray row = "<table:table-row table:style-name=\"ro1\">";
    for (int r = 1; r <= ZebraRows; ++r) {
        rows += row;
        rows += r % 2 == 1 ? "<table:table-cell table:number-columns-repeated=\"16384\"/>"
                           : "<table:table-cell table:style-name=\"Default\" "
                             "table:number-columns-repeated=\"16384\"/>";
        rows += "</table:table-row>";
    }
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.3\"><office:automatic-styles><style:style style:name=\"ce1\" "
        "style:family=\"table-cell\" style:parent-style-name=\"Default\"><style:table-cell-"
        "properties fo:background-color=\"#ddeeff\"/></style:style></office:automatic-styles>"
        "<office:body><office:spreadsheet><table:table table:name=\"Zebra\"><table:table-column "
        "table:number-columns-repeated=\"16384\" table:default-cell-style-name=\"ce1\"/>" +
        rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
    return saveOds(path, content);
}

// Reads the zebra book beside its floor; false when its looks are lost.
bool timeZebra(QTextStream& out, const QString& path)
{
    if (!writeZebra(path)) {
        out << "could not write " << path << '\n';
        return false;
    }
    bool shaded = false;
    const qint64 load = bestOf([&] {
        wexo::sheet::Book book;
        wexo::sheet::WorkbookImport::read(book, path);
        const wexo::sheet::Sheet& sheet = book.sheet(1);
        shaded = sheet.format(ZebraRows - 1, 100).patternStyle != 0 &&
                 sheet.format(ZebraRows, 100).patternStyle == 0;
        return true;
    });
    const qint64 floor = parseFloor(path, QStringLiteral("orcus-ods"));
    out << "zebra book: " << ZebraRows << " rows shaded every other one across the sheet (.ods): "
        << "load " << ms(load) << " ms";
    if (floor >= 0)
        out << ", orcus-ods -f none " << ms(floor) << " ms, ratio "
            << QString::number(double(load) / double(floor), 'f', 2);
    out << "; peak memory " << peakMegabytes() << " MB; looks " << (shaded ? "kept" : "LOST")
        << '\n';
    return load >= 0 && shaded;
}

// A sheet shaded every other row through the cells of each row, as the
// reference spreadsheet saves it as .ods when most rows are plain: each
// shaded row is its cells and then one shaded cell repeated to the end of
// the spreadsheet's 1,024 columns.
bool writeZebraRows(const QString& path)
{
    QByteArray rows;
    for (int r = 1; r <= ZebraRows; ++r) {
        const QByteArray shade = r % 2 == 0 ? " table:style-name=\"ce1\"" : "";
        const QByteArray number = QByteArray::number(r);
        rows += "<table:table-row table:style-name=\"ro1\"><table:table-cell" + shade +
                " office:value-type=\"string\" calcext:value-type=\"string\"><text:p>Line " +
                number + "</text:p></table:table-cell><table:table-cell" + shade +
                " office:value-type=\"float\" office:value=\"" + number +
                "\" calcext:value-type=\"float\"><text:p>" + number +
                "</text:p></table:table-cell><table:table-cell" + shade +
                " table:number-columns-repeated=\"1022\"/></table:table-row>";
    }
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
        "office:version=\"1.3\"><office:automatic-styles><style:style style:name=\"ce1\" "
        "style:family=\"table-cell\" style:parent-style-name=\"Default\"><style:table-cell-"
        "properties fo:background-color=\"#ddeeff\"/></style:style></office:automatic-styles>"
        "<office:body><office:spreadsheet><table:table table:name=\"Rows\"><table:table-column "
        "table:number-columns-repeated=\"1024\" table:default-cell-style-name=\"Default\"/>" +
        rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
    return saveOds(path, content);
}

// The process's peak (VmHWM) or resident (VmRSS) memory, in MB.
double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return -1;
}

// The peak resident memory since the last reset, in MB, above what the
// process held at that reset; resets it after, the memory freed since
// handed back first, so that what the bench itself wrote before does not
// count.
double peakMegabytesSinceReset()
{
    static double held = 0;
    const double peak = statusMegabytes("VmHWM:") - held;
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    held = statusMegabytes("VmRSS:");
    return peak;
}

// The same sheet as the reference spreadsheet saves it as .xlsx: each
// shaded row its two cells in the shaded format and then a cell of that
// format for each empty place to the 1,024th column, some 20 KB a shaded
// row, deflated.
bool writeZebraRowsXlsx(const QString& path)
{
    XlsxWriter writer(QStringLiteral("General"), "FFDDEEFF");
    const int sheet = writer.addSheet(QStringLiteral("Rows"));
    for (int r = 1; r <= ZebraRows; ++r) {
        const bool shaded = r % 2 == 0;
        writer.setText(sheet, r, 1, QStringLiteral("Line %1").arg(r), shaded);
        writer.setNumber(sheet, r, 2, r, shaded);
        if (shaded)
            writer.setStyledEmpty(sheet, r, 3, 1024);
    }
    return writer.save(path, true);
}

// The peak resident memory of the largest child process ended so far, in
// MB: the parse floors'.
double childPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// Reads the book of shaded rows (.ods, else .xlsx) beside its floor; false
// when its looks are lost.
bool timeZebraRows(QTextStream& out, const QString& path, bool ods)
{
    if (!(ods ? writeZebraRows(path) : writeZebraRowsXlsx(path))) {
        out << "could not write " << path << '\n';
        return false;
    }
    peakMegabytesSinceReset();
    bool shaded = false;
    const qint64 load = bestOf([&] {
        wexo::sheet::Book book;
        wexo::sheet::WorkbookImport::read(book, path);
        const wexo::sheet::Sheet& sheet = book.sheet(1);
        shaded = sheet.format(ZebraRows, 100).patternStyle != 0 &&
                 sheet.format(ZebraRows - 1, 100).patternStyle == 0 &&
                 sheet.value(ZebraRows, 2) == wexo::sheet::CellValue::number(ZebraRows);
        return true;
    });
    const double peak = peakMegabytesSinceReset();
    const QString reader = ods ? QStringLiteral("orcus-ods") : QStringLiteral("orcus-xlsx");
    const qint64 floor = parseFloor(path, reader);
    out << "zebra rows: " << ZebraRows
        << " rows, every other one shaded through its cells and a run of 1,022 shaded cells ("
        << (ods ? ".ods" : ".xlsx, " + QString::number(QFileInfo(path).size() >> 20) + " MB")
        << "): load " << ms(load) << " ms";
    if (floor >= 0)
        out << ", " << reader << " -f none " << ms(floor) << " ms (peak memory "
            << childPeakMegabytes() << " MB), ratio "
            << QString::number(double(load) / double(floor), 'f', 2);
    out << "; peak memory of the load " << peak << " MB above what the process held; looks "
        << (shaded ? "kept" : "LOST") << '\n';
    return load >= 0 && shaded;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QStringList args = app.arguments();
    const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
    const QString path = keep > 0 && keep + 1 < args.size()
                             ? args[keep + 1]
                             : dir.filePath(QStringLiteral("LARGE.VTS"));
    // First, so that its peak memory is its own.
    if (!timeZebra(out, dir.filePath(QStringLiteral("ZEBRA.ods"))))
        return 1;
    if (!timeZebraRows(out, dir.filePath(QStringLiteral("ZEBRAROWS.ods")), true) ||
        !timeZebraRows(out, dir.filePath(QStringLiteral("ZEBRAROWS.xlsx")), false))
        return 1;
    double expected = 0;
    if (generate(path, expected).isEmpty()) {
        out << "could not write " << path << '\n';
        return 1;
    }

    double total = 0;
    const qint64 load = bestOf([&] {
        wexo::sheet::Book book;
        wexo::sheet::WorkbookImport::read(book, path);
        book.recalc();
        total = book.evaluate(QStringLiteral("GrandTotal")).toNumber();
        return true;
    });

    constexpr int TotalRows = 20000;
    // By a recalculation, or one cell at a time as a form's load reads them.
    const auto runningTotals = [&](bool recalc) {
        return bestOf([&] {
            wexo::sheet::Book book;
            wexo::sheet::Sheet& sheet = book.current();
            for (int r = 1; r <= TotalRows; ++r) {
                sheet.setNumber(r, 1, 1);
                sheet.setFormula(r, 2, QStringLiteral("SUM(A$1:A$%1)").arg(TotalRows), false);
            }
            if (recalc)
                book.recalc();
            bool right = true;
            for (int r = 1; r <= TotalRows; ++r)
                right = right && sheet.number(r, 2) == TotalRows;
            return right;
        });
    };
    // One area per row, by a recalculation.
    const auto growingTotals = [&](int rows) {
        return bestOf([&] {
            wexo::sheet::Book book;
            fillGrowingTotals(book.current(), rows);
            book.recalc();
            return growingTotalsRight(book.current(), rows, 0);
        });
    };
    // The recalculation after one edit of the first row, which every total
    // reads.
    constexpr int EditedRows = 10000;
    const qint64 edited = [&] {
        wexo::sheet::Book book;
        wexo::sheet::Sheet& sheet = book.current();
        fillGrowingTotals(sheet, EditedRows);
        book.recalc();
        double gain = 0;
        return bestOf([&] {
            sheet.setNumber(1, 1, 2 + gain++);
            book.recalc();
            return growingTotalsRight(sheet, EditedRows, gain);
        });
    }();
    // The load of the book with a subtotal, then hides rows one at a time
    // (or not), each followed by a read of the subtotal and a total.
    constexpr int Hides = 100;
    const auto hidingLoad = [&](bool hide) {
        return bestOf([&] {
            wexo::sheet::Book book;
            wexo::sheet::Sheet& sheet = book.current();
            fillGrowingTotals(sheet, EditedRows);
            sheet.setFormula(1, 3, QStringLiteral("SUBTOTAL(109,B1:B%1)").arg(EditedRows), false);
            book.recalc();
            double hidden = 0;
            bool right = true;
            for (int k = 1; k <= Hides; ++k) {
                const int row = k * (EditedRows / Hides);
                if (hide) {
                    sheet.setRowHidden(row, true);
                    hidden += row;
                }
                right = right && sheet.number(row, 2) == row;
                right = right &&
                        sheet.number(1, 3) == double(EditedRows) * (EditedRows + 1) / 2 - hidden;
            }
            return right;
        });
    };
    const qint64 shownLoad = hidingLoad(false);
    const qint64 hiddenLoad = hidingLoad(true);
    const qint64 growing10 = growingTotals(10000);
    const qint64 growing20 = growingTotals(20000);
    out << "running totals, one area per row (SUM(A$1:An)): 10000 rows " << ms(growing10)
        << " ms, 20000 rows " << ms(growing20) << " ms, recalc after one edit at " << EditedRows
        << " rows " << ms(edited) << " ms; peak memory " << peakMegabytes() << " MB\n";

    const qint64 recalculated = runningTotals(true);
    const qint64 read = runningTotals(false);
    out << "running totals: " << TotalRows << " rows of SUM(A$1:A$" << TotalRows << "): recalc "
        << ms(recalculated) << " ms, read cell by cell " << ms(read) << " ms\n";
    out << "load of " << EditedRows << " running totals and one SUBTOTAL(109,...), " << Hides
        << " reads: " << ms(shownLoad) << " ms without hides, " << ms(hiddenLoad)
        << " ms with a row hidden before each read\n";
    if (recalculated < 0 || read < 0 || growing10 < 0 || growing20 < 0 || edited < 0 ||
        shownLoad < 0 || hiddenLoad < 0)
        return 1;

    const qint64 floor = parseFloor(path);
    if (!timeArrays(out, dir.filePath(QStringLiteral("ARRAYS.xlsx"))))
        return 1;
    if (!timeRankedPlaces(out))
        return 1;
    if (!timeCircularRange(out, 8000) || !timeCircularRange(out, 20000))
        return 1;
    if (!timeOffsetChain(out))
        return 1;
    if (!timeApproximateLookups(out))
        return 1;

    out << "workbook: " << Rows * DataCols + Rows * 3 << " cells, " << Rows * 3 << " formulas ("
        << path << ")\n";
    out << "component load + recalc: " << ms(load) << " ms (best of " << Runs << ")\n";
    out << "GrandTotal: " << QString::number(total, 'f', 2) << " (expected "
        << QString::number(expected, 'f', 2) << ")\n";
    if (floor < 0) {
        out << "orcus-xlsx -f none: not available or failed (package liborcus-bin)\n";
        return 0;
    }
    out << "orcus-xlsx -f none (process, parse only): " << ms(floor) << " ms\n";
    out << "ratio component / parse floor: "
        << QString::number(double(load) / double(floor), 'f', 2) << '\n';
    return std::fabs(total - expected) < 0.005 ? 0 : 1;
}
