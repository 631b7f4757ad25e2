#pragma once

#include <QByteArray>
#include <QString>

namespace wexo::sheet {

// What a workbook package may expand to. The sizes a zip package states are
// checked before anything unpacks it, so that a small damaged or hostile
// file cannot claim gigabytes: each part, the whole package and the ratio
// of a part's expanded to its packed size are capped, and no part may claim
// more packed bytes than the package holds.
namespace PackageLimits {

constexpr qint64 LargestPart = 128LL * 1024 * 1024;
constexpr qint64 LargestTotal = 384LL * 1024 * 1024;
// Deflate packs no better than about 1:1032; a part that claims more lies.
constexpr qint64 LargestRatio = 1100;
constexpr int MostParts = 10000;
// Content cells a sheet file may add through repeat counts (a cell with a
// value or formula repeated across or down): forms repeat a few; hundreds of
// thousands are a file made to exhaust memory.
constexpr qint64 MostRepeatedCells = 100'000;

// How deep a part's elements may nest. Spreadsheet programs write a dozen
// levels or so (a cell's text in its runs, shapes in groups); a part nested
// by the million is made to exhaust the readers, which keep every level
// open in memory.
constexpr int DeepestNesting = 256;

// Why the package is refused, empty when its stated sizes are within the
// caps. The sizes are read from the directory the zip reader would read,
// whatever the file's first bytes. A file without a zip directory passes:
// no zip reader opens it, and it is not ours to judge here.
QString check(const QByteArray& package);

} // namespace PackageLimits

} // namespace wexo::sheet
