#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QPainter;
class QPrinter;

namespace wexo::sheet {

class Book;
class Sheet;
struct PrintTitleRun;

// Prints sheets of a book page by page, each with its page setup: paper size
// and orientation, margins, the print area (else the used range, widened to
// take in a text that runs on past its last column) with its hidden rows
// and columns left out, title rows and columns repeated on every page, a
// scale or a fit to a number of pages, manual page breaks (a fit to pages
// down leaves the row breaks out, one across the column breaks), the page order (down then across
// unless set otherwise) and centring. The sheet's print header and footer stand on every page, at
// the sheet's scale (codes as PrintTitleText explains; page numbers run through the book's printout
// unless a sheet starts them again at its first page number, and the page
// count is the book's printout's). Cells print at their own size, times the
// sheet's scale, whatever the view's zoom. A page that holds nothing of its
// own (no content, border or button; repeated titles aside) is left out and
// not numbered, and so is a hidden sheet whole.
//
// Printing never touches a default printer: the caller hands in the device (a
// configured QPrinter, or one that writes a PDF file), and a batch prints
// several books one after the other onto that one device.
class SheetPrinter
{
public:
    // One book's share of a printout: its sheets by number, from 1.
    struct Item
    {
        const Book* book = nullptr;
        QList<int> sheets;
    };

    explicit SheetPrinter(const Book& book);

    // The moment the header and footer codes &D and &T show; now by default.
    void setPrintedAt(const QDateTime& when) { m_printedAt = when; }

    // Prints the sheets in order. Throws PrintFailed when the printer cannot
    // be opened or did not take the whole printout, or a PDF file was not
    // written whole (an earlier file of its name then stays as it was).
    void print(QPrinter& printer, const QList<int>& sheets) const;

    // Prints the items in order as one printout on the printer; each book
    // numbers its own pages. Throws PrintFailed when the printer cannot be
    // opened or a PDF file was not written whole.
    static void printBatch(QPrinter& printer, const QList<Item>& items,
                           const QDateTime& printedAt = QDateTime::currentDateTime());

    // A printout that could not be made; its source is FileSource when the
    // printer was a PDF file that could not be written, so that a caller
    // offers printing to a file only when a printer failed.
    static constexpr int PrintFailed = 20110;
    // A PDF file is written whole or not at all (ui::PrintFile), and its
    // failure names the file and the reason.
    static inline const QString FileSource = QStringLiteral("Sheet: print file");

private:
    const Book& m_book;
    QDateTime m_printedAt;
};

} // namespace wexo::sheet
