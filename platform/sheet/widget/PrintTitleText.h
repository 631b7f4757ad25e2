#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace wexo::sheet {

// What the codes of a print header or footer stand for on one page.
struct PrintPageFacts
{
    int page = 1;      // number of the page within the printout, from 1
    int pageCount = 1; // pages of the whole printout
    QString bookTitle; // the book's title
    QString filePath;  // the book's file, by its absolute path
    QString sheetName; // the name of the sheet being printed
    QDateTime printedAt;
};

// A stretch of header or footer text in one font. An empty family or a size
// of 0 leaves the printout's own.
struct PrintTitleRun
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString family;
    double size = 0;

    bool operator==(const PrintTitleRun&) const = default;
};

// A print header or footer split into the three places of the page edge.
//
// The text uses the codes spreadsheet users know:
//   &L, &C, &R  the following text goes to the left, centre or right part
//               (text before any of them goes to the centre);
//   &P  page number          &N  number of pages in the printout
//   &F  file name            &A  sheet name
//   &Z, &Z&F  the file as a URL (file:///folder/name.xlsx)
//   &[Title]  the book's title; the file's name without its extension when
//               the book has none
//   &D  date (MM/DD/YYYY)    &T  time (hh:mm AM/PM)
//   &B, &I, &U  bold, italic, underline on or off
//   &"font,style"  the font family ("-" keeps it) and style ("Bold",
//               "Italic", "Bold Italic", "Regular")
//   &nn  font size in points (digits)
//   &&  a single "&".
// A line break in the text starts a new line of its part. Any other "&"
// sequence is printed as it stands.
struct PrintTitleText
{
    QList<PrintTitleRun> left;
    QList<PrintTitleRun> centre;
    QList<PrintTitleRun> right;

    static PrintTitleText expand(const QString& text, const PrintPageFacts& facts);
    // The text of a part without its fonts.
    static QString plain(const QList<PrintTitleRun>& runs);

    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
};

} // namespace wexo::sheet
