// wexo-sheetdump: loads a workbook file with the spreadsheet component,
// recalculates it and prints every cell and defined name (see SheetDump.h).
#include "SheetDump.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // Only the arguments after the program name; exactly one is wanted, and one starting with "-"
    // is treated as misuse.
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args.front().startsWith(QLatin1Char('-'))) {
        err << "usage: wexo-sheetdump WORKBOOK\n"
               "Prints every non-empty cell (address, formula, value, shown text) and every\n"
               "defined name (scope, definition, value) of a .xlsx or .ods workbook.\n";
        // 2 for misuse, 1 when the workbook cannot be read or recalculated, 0 after the dump.
        return 2;
    }
    wexo::sheet::Book book;
    try {
        wexo::sheet::WorkbookImport::read(book, args.front());
        // Inside the try, so a SheetError from recalculating ends the program the same way as one
        // from reading.
        book.recalc();
    } catch (const wexo::sheet::SheetError& e) {
        err << "Error " << e.number() << ": " << e.description() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    wexo::sheet::SheetDump::write(book, out);
    return 0;
}
