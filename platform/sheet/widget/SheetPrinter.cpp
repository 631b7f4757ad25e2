#include "SheetPrinter.h"

#include "PrintPagination.h"
#include "PrintTitleText.h"
#include "SheetPainter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/ui/PaperSize.h"
#include "platform/ui/PrintFile.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace wexo::sheet {

namespace {

// Headers and footers print in 10-point Arial unless their codes say otherwise.
constexpr double TitleFontSize = 10;
// Scales outside these bounds are file damage, not a setting.
constexpr double SmallestScale = 0.1;
constexpr double LargestScale = 4;

// One page of the printout: which cells, where and at what scale.
struct Page
{
    const Book* book = nullptr;
    int sheet = 0;
    double scale = 1;
    QList<PrintBand> rows; // repeated title rows first, where the page repeats them
    QList<PrintBand> cols;
    int number = 1; // within its book's printout, as its sheet numbers it
    int count = 1;  // pages of its book's printout
};

QList<PrintBand> shownBands(const Sheet& sheet, bool rows, int first, int last)
{
    QList<PrintBand> bands;
    for (int i = first; i <= last; ++i) {
        const bool hidden = rows ? sheet.isRowHidden(i) : sheet.isColHidden(i);
        if (!hidden)
            bands.append({i, rows ? sheet.rowHeight(i) : sheet.colWidth(i)});
    }
    return bands;
}

double extentOf(const QList<PrintBand>& bands)
{
    double total = 0;
    for (const PrintBand& band : bands)
        total += band.extent;
    return total;
}

// The largest scale at which count pages hold content, the titles repeated
// on repeats of them, where a page has room for base less perScale times
// the scale (its header's and footer's room shrinks with the cells);
// unbounded when count is 0.
double fitScale(double content, double titles, int repeats, double base, double perScale, int count)
{
    if (count <= 0 || content <= 0)
        return std::numeric_limits<double>::infinity();
    return count * base / (content + repeats * titles + count * perScale);
}

QSizeF paperPoints(const PrintSettings& settings)
{
    const QSizeF size =
        QPageSize(settings.paperSize.value_or(ui::PaperSize::Default())).size(QPageSize::Point);
    return settings.landscape ? size.transposed() : size;
}

void preparePrinter(QPrinter& printer, const PrintSettings& settings)
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(settings.paperSize.value_or(ui::PaperSize::Default())));
    printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The settings a sheet prints with at a scale: its header (footer) gets room
// of its own between its margin and the cells, as much as its lines take,
// also where the page setup left it none (an .ods page style without a
// header area keeps the header at the cells' edge), so that it never covers
// the first rows. The header and footer print at the sheet's scale, and so
// does their room, as in the reference spreadsheet's printout.
PrintSettings printedSettings(const Sheet& sheet, double scale)
{
    PrintSettings ps = sheet.printSettings();
    const auto room = [](const QString& text) {
        if (text.trimmed().isEmpty())
            return 0.0;
        const PrintTitleText title = PrintTitleText::expand(text, PrintPageFacts{});
        qsizetype lines = 1;
        for (const QList<PrintTitleRun>* part : {&title.left, &title.centre, &title.right})
            lines = std::max(lines, PrintTitleText::plain(*part).count(QLatin1Char('\n')) + 1);
        return double(lines) * TitleFontSize * 1.25 + TitleFontSize / 2;
    };
    const auto scaled = [scale](double margin, double titleMargin, const QString& text) {
        return text.trimmed().isEmpty() ? margin : titleMargin + (margin - titleMargin) * scale;
    };
    ps.topMargin = scaled(std::max(ps.topMargin, ps.headerMargin + room(ps.header)),
                          ps.headerMargin, ps.header);
    ps.bottomMargin = scaled(std::max(ps.bottomMargin, ps.footerMargin + room(ps.footer)),
                             ps.footerMargin, ps.footer);
    return ps;
}

// The room for cells on a page of the sheet's paper.
QSizeF cellRoom(const PrintSettings& ps)
{
    const QSizeF paper = paperPoints(ps);
    return QSizeF(std::max(1.0, paper.width() - ps.leftMargin - ps.rightMargin),
                  std::max(1.0, paper.height() - ps.topMargin - ps.bottomMargin));
}

// What a sheet's pages hold: the extents of its rows and columns, of its
// title rows and columns, and whether its first page repeats the titles
// (which it does when they lie before the print area).
struct PrintExtents
{
    double rows = 0;
    double cols = 0;
    double titleRows = 0;
    double titleCols = 0;
    bool firstRepeatsTitleRows = false;
    bool firstRepeatsTitleCols = false;
};

