#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace wexo::entry {

// The printed listing of the entry lists window: fixed-pitch lines, a header
// on every page and at most RowsPerPage rows below it.
class LedgerListing
{
public:
    static constexpr int RowsPerPage = 54;

    enum class Kind { GeneralLedger, Supplemental };

    struct Header
    {
        QString lea;    // "12345  Name"
        QString period; // the period's text
        QString entry;  // the fiscal year and type of data line
        QString date;   // the date the listing was printed
    };

    // One list row: the general ledger's fund, resource, project year, goal,
    // function, object, displayed amount and flag, or an element's code and
    // value; selected tells whether the user selected it.
    struct Row
    {
        QStringList cells;
        bool selected = false;
    };

    struct Page
    {
        QStringList lines;
        int rows = 0;
    };

    // The pages of a listing; with selectionOnly only the selected rows are
    // printed, but a list with rows always prints at least its first header.
    // An empty list has no page.
    static QList<Page> pages(Kind kind, const Header& header, const QList<Row>& rows,
                             bool selectionOnly);

    // Prints the pages in a 10-point fixed-pitch font, one device page each.
    static void print(const QList<Page>& pages, QPagedPaintDevice& device);
};

} // namespace wexo::entry
