/*
 * Rewrites the references inside a parsed formula tree without touching the tree given.
 * transformReferences walks every node and hands a copy of each reference to a callback; only
 * nodes on the path to a changed reference are copied, and all other subtrees are shared between
 * old and new trees. moveReferences shifts relative positions and renumbers sheets, and
 * insertIntoReferences stretches or shifts references on one sheet for inserted rows or columns.
 */
#include "FormulaTransform.h"

#include "CellRange.h"

namespace wexo::sheet {

FormulaNodePtr transformReferences(const FormulaNodePtr& node,
                                   const std::function<bool(FormulaRef&)>& change)
{
    // A false return keeps the original node, dropping whatever the callback did to its copy of
    // the ref.
    if (node->kind == FormulaNode::Kind::Reference) {
        FormulaRef ref = node->ref;
        if (!change(ref))
            return node;
        auto copy = std::make_shared<FormulaNode>(*node);
        copy->ref = ref;
        return copy;
    }
    std::shared_ptr<FormulaNode> copy;
    // An unchanged subtree comes back as the same pointer; the node is copied once, at its first
    // changed child, and the copy's other children stay shared.
    for (std::size_t i = 0; i < node->children.size(); ++i) {
        FormulaNodePtr child = transformReferences(node->children[i], change);
        if (child == node->children[i])
            continue;
        if (!copy)
            copy = std::make_shared<FormulaNode>(*node);
        copy->children[i] = std::move(child);
    }
    return copy ? FormulaNodePtr(copy) : node;
}

FormulaNodePtr moveReferences(const FormulaNodePtr& node, int rows, int cols,
                              const std::function<int(int)>& remapSheet)
{
    // Host-sheet references (sheet 0) are never renumbered; remapSheet returning 0, or a span
    // whose ends no longer rise, invalidates the reference. Positions leaving the sheet also
    // invalidate it: r1 2 moved by rows -3 becomes -1.
    return transformReferences(node, [&](FormulaRef& ref) {
        if (ref.invalid)
            return false;
        bool changed = false;
        if (remapSheet && ref.sheet > 0) {
            const bool span = ref.lastSheet > 0;
            ref.sheet = remapSheet(ref.sheet);
            ref.lastSheet = span ? remapSheet(ref.lastSheet) : 0;
            if (ref.sheet == 0 || (span && ref.lastSheet <= ref.sheet))
                ref.invalid = true;
            changed = true;
        }
        const auto move = [&](int& position, bool absolute, int by, int limit) {
            if (absolute || by == 0)
                return;
            position += by;
            changed = true;
            if (position < 1 || position > limit)
                ref.invalid = true;
        };
        if (!ref.wholeCols) {
            move(ref.r1, ref.absR1, rows, MaxRow);
            move(ref.r2, ref.absR2, rows, MaxRow);
        }
        if (!ref.wholeRows) {
            move(ref.c1, ref.absC1, cols, MaxCol);
            move(ref.c2, ref.absC2, cols, MaxCol);
        }
        return changed;
    });
}

FormulaNodePtr insertIntoReferences(const FormulaNodePtr& node, int hostSheet, int target,
                                    bool rows, int at, int count)
{
    return transformReferences(node, [&](FormulaRef& ref) {
        if (ref.invalid)
            return false;
        // With rows, at 5 and count 2: rows 3 to 8 become 3 to 10, rows 5 to 8 become 7 to 10,
        // rows 1 to 4 stay. The end is clamped at the limit; a start pushed past it invalidates.
        const int sheet = ref.sheet > 0 ? ref.sheet : hostSheet;
        // A span of sheets keeps its cells: rows put into one of its sheets
        // are not put into the others.
        if (sheet != target || ref.lastSheet > 0 || (rows ? ref.wholeCols : ref.wholeRows))
            return false;
        int& first = rows ? ref.r1 : ref.c1;
        int& last = rows ? ref.r2 : ref.c2;
        const int limit = rows ? MaxRow : MaxCol;
        if (last < at)
            return false;
        if (first >= at)
            first += count;
        last = std::min(last + count, limit);
        if (first > limit)
            ref.invalid = true;
        return true;
    });
}

} // namespace wexo::sheet