// The scale a sheet prints at. A fit takes the largest scale at which the
// pages asked for hold the cells, the titles counted on each page that
// repeats them and the header and footer shrunk with the cells, in whole
// percent below it as the reference spreadsheet fits; it never grows.
double printScale(const Sheet& sheet, const PrintExtents& e)
{
    const PrintSettings& ps = sheet.printSettings();
    if (!ps.fitToPage)
        return std::clamp(ps.scale / 100.0, SmallestScale, LargestScale);
    const QSizeF fixed = cellRoom(printedSettings(sheet, 0));
    const double shrinking = fixed.height() - cellRoom(printedSettings(sheet, 1)).height();
    const auto repeats = [](int count, bool first) { return first ? count : count - 1; };
    const double fit =
        std::min({1.0,
                  fitScale(e.cols, e.titleCols, repeats(ps.fitWidth, e.firstRepeatsTitleCols),
                           fixed.width(), 0, ps.fitWidth),
                  fitScale(e.rows, e.titleRows, repeats(ps.fitHeight, e.firstRepeatsTitleRows),
                           fixed.height(), shrinking, ps.fitHeight)});
    return std::clamp(std::floor(fit * 100 + 1e-9) / 100, SmallestScale, LargestScale);
}

// The last column a printout without a print area takes in: the last one
// used, or further where a text runs on past it into empty columns, so that
// the text prints whole, as the reference spreadsheet prints it.
int printedLastCol(const Sheet& sheet, const QPaintDevice& device)
{
    const SheetPainter measure(sheet, 1, device.logicalDpiX() / 72.0, std::nullopt);
    // The last cell with content of each row, found among the cells the
    // sheet holds: a sheet whose cells reach its far corner costs its cells,
    // not its places.
    int last = sheet.lastCol();
    int row = 0;
    int col = 0;
    const auto measureRow = [&] {
        if (row > 0)
            last = std::max(last, measure.textRunsTo(device, row, col));
    };
    sheet.forEachCell([&](int r, int c, const Cell& cell) {
        if (cell.isBlank())
            return;
        if (r != row)
            measureRow();
        row = r;
        col = c;
    });
    measureRow();
    return last;
}

// What a printout without a print area takes in: from A1 to the last row
// used and the last column printedLastCol() gives, and every merged area
// whole, though only its first cell holds anything.
CellRange usedArea(const Sheet& sheet, const QPaintDevice& device)
{
    CellRange area{1, 1, std::max(1, sheet.lastRow()), std::max(1, printedLastCol(sheet, device))};
    for (const CellRange& merged : sheet.merges()) {
        area.r2 = std::max(area.r2, merged.r2);
        area.c2 = std::max(area.c2, merged.c2);
    }
    return area;
}

bool hasBorder(const CellFormat& format)
{
    return std::any_of(format.borders.begin(), format.borders.end(),
                       [](const CellFormat::Border& b) { return b.style != CellFormat::NoBorder; });
}

// The page (of pages in sheet order, each its own bands in sheet order)
// whose own bands hold the row or column index; -1 when none does.
int pageHolding(const QList<QList<PrintBand>>& pages, int index)
{
    auto page =
        std::upper_bound(pages.begin(), pages.end(), index,
                         [](int i, const QList<PrintBand>& p) { return i < p.first().index; });
    if (page == pages.begin())
        return -1;
    --page;
    const auto band = std::lower_bound(page->begin(), page->end(), index,
                                       [](const PrintBand& b, int i) { return b.index < i; });
    return band != page->end() && band->index == index ? int(page - pages.begin()) : -1;
}

// The pages, as (row page, column page), whose own rows and columns
// (repeated titles aside) print anything: a cell with content (also a
// formula whose result is empty), a border, or a button standing there. A
// fill alone is no content: the reference spreadsheet leaves a page with
// nothing else out of its printout and so do we, so that a form prints the
// pages its author saw. Found from the cells the sheet holds, so that a
// sheet whose cells lie far apart costs its cells, not the pages between.
std::set<std::pair<int, int>> pagesWithContent(const Sheet& sheet,
                                               const QList<QList<PrintBand>>& rowPages,
                                               const QList<QList<PrintBand>>& colPages)
{
    std::set<std::pair<int, int>> found;
    const auto mark = [&](int row, int col) {
        const int rowPage = pageHolding(rowPages, row);
        const int colPage = rowPage < 0 ? -1 : pageHolding(colPages, col);
        if (colPage >= 0)
            found.insert({rowPage, colPage});
    };
    sheet.forEachCell([&](int row, int col, const Cell& cell) {
        if (!cell.isBlank() || hasBorder(cell.format()))
            mark(row, col);
    });
    for (const SheetObject& object : sheet.objects()) {
        if (object.shown)
            mark(object.anchor.r1, object.anchor.c1);
    }
    return found;
}

