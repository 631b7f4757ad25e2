#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace wexo::tmpl {

// The cells the directives of a book read into and write from, as the scan
// meets them, and the directives that clash over one cell: two that read
// into it, or one that reads into the cell another directive stands in.
// One cell shows one value: the second read would hide the first (or the
// other directive itself), and a save would store the one value under both.
// Any number of directives may write one cell's value: each stores the same
// value under its own element, and nothing is lost. The clashes outlive the
// scan, so that the save refuses to write through them; they follow the
// lines inserted above them.
class CellClaims
{
public:
    using Cell = std::pair<int, int>;

    // What a directive does with its cell: the cell it stands in (its own),
    // the cell its value comes into or from, and whether it reads into that
    // cell at load or writes it back at save.
    struct Claim
    {
        Cell own;
        Cell cell;
        bool reads = false;
        bool writes = false;
    };

    struct Clash
    {
        int sheet = 0;
        Claim claim; // of the directive the scan met second
        Claim other; // of the directive it clashes with
        // Whether the claimed cell is the one the other directive stands
        // in, rather than a cell both read into or write from.
        bool standing = false;

        // Whether either writes: the save writes through neither.
        bool writes() const { return claim.writes || other.writes; }
        // What the two do, cells named: "the directive in C6 reads into and
        // writes from C9, the cell the directive in C9 stands in".
        QString what() const;
    };

    // Forgets the claims of the sheet scanned before; the clashes stay.
    void startSheet(int sheet);
    // Takes a directive's claim; standing is the claim of the directive that
    // stands in the claimed cell when that is another cell than its own.
    // Returns the clash the claim makes, if any, which is kept.
    std::optional<Clash> claim(const Claim& claim, const std::optional<Claim>& standing);
    // Moves the claims and clashes of a sheet on by the lines inserted.
    void shift(int sheet, bool rows, int at, int count);
    // The clash a write directive standing in own takes part in.
    const Clash* writeClash(int sheet, Cell own) const;
    void clear();

private:
    int m_sheet = 0;
    QHash<Cell, QList<Claim>> m_claims;
    QList<Clash> m_clashes;
};

} // namespace wexo::tmpl
