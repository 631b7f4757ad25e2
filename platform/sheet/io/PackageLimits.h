#pragma once

#include <QByteArray>
#include <QString>

namespace wexo::sheet {

// What a workbook package may expand to and what a book read from it may
// hold. The sizes a zip package states are checked before anything unpacks
// it, so that a small damaged or hostile file cannot claim gigabytes: the
// ratio of a part's expanded to its packed size is capped, and no part may
// claim more packed bytes than the package holds. A part a reader holds
// whole in memory may expand to LargestPart, all of them to LargestTotal;
// the sheets of an .xlsx, which are read a piece at a time, are bounded by
// what they hold instead (see SheetHolding).
namespace PackageLimits {

constexpr qint64 LargestPart = 128LL * 1024 * 1024;
constexpr qint64 LargestTotal = 384LL * 1024 * 1024;
// Deflate packs no better than about 1:1032; a part that claims more lies.
constexpr qint64 LargestRatio = 1100;
constexpr int MostParts = 10000;
// The cells a book read from a file may hold (a cell with content, a
// cell its format makes, the one cell at the end of a run of places styled
// alike): a ledger of hundreds of thousands of lines across a dozen columns
// fits, in about 1.5 GB; a file that claims more is made to exhaust memory.
constexpr qint64 MostCells = 4'000'000;
// The bytes of markup the sheets of an .xlsx, read a piece at a time, may
// hold: LargestPart for rows, columns and settings, and BytesPerCell for
// each cell element besides (a spreadsheet program writes a styled empty
// cell in some 20 bytes). A sheet of nothing is refused before its
// gigabytes are read.
constexpr qint64 BytesPerCell = 128;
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
// caps of parts read whole. The sizes are read from the directory the zip
// reader would read, whatever the file's first bytes. A file without a zip
// directory passes: no zip reader opens it, and it is not ours to judge
// here.
QString check(const QByteArray& package);
// The same but for the caps of parts read whole: what a package whose
// large parts are read a piece at a time must pass before any is read.
QString checkClaims(const QByteArray& package);

} // namespace PackageLimits

} // namespace wexo::sheet