// Lays one sheet out into pages, leaving out those that hold nothing of
// their own but repeated titles. A hidden sheet, and one with nothing to
// print, give no page (and no page number), as in the reference
// spreadsheet's printout.
QList<Page> layoutSheet(const Book& book, int index, const QPaintDevice& device)
{
    const Sheet& sheet = book.sheet(index);
    PrintSettings ps = printedSettings(sheet, 1);
    if (sheet.isHidden() || (!ps.printArea && sheet.lastRow() == 0))
        return {};
    const CellRange area = ps.printArea.value_or(usedArea(sheet, device));

    const bool titleRows = ps.titleRowFirst > 0;
    const bool titleCols = ps.titleColFirst > 0;
    // The print area in sheet order, title rows and columns in their place;
    // pages that begin past the titles repeat them.
    const QList<PrintBand> rows = shownBands(sheet, true, area.r1, area.r2);
    const QList<PrintBand> cols = shownBands(sheet, false, area.c1, area.c2);
    const QList<PrintBand> topTitles =
        titleRows ? shownBands(sheet, true, ps.titleRowFirst, ps.titleRowLast) : QList<PrintBand>();
    const QList<PrintBand> leftTitles =
        titleCols ? shownBands(sheet, false, ps.titleColFirst, ps.titleColLast)
                  : QList<PrintBand>();

    const double scale = printScale(
        sheet, {extentOf(rows), extentOf(cols), extentOf(topTitles), extentOf(leftTitles),
                repeatsTitles(area.r1, ps.titleRowLast), repeatsTitles(area.c1, ps.titleColLast)});
    ps = printedSettings(sheet, scale);
    const double width = cellRoom(ps).width();
    const double height = cellRoom(ps).height();

    // Titles that leave no room for anything else are left off.
    const double titleHeight = extentOf(topTitles) < height / scale ? extentOf(topTitles) : 0;
    const double titleWidth = extentOf(leftTitles) < width / scale ? extentOf(leftTitles) : 0;
    const int lastTitleRow = titleHeight > 0 ? ps.titleRowLast : 0;
    const int lastTitleCol = titleWidth > 0 ? ps.titleColLast : 0;
    // A fit to a number of pages down (across) leaves the manual row
    // (column) breaks out; a fit across alone keeps the row breaks, as the
    // reference spreadsheet prints it.
    const QList<int> noBreaks;
    const auto rowPages =
        splitIntoPages(rows, height / scale, titleHeight, lastTitleRow,
                       ps.fitToPage && ps.fitHeight > 0 ? noBreaks : ps.rowBreaks);
    const auto colPages = splitIntoPages(cols, width / scale, titleWidth, lastTitleCol,
                                         ps.fitToPage && ps.fitWidth > 0 ? noBreaks : ps.colBreaks);
    if (rowPages.isEmpty() || colPages.isEmpty())
        return {};

    QList<Page> pages;
    const auto add = [&](const QList<PrintBand>& r, const QList<PrintBand>& c) {
        pages.append(
            {&book, index, scale,
             (repeatsTitles(r.first().index, lastTitleRow) ? topTitles : QList<PrintBand>()) + r,
             (repeatsTitles(c.first().index, lastTitleCol) ? leftTitles : QList<PrintBand>()) + c});
    };
    // Row page first, as across then down prints them; down then across
    // prints them column page first.
    std::vector<std::pair<int, int>> order;
    for (const auto& [r, c] : pagesWithContent(sheet, rowPages, colPages))
        order.push_back(ps.pageOrder == PrintSettings::AcrossThenDown ? std::pair{r, c}
                                                                      : std::pair{c, r});
    std::sort(order.begin(), order.end());
    for (const auto& [first, second] : order) {
        if (ps.pageOrder == PrintSettings::AcrossThenDown)
            add(rowPages[first], colPages[second]);
        else
            add(rowPages[second], colPages[first]);
    }
    return pages;
}

