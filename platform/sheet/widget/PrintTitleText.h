#pragma once

#include <QDateTime>
#include <QString>

namespace wexo::sheet {

// What the codes of a print header or footer stand for on one page.
struct PrintPageFacts
{
    int page = 1;      // number of the page within the printout, from 1
    int pageCount = 1; // pages of the whole printout
    QString bookTitle; // the book's title
    QString sheetName; // the name of the sheet being printed
    QDateTime printedAt;
};

// A print header or footer split into the three places of the page edge.
//
// The text uses the codes spreadsheet users know:
//   &L, &C, &R  the following text goes to the left, centre or right part
//               (text before any of them goes to the centre);
//   &P  page number          &N  number of pages in the printout
//   &F  book title           &A  sheet name
//   &D  date (MM/DD/YYYY)    &T  time (hh:mm AM/PM)
//   &&  a single "&".
// Any other "&" sequence is printed as it stands.
struct PrintTitleText
{
    QString left;
    QString centre;
    QString right;

    static PrintTitleText expand(const QString& text, const PrintPageFacts& facts);

    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
};

} // namespace wexo::sheet
