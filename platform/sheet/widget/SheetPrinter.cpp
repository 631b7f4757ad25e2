#include "SheetPrinter.h"

#include "PrintPagination.h"
#include "PrintTitleText.h"
#include "SheetPainter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <QPainter>
#include <QPrinter>

namespace wexo::sheet {

namespace {

// Half an inch of paper all round, as forms are printed; room inside it at the
// top and bottom for the header and the footer. In points.
constexpr double Margin = 36;
constexpr double TitleSpace = 24;
constexpr double TitleFontSize = 9;

QList<PrintBand> shownRows(const Sheet& sheet)
{
    QList<PrintBand> bands;
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        if (!sheet.isRowHidden(row)) {
            bands.append({row, sheet.rowHeight(row)});
        }
    }
    return bands;
}

QList<PrintBand> shownCols(const Sheet& sheet)
{
    QList<PrintBand> bands;
    for (int col = 1; col <= sheet.lastCol(); ++col) {
        if (!sheet.isColHidden(col)) {
            bands.append({col, sheet.colWidth(col)});
        }
    }
    return bands;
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
        if (band.index == index) {
            return &band;
        }
    }
    return nullptr;
}

void paintTitle(QPainter& painter, const QRectF& rect, const PrintTitleText& title)
{
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, title.left);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, title.centre);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, title.right);
}

} // namespace

struct SheetPrinter::Page
{
    int sheet = 0;
    bool landscape = false;
    QList<PrintBand> rows;
    QList<PrintBand> cols;
};

SheetPrinter::SheetPrinter(const Book& book)
    : m_book(book), m_printedAt(QDateTime::currentDateTime())
{}

QList<SheetPrinter::Page> SheetPrinter::layout(QPrinter& printer, const QList<int>& sheets) const
{
    QList<Page> pages;
    for (const int index : sheets) {
        const Sheet& sheet = m_book.sheet(index);
        const bool landscape = sheet.printSettings().landscape;
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QRectF area = printer.pageRect(QPrinter::Point);
        const auto rowPages = splitIntoPages(shownRows(sheet), area.height() - 2 * TitleSpace);
        const auto colPages = splitIntoPages(shownCols(sheet), area.width());
        if (rowPages.isEmpty() || colPages.isEmpty()) {
            // An empty sheet still gives its page, with header and footer.
            pages.append({index, landscape, {}, {}});
            continue;
        }
        // Down the rows first, then across, as spreadsheets number pages.
        for (const auto& cols : colPages) {
            for (const auto& rows : rowPages) {
                pages.append({index, landscape, rows, cols});
            }
        }
    }
    return pages;
}

void SheetPrinter::print(QPrinter& printer, const QList<int>& sheets) const
{
    printer.setPageMargins(QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Point);
    const QList<Page> pages = layout(printer, sheets);
    if (pages.isEmpty()) {
        return;
    }
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        printer.setPageOrientation(pages[i].landscape ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
        if (i == 0) {
            if (!painter.begin(&printer)) {
                throw SheetError(PrintFailed, QStringLiteral("The printer could not be opened."));
            }
        } else {
            printer.newPage();
        }
        paintPage(painter, printer, pages[i], int(i) + 1, int(pages.size()));
    }
    painter.end();
}

void SheetPrinter::paintPage(QPainter& painter, QPrinter& printer, const Page& page, int number,
                             int count) const
{
    const Sheet& sheet = m_book.sheet(page.sheet);
    const double unitsPerPoint = printer.resolution() / 72.0;
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    const double titleSpace = TitleSpace * unitsPerPoint;

    PrintPageFacts facts;
    facts.page = number;
    facts.pageCount = count;
    facts.bookTitle = m_book.title();
    facts.sheetName = sheet.name();
    facts.printedAt = m_printedAt;
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(TitleFontSize);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    paintTitle(painter, QRectF(0, 0, area.width(), titleSpace),
               PrintTitleText::expand(sheet.printSettings().header, facts));
    paintTitle(painter, QRectF(0, area.height() - titleSpace, area.width(), titleSpace),
               PrintTitleText::expand(sheet.printSettings().footer, facts));

    painter.save();
    painter.translate(0, titleSpace);
    const QList<PaintBand> rows = placed(page.rows, unitsPerPoint);
    const QList<PaintBand> cols = placed(page.cols, unitsPerPoint);
    const SheetPainter cells(sheet, 1.0, unitsPerPoint, false);
    cells.paint(painter, rows, cols);
    // Buttons print where they stand, on the page that holds their corner.
    for (const SheetObject& object : sheet.objects()) {
        const PaintBand* top = bandOf(rows, object.anchor.r1);
        const PaintBand* left = bandOf(cols, object.anchor.c1);
        if (!object.shown || !top || !left) {
            continue;
        }
        const PaintBand* bottom = bandOf(rows, object.anchor.r2);
        const PaintBand* right = bandOf(cols, object.anchor.c2);
        const QPointF end(
            right ? right->start + right->extent : cols.last().start + cols.last().extent,
            bottom ? bottom->start + bottom->extent : rows.last().start + rows.last().extent);
        cells.paintButton(painter, QRectF(QPointF(left->start, top->start), end), object);
    }
    painter.restore();
}

} // namespace wexo::sheet
