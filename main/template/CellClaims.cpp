/*
 * Collects, for the sheet being scanned, the claims directives make on cells, keyed by claimed
 * cell, and keeps every clash across sheets. claim refuses a claim on the cell another directive
 * stands in, unless it only writes back what that directive reads into its own cell. Otherwise it
 * clashes when two different directives both read into one cell; a claim without a clash is
 * stored. startSheet drops the stored claims but keeps the clashes, shift moves both when lines
 * are inserted, and writeClash finds a clash of a given directive cell.
 */
#include "CellClaims.h"

#include "platform/sheet/A1Reference.h"

namespace wexo::tmpl {

namespace {

QString a1(CellClaims::Cell cell)
{
    return sheet::A1Reference::cell(cell.first, cell.second);
}

QString role(const CellClaims::Claim& claim)
{
    // Both flags give "reads into and writes from", reads alone gives "reads into", and anything
    // else, a claim with neither flag too, gives "writes from".
    return claim.reads && claim.writes ? QStringLiteral("reads into and writes from")
           : claim.reads               ? QStringLiteral("reads into")
                                       : QStringLiteral("writes from");
}

// A directive that only writes back what the cell of another shows, where
// that one reads into its own cell (a total a SELECT shows, stored by a W
// beside it, or what an RW shows, stored under a second element too): one
// value, read once and stored twice.
bool writesBackARead(const CellClaims::Claim& claim, const CellClaims::Claim& standing)
{
    return !claim.reads && claim.writes && standing.reads && standing.cell == standing.own;
}

void shiftCell(CellClaims::Cell& cell, bool rows, int at, int count)
{
    // For example, inserting 2 rows at 5 moves row 5 to 7 and leaves row 4 where it is; columns
    // change the second member.
    int& line = rows ? cell.first : cell.second;
    if (line >= at)
        line += count;
}

} // namespace

QString CellClaims::Clash::what() const
{
    const QString own =
        QStringLiteral("the directive in %1 %2 %3").arg(a1(claim.own), role(claim), a1(claim.cell));
    if (standing)
        return own + QStringLiteral(", the cell the directive in %1 stands in").arg(a1(other.own));
    return own +
           QStringLiteral(", which the directive in %1 %2 too").arg(a1(other.own), role(other));
}

void CellClaims::startSheet(int sheet)
{
    m_sheet = sheet;
    m_claims.clear();
}

std::optional<CellClaims::Clash> CellClaims::claim(const Claim& claim,
                                                   const std::optional<Claim>& standing)
{
    std::optional<Clash> clash;
    // The standing check comes first: a claim on another directive's own cell clashes without
    // looking at the held claims.
    if (standing && !writesBackARead(claim, *standing)) {
        clash = Clash{m_sheet, claim, *standing, true};
    } else {
        for (const Claim& held : m_claims.value(claim.cell)) {
            // Only two readers clash; write-only claims pile up freely, and a second claim from
            // the same directive cell is passed over.
            if (held.own == claim.own || !(claim.reads && held.reads))
                continue;
            clash = Clash{m_sheet, claim, held, false};
            break;
        }
    }
    if (clash) {
        m_clashes.append(*clash);
        return clash;
    }
    // Only claims without a clash are kept, so a third reader of a cell clashes with the first
    // held reader, never with the second.
    m_claims[claim.cell].append(claim);
    return std::nullopt;
}

void CellClaims::shift(int sheet, bool rows, int at, int count)
{
    // Held claims belong to m_sheet only, while clashes of any sheet are shifted by their own
    // sheet number.
    if (sheet == m_sheet) {
        // The map is rebuilt because its keys are cells that move; changing claims in place would
        // leave them under their old keys.
        QHash<Cell, QList<Claim>> moved;
        for (auto it = m_claims.cbegin(); it != m_claims.cend(); ++it) {
            for (Claim claim : it.value()) {
                shiftCell(claim.own, rows, at, count);
                shiftCell(claim.cell, rows, at, count);
                moved[claim.cell].append(claim);
            }
        }
        m_claims = std::move(moved);
    }
    for (Clash& clash : m_clashes) {
        if (clash.sheet != sheet)
            continue;
        for (Claim* claim : {&clash.claim, &clash.other}) {
            shiftCell(claim->own, rows, at, count);
            shiftCell(claim->cell, rows, at, count);
        }
    }
}

const CellClaims::Clash* CellClaims::writeClash(int sheet, Cell own) const
{
    for (const Clash& clash : m_clashes) {
        // Returns the first match as a pointer into m_clashes, which a later claim's append or
        // clear can invalidate.
        if (clash.writes() && clash.sheet == sheet &&
            (clash.claim.own == own || clash.other.own == own))
            return &clash;
    }
    return nullptr;
}

void CellClaims::clear()
{
    m_sheet = 0;
    m_claims.clear();
    m_clashes.clear();
}

} // namespace wexo::tmpl
