#pragma once

#include <QDateTime>
#include <QList>

class QPainter;
class QPrinter;

namespace wexo::sheet {

class Book;
class Sheet;

// Prints sheets of a book page by page: the used range of each sheet with its
// hidden rows and columns left out, split down and then across into pages,
// each sheet in its own orientation, with the sheet's print header at the top
// and footer at the bottom of every page (codes as PrintTitleText explains;
// page numbers run through the whole printout). Cells print at their own
// size whatever the view's zoom.
class SheetPrinter
{
public:
    explicit SheetPrinter(const Book& book);

    // The moment the header and footer codes &D and &T show; now by default.
    void setPrintedAt(const QDateTime& when) { m_printedAt = when; }

    // Prints the sheets, given by number from 1, in order. Throws SheetError
    // PrintFailed when the printer cannot be opened.
    void print(QPrinter& printer, const QList<int>& sheets) const;

    static constexpr int PrintFailed = 20110;

private:
    struct Page;
    QList<Page> layout(QPrinter& printer, const QList<int>& sheets) const;
    void paintPage(QPainter& painter, QPrinter& printer, const Page& page, int number,
                   int count) const;

    const Book& m_book;
    QDateTime m_printedAt;
};

} // namespace wexo::sheet
