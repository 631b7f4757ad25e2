#pragma once

#include <QByteArray>
#include <QString>

namespace wexo::sheet {

class Book;

// Reads a workbook file into a book. The kind of file is told by its
// content, not its name, so templates keep names such as "CEFB.VTS".
class WorkbookImport
{
public:
    enum class FileType { Xlsx, Ods };

    // Replaces the book's sheets and names with the file's, and names the
    // book after the file (Book::filePath). Throws
    // SheetError FileNotOpened (20012) when the file cannot be opened (the
    // book is unchanged) or its content is no workbook that can be read (the
    // book is left with one empty sheet).
    static FileType read(Book& book, const QString& path);
    // The same for the bytes of a workbook package; name tells the file in
    // error texts.
    static FileType readBytes(Book& book, const QByteArray& bytes, const QString& name);
};

} // namespace wexo::sheet
