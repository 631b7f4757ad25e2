/*
 * Lays out the LEA table listing as pages of fixed-pitch lines: every page starts with a ten-line
 * heading block carrying its page number, then up to RowsPerPage row lines.
 */
#include "LEAListing.h"

#include "FixedPitchListing.h"

namespace wexo::entry {

namespace {

QStringList headingBlock(const QString& date, int page)
{
    FixedPitchListing lines;
    // Five blank lines put the title down the page.
    for (int i = 0; i < 5; ++i)
        lines.end();
    lines.at(8, QStringLiteral("LEA Table "))
        .at(38, date)
        .at(68, QStringLiteral("Page: ") + QString::number(page))
        .end();
    lines.end();
    lines.at(8, QStringLiteral("LEA"))
        .at(18, QStringLiteral("Name"))
        .at(63, QStringLiteral("County"))
        .at(73, QStringLiteral("LEA"))
        .at(80, QStringLiteral("District"))
        .end();
    lines.at(8, QStringLiteral(" ID"))
        .at(63, QStringLiteral("  ID"))
        .at(73, QStringLiteral("Type"))
        .at(80, QStringLiteral("Type"))
        .end();
    lines.end();
    return lines.take();
}

QString rowLine(const QStringList& row)
{
    FixedPitchListing lines;
    lines.at(8, row.value(0))
        .at(18, row.value(1))
        .at(63, row.value(2))
        .at(73, row.value(3))
        .at(80, row.value(4));
    // An item wider than its column pushes the next item onto a new line; joining with newlines
    // keeps that row one entry, which the printing splits again.
    return lines.take().join(u'\n');
}

} // namespace

QList<QStringList> LEAListing::pages(const QList<QStringList>& rows, const QString& date)
{
    QList<QStringList> pages{headingBlock(date, 1)};
    int onPage = 0;
    for (const QStringList& row : rows) {
        if (onPage == RowsPerPage) {
            // The page number is the count of pages so far plus one.
            pages << headingBlock(date, int(pages.size()) + 1);
            onPage = 0;
        }
        pages.last() << rowLine(row);
        ++onPage;
    }
    return pages;
}

} // namespace wexo::entry
