#include "PackageLimits.h"

#include "ZipDirectory.h"

#include <algorithm>
#include <stdexcept>

namespace wexo::sheet::PackageLimits {

namespace {

// A part's stated sizes: no more packed bytes than the package holds, and
// no more expanded than deflate can give of them; held whole, no more than
// a part may take.
QString checkSizes(quint64 packed, quint64 expanded, qint64 packageSize, bool whole)
{
    if (packed > quint64(packageSize))
        return QStringLiteral("a part claims %1 packed bytes of a smaller package").arg(packed);
    if (whole && expanded > quint64(LargestPart))
        return QStringLiteral("a part expands to %1 bytes").arg(expanded);
    if (expanded > quint64(1024 * 1024) && expanded > packed * quint64(LargestRatio))
        return QStringLiteral("a part claims to expand %1 times").arg(expanded / (packed + 1));
    return QString();
}

QString checkParts(const QByteArray& package, bool whole)
{
    try {
        // Whatever the file's first bytes, the zip reader opens it by its
        // directory: the sizes are checked wherever the reader would find
        // one.
        const ZipDirectory directory(package, MostParts);
        qint64 total = 0;
        qint64 localTotal = 0;
        for (const ZipDirectory::Entry& entry : directory.entries()) {
            QString why = checkSizes(entry.packedSize, entry.size, package.size(), whole);
            total += entry.size;
            // The part's own header may state other sizes; they must pass
            // too.
            if (why.isEmpty() && entry.localSizes) {
                why = checkSizes(entry.localSizes->first, entry.localSizes->second, package.size(),
                                 whole);
                localTotal += entry.localSizes->second;
            }
            if (why.isEmpty() && whole && std::max(total, localTotal) > LargestTotal)
                why = QStringLiteral("the package expands to more than %1 bytes").arg(LargestTotal);
            if (!why.isEmpty())
                return why;
        }
    } catch (const std::runtime_error& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace

QString check(const QByteArray& package)
{
    return checkParts(package, true);
}

QString checkClaims(const QByteArray& package)
{
    return checkParts(package, false);
}

} // namespace wexo::sheet::PackageLimits
