#include "LookupHalves.h"

#include <optional>

namespace wexo::sheet {

int LookupHalves::runEnd(int i, int count, const Order& order)
{
    while (i + 1 < count && order(i + 1) == 0)
        ++i;
    return i;
}

// The halves close in on the last place not past the value, an equal one
// moving the search on past it; texts are halved from the second place.
// Over keys that are not sorted the first key decides what the halves
// found: one equal to the value answers unless the first half already went
// past it, one past the value leaves nothing (for texts, only when nothing
// else qualified), and an equal key met on the way answers in place of a
// smaller last one.
int LookupHalves::inRange(int count, const Order& order, bool texts)
{
    if (count <= 0)
        return -1;
    const int first = order(0);
    int low = texts ? 1 : 0;
    int high = count - 1;
    int equal = -1;
    std::optional<int> firstProbe;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int c = order(middle);
        if (!firstProbe)
            firstProbe = c;
        if (c <= 0) {
            low = middle + 1;
            if (c == 0)
                equal = middle;
        } else
            high = middle - 1;
    }
    if (high >= 0 && order(high) == 0 && !(first == 0 && firstProbe && *firstProbe < 0))
        return high;
    if (first == 0)
        return runEnd(0, count, order);
    if (first > 0 && (!texts || high == 0))
        return -1;
    return equal >= 0 ? runEnd(equal, count, order) : high;
}

// The halves stop at an equal place (then at the last of its run) or at a
// place not past the value whose next one (errors passed over) is past it.
int LookupHalves::inArray(int count, const Order& order, const std::function<bool(int)>& passedOver)
{
    if (count <= 0)
        return -1;
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int c = order(middle);
        if (c == 0)
            return runEnd(middle, count, order);
        if (c < 0) {
            int next = middle + 1;
            while (next < count && passedOver(next))
                ++next;
            if (next < count && order(next) > 0)
                return middle;
            low = middle + 1;
        } else
            high = middle;
    }
    const int c = order(low);
    if (c == 0)
        return runEnd(low, count, order);
    return c < 0 ? low : low - 1;
}

} // namespace wexo::sheet