QList<PaintBand> placed(const QList<PrintBand>& bands, double unitsPerPoint)
{
    QList<PaintBand> result;
    double position = 0;
    for (const PrintBand& band : bands) {
        result.append({band.index, position * unitsPerPoint, band.extent * unitsPerPoint});
        position += band.extent;
    }
    return result;
}

const PaintBand* bandOf(const QList<PaintBand>& bands, int index)
{
    for (const PaintBand& band : bands) {
        if (band.index == index)
            return &band;
    }
    return nullptr;
}

// Paints one part of a header or footer, its lines aligned within rect: at
// the top of it for a header, at the bottom for a footer.
void paintTitlePart(QPainter& painter, const QRectF& rect, const QList<PrintTitleRun>& runs,
                    Qt::Alignment horizontal, bool atBottom, double scale)
{
    if (runs.isEmpty())
        return;
    QTextDocument document;
    document.documentLayout()->setPaintDevice(painter.device());
    document.setDocumentMargin(0);
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(TitleFontSize * scale);
    document.setDefaultFont(base);
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setAlignment(horizontal);
    cursor.setBlockFormat(block);
    for (const PrintTitleRun& run : runs) {
        QTextCharFormat format;
        format.setFontFamilies({run.family.isEmpty() ? base.family() : run.family});
        format.setFontPointSize((run.size > 0 ? run.size : TitleFontSize) * scale);
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(block);
            cursor.insertText(lines[i], format);
        }
    }
    document.setTextWidth(rect.width());
    const double top = atBottom ? rect.bottom() - document.size().height() : rect.top();
    painter.save();
    painter.translate(rect.left(), top);
    document.drawContents(&painter);
    painter.restore();
}

void paintTitle(QPainter& painter, const QRectF& rect, const PrintTitleText& title, bool atBottom,
                double scale)
{
    paintTitlePart(painter, rect, title.left, Qt::AlignLeft, atBottom, scale);
    paintTitlePart(painter, rect, title.centre, Qt::AlignHCenter, atBottom, scale);
    paintTitlePart(painter, rect, title.right, Qt::AlignRight, atBottom, scale);
}

void paintPage(QPainter& painter, QPrinter& printer, const Page& page, const QDateTime& printedAt)
{
    if (page.rows.isEmpty())
        return; // the empty page of a printout with nothing to print
    const Sheet& sheet = page.book->sheet(page.sheet);
    const PrintSettings ps = printedSettings(sheet, page.scale);
    const double unitsPerPoint = printer.resolution() / 72.0;
    const QSizeF paper = paperPoints(ps) * unitsPerPoint;

    PrintPageFacts facts;
    facts.page = page.number;
    facts.pageCount = page.count;
    facts.bookTitle = page.book->title();
    facts.filePath = page.book->filePath();
    facts.sheetName = sheet.name();
    facts.printedAt = printedAt;
    painter.setPen(Qt::black);
    const double left = ps.leftMargin * unitsPerPoint;
    // The header and footer stand between the left and right margins, less
    // their own indents.
    const auto across = [&](double leftIndent, double rightIndent) {
        const double from = (ps.leftMargin + leftIndent) * unitsPerPoint;
        const double to = paper.width() - (ps.rightMargin + rightIndent) * unitsPerPoint;
        return std::pair(from, std::max(0.0, to - from));
    };
    const auto [headerLeft, headerWidth] = across(ps.headerLeftIndent, ps.headerRightIndent);
    paintTitle(painter,
               QRectF(headerLeft, ps.headerMargin * unitsPerPoint, headerWidth,
                      std::max(0.0, ps.topMargin - ps.headerMargin) * unitsPerPoint),
               PrintTitleText::expand(ps.header, facts), false, page.scale);
    const auto [footerLeft, footerWidth] = across(ps.footerLeftIndent, ps.footerRightIndent);
    paintTitle(painter,
               QRectF(footerLeft, paper.height() - ps.bottomMargin * unitsPerPoint, footerWidth,
                      std::max(0.0, ps.bottomMargin - ps.footerMargin) * unitsPerPoint),
               PrintTitleText::expand(ps.footer, facts), true, page.scale);

    const double units = unitsPerPoint * page.scale;
    const QList<PaintBand> rows = placed(page.rows, units);
    const QList<PaintBand> cols = placed(page.cols, units);
    const double areaWidth = paper.width() - (ps.leftMargin + ps.rightMargin) * unitsPerPoint;
    const double areaHeight = paper.height() - (ps.topMargin + ps.bottomMargin) * unitsPerPoint;
    double x = left;
    double y = ps.topMargin * unitsPerPoint;
    if (ps.centerHorizontally)
        x += std::max(0.0, (areaWidth - extentOf(page.cols) * units) / 2);
    if (ps.centerVertically)
        y += std::max(0.0, (areaHeight - extentOf(page.rows) * units) / 2);

    painter.save();
    painter.translate(x, y);
    // Grid lines print black, as the reference spreadsheet prints them.
    const SheetPainter cells(sheet, page.scale, units,
                             ps.printGridLines ? std::optional(QColor(Qt::black)) : std::nullopt);
    cells.paint(painter, rows, cols);
    // Buttons print where they stand, on the page that holds their corner.
    for (const SheetObject& object : sheet.objects()) {
        const PaintBand* top = bandOf(rows, object.anchor.r1);
        const PaintBand* leftBand = bandOf(cols, object.anchor.c1);
        if (!object.shown || !top || !leftBand)
            continue;
        const PaintBand* bottom = bandOf(rows, object.anchor.r2);
        const PaintBand* right = bandOf(cols, object.anchor.c2);
        const QPointF end(
            right ? right->start + right->extent : cols.last().start + cols.last().extent,
            bottom ? bottom->start + bottom->extent : rows.last().start + rows.last().extent);
        cells.paintButton(painter, QRectF(QPointF(leftBand->start, top->start), end), object);
    }
    painter.restore();
}

