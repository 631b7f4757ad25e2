#pragma once

#include <functional>

namespace wexo::sheet {

// How an approximate lookup (LOOKUP, MATCH of type 1 or -1, VLOOKUP and
// HLOOKUP without an exact match) finds its place by halves, as spreadsheet
// programs do: over sorted keys the last place not past the lookup value,
// over keys that are not sorted the place the reference spreadsheet lands
// on. order(i) tells where place i (from 0) stands against the lookup value:
// below it (negative), equal (0) or past it (positive; in a descending
// search past means below). Each returns a place, or -1 when none
// qualifies.
class LookupHalves
{
public:
    using Order = std::function<int(int)>;

    // Over the values of a range that compare with the lookup value, in
    // their order (empty cells and values of another kind left out); texts
    // when the lookup value is one.
    static int inRange(int count, const Order& order, bool texts);

    // Over every value of an array, those of another kind standing past
    // the lookup value; the places passedOver(i) names (errors) are passed
    // over when the search looks past a place not past the value.
    static int inArray(int count, const Order& order, const std::function<bool(int)>& passedOver);

private:
    // The last place of the run of places equal to the lookup value that
    // begins at i.
    static int runEnd(int i, int count, const Order& order);
};

} // namespace wexo::sheet
