/*
 * Reads a workbook file, or the bytes of one, into a Book, choosing the liborcus filter by what
 * the bytes hold. read opens the file, refuses one larger than PackageLimits::LargestTotal, and
 * hands its bytes to readBytes. readBytes checks the package's claims, clears the book, scans the
 * package and runs the matching filter through an ImportFactory that carries the scan. A failure
 * there clears the book again and becomes a SheetError FileNotOpened naming the path.
 */
#include "WorkbookImport.h"

#include "ImportFactory.h"
#include "PackageLimits.h"
#include "PackageScan.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <new>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <stdexcept>

namespace wexo::sheet {

namespace {

SheetError notOpened(const QString& path, const QString& why)
{
    return SheetError(SheetError::FileNotOpened,
                      QStringLiteral("The workbook %1 could not be read: %2").arg(path, why));
}

// Reads the package with the filter, once it passes the caps of parts the
// filter holds whole.
template <typename Filter> void readWith(Book& book, const QByteArray& bytes, PackageScan scan)
{
    // For an .xlsx these bytes are the package rebuilt by packageForReader, so the caps apply to
    // what the filter sees rather than to the file as given.
    const QString refused = PackageLimits::check(bytes);
    // This runtime_error is caught in readBytes and turned into FileNotOpened.
    if (!refused.isEmpty())
        throw std::runtime_error(refused.toStdString());
    ImportFactory factory(book, std::move(scan));
    Filter filter(&factory);
    filter.read_stream(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace

WorkbookImport::FileType WorkbookImport::read(Book& book, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw notOpened(path, file.errorString());
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > PackageLimits::LargestTotal)
        throw notOpened(path, QStringLiteral("the file is too large"));
    return readBytes(book, file.readAll(), path);
}

WorkbookImport::FileType WorkbookImport::readBytes(Book& book, const QByteArray& bytes,
                                                   const QString& path)
{
    // The sheets of an .xlsx are read a piece at a time, and bounded by what
    // they hold; every other part is read whole.
    const QString refused = PackageLimits::checkClaims(bytes);
    if (!refused.isEmpty())
        throw notOpened(path, refused);
    // A view of the bytes for the detect calls, without a copy.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());

    // The book is cleared only after the claims pass, so a refused claim leaves it unchanged.
    book.clear();
    book.setFilePath(QFileInfo(path).absoluteFilePath());
    try {
        PackageScan::checkParts(bytes);
        if (orcus::orcus_xlsx::detect(data, size)) {
            PackageScan scan = PackageScan::xlsx(bytes);
            // The reader's package is built while the scan still holds condensedSheets. The scan
            // handed to the factory afterwards no longer holds them.
            const QByteArray readable = scan.packageForReader(bytes);
            scan.condensedSheets.clear();
            readWith<orcus::orcus_xlsx>(book, readable, std::move(scan));
            return FileType::Xlsx;
        }
        if (orcus::orcus_ods::detect(data, size)) {
            readWith<orcus::orcus_ods>(book, bytes, PackageScan::ods(bytes));
            return FileType::Ods;
        }
    } catch (const std::bad_alloc&) {
        book.clear();
        throw notOpened(path, QStringLiteral("it needs more memory than the spreadsheet component "
                                             "may take"));
    } catch (const std::exception& e) {
        book.clear();
        throw notOpened(path, QString::fromUtf8(e.what()));
    }
    // Reached when neither filter recognises the bytes; the book was already cleared and given the
    // path.
    throw notOpened(path, QStringLiteral("not a .xlsx or .ods workbook"));
}

} // namespace wexo::sheet