// The number a sheet's printout begins with, 0 where it numbers on from the
// sheet printed before it. The printout's first sheet begins with its first
// page number; a later one only where its page style is not the style of
// the sheet before it in the book (printed or not), as the reference
// spreadsheet numbers them: two sheets of one style that gives no number
// print pages 1 and 2, two sheets of styles of their own pages 1 and 1.
int firstPageNumber(const Book& book, int index, bool firstPrinted)
{
    const PrintSettings& print = book.sheet(index).printSettings();
    if (print.firstPageNumber <= 0 || firstPrinted || index == 1 || print.pageStyle.isEmpty())
        return print.firstPageNumber;
    return print.pageStyle == book.sheet(index - 1).printSettings().pageStyle
               ? 0
               : print.firstPageNumber;
}

} // namespace

SheetPrinter::SheetPrinter(const Book& book)
    : m_book(book), m_printedAt(QDateTime::currentDateTime())
{}

void SheetPrinter::print(QPrinter& printer, const QList<int>& sheets) const
{
    printBatch(printer, {Item{&m_book, sheets}}, m_printedAt);
}

void SheetPrinter::printBatch(QPrinter& printer, const QList<Item>& items,
                              const QDateTime& printedAt)
{
    QList<Page> pages;
    for (const Item& item : items) {
        const qsizetype first = pages.size();
        int number = 0;
        for (const int index : item.sheets) {
            QList<Page> sheetPages = layoutSheet(*item.book, index, printer);
            if (const int first = firstPageNumber(*item.book, index, index == item.sheets.first()))
                number = first - 1;
            for (Page& page : sheetPages)
                page.number = ++number;
            pages += sheetPages;
        }
        const int count = int(pages.size() - first);
        for (qsizetype i = first; i < pages.size(); ++i)
            pages[i].count = count;
    }
    // A printout with nothing to print is one empty page, without header or
    // footer, as the reference spreadsheet gives it, so that a print never
    // ends without output.
    if (pages.isEmpty()) {
        const auto asked = std::find_if(items.begin(), items.end(),
                                        [](const Item& item) { return !item.sheets.isEmpty(); });
        if (asked == items.end())
            return;
        pages.append({asked->book, asked->sheets.first(), 1, {}, {}});
    }
    ui::PrintFile file(printer);
    const QString source = file.isFile() ? FileSource : QStringLiteral("Sheet");
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        preparePrinter(printer, pages[i].book->sheet(pages[i].sheet).printSettings());
        if (i == 0) {
            if (!file.ready() || !painter.begin(&printer))
                throw RuntimeError(PrintFailed, file.openFailure(), source);
        } else {
            printer.newPage();
        }
        paintPage(painter, printer, pages[i], printedAt);
    }
    const bool ended = painter.end();
    if (!file.commit(ended))
        throw RuntimeError(PrintFailed, file.failure(), source);
}

} // namespace wexo::sheet
