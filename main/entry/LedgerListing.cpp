/*
 * Lays out the entry lists listing as pages of fixed-pitch lines, each page a header with its page
 * number and the column headings for the list's kind, then row lines; print flattens the pages for
 * FixedPitchListing::print.
 */
#include "LedgerListing.h"

#include "FixedPitchListing.h"

namespace wexo::entry {

namespace {

// A number with a blank where a minus sign would stand.
QString signedText(int number)
{
    // A non-negative page number gets one leading blank, so page 3 shows as " 3".
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number);
}

QStringList headerLines(LedgerListing::Kind kind, const LedgerListing::Header& header, int page)
{
    FixedPitchListing lines;
    // The header text starts four lines down.
    for (int i = 0; i < 4; ++i)
        lines.end();
    lines.at(8, QStringLiteral("LEA: ") + header.lea).at(63, header.date).end();
    lines.at(8, QStringLiteral("Period: ") + header.period)
        .at(63, QStringLiteral("Page: ") + signedText(page))
        .end();
    lines.at(8, QStringLiteral("Fiscal Year / Type of Data: ") + header.entry).end();
    lines.end();
    // The general-ledger headings take two lines, the second putting "Year" under "Project".
    if (kind == LedgerListing::Kind::GeneralLedger) {
        lines.at(8, QStringLiteral("Fund"))
            .at(15, QStringLiteral("Resource"))
            .at(25, QStringLiteral("Project"))
            .at(35, QStringLiteral("Goal"))
            .at(45, QStringLiteral("Function"))
            .at(55, QStringLiteral("Object"))
            .at(75, QStringLiteral("Value"))
            .at(86, QStringLiteral("Flag"))
            .end();
        lines.at(25, QStringLiteral("Year")).end();
    } else {
        lines.at(8, QStringLiteral("Element")).at(53, QStringLiteral("Value")).end();
    }
    lines.end();
    return lines.take();
}

QString rowLine(LedgerListing::Kind kind, const QStringList& cells)
{
    const auto cell = [&cells](int i) { return i < cells.size() ? cells[i] : QString(); };
    FixedPitchListing lines;
    if (kind == LedgerListing::Kind::GeneralLedger) {
        // Right-aligns the amount in a 19-character field starting at column 65; a longer amount
        // keeps only its last 19 characters.
        const QString amount = (QString(19, u' ') + cell(6)).right(19);
        lines.at(8, cell(0)).at(15, cell(1)).at(25, cell(2)).at(35, cell(3)).at(45, cell(4));
        lines.at(55, cell(5)).at(65, amount).at(88, cell(7));
    } else {
        lines.at(8, cell(0)).at(53, cell(1));
    }
    return lines.take().join(u'\n');
}

} // namespace

QList<LedgerListing::Page> LedgerListing::pages(Kind kind, const Header& header,
                                                const QList<Row>& rows, bool selectionOnly)
{
    QList<Page> pages;
    for (const Row& row : rows) {
        // A page is opened before the selection test, so a list with rows gets its first header
        // even when no row is selected.
        if (pages.isEmpty() || pages.last().rows >= RowsPerPage) {
            Page page;
            page.lines = headerLines(kind, header, int(pages.size()) + 1);
            pages << page;
        }
        // Skipped rows do not count toward the page's row total.
        if (selectionOnly && !row.selected)
            continue;
        pages.last().lines << rowLine(kind, row.cells);
        ++pages.last().rows;
    }
    return pages;
}

void LedgerListing::print(const QList<Page>& pages, QPagedPaintDevice& device)
{
    QList<QStringList> lines;
    // Only the lines are printed; each page becomes one device page.
    for (const Page& page : pages)
        lines << page.lines;
    FixedPitchListing::print(lines, device);
}

} // namespace wexo::entry
