/*
 * Looks up the cell bindings kept in one hash keyed by sheet and cell, and moves them on when
 * lines are inserted.
 */
#include "ReadBindings.h"

namespace wexo::tmpl {

const ReadBindings::Binding* ReadBindings::find(const Place& place) const
{
    const auto it = m_bindings.constFind(place);
    return it == m_bindings.cend() ? nullptr : &it.value();
}

void ReadBindings::shift(int sheet, bool rows, int at, int count)
{
    QHash<Place, Binding> moved;
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        Place place = it.key();
        // Rows move the cell's row, else its column; with at 3 and count 2, row 5 becomes 7 and
        // row 2 stays.
        int& line = rows ? place.second.first : place.second.second;
        if (place.first == sheet && line >= at)
            line += count;
        moved.insert(place, it.value());
    }
    m_bindings = std::move(moved);
}

} // namespace wexo::tmpl
