#pragma once

#include <QTextStream>

namespace wexo::sheet {

class Book;

// Writes what a book holds, one line per item and tab-separated:
//   sheet lines      "sheet" number name "protected"|""
//   cell lines       Sheet!A1 formula value shown-text
//                    (formula with "=", empty for a constant; texts in
//                    double quotes; numbers in general form)
//   name lines       "name" name scope definition value
//                    (scope is the sheet's name, empty for the workbook)
// Hidden rows and columns are listed per sheet as "hidden-rows" and
// "hidden-columns" lines.
class SheetDump
{
public:
    // The book's current sheet changes while names are read from their own
    // sheets, and is put back afterwards.
    static void write(Book& book, QTextStream& out);
};

} // namespace wexo::sheet
