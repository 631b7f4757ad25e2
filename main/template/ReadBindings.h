#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

namespace wexo::tmpl {

// The cells the load read the agency's data into (the values a save may
// change), each with its directive and what the read gave. A save tells by
// them what the form was shown: a cell its user left as read is not
// written back over a value another window stored since. Once the save is
// committed they are read again, so that the form shows what the database
// holds, as the form opened again would. They follow the lines inserted
// above them.
class ReadBindings
{
public:
    using Cell = std::pair<int, int>;
    // A sheet (from 1) and a cell of it.
    using Place = std::pair<int, Cell>;

    struct Binding
    {
        QString callString;
        // What the read gave, and the cell's entry just after it.
        QString stored;
        QString entry;
        // Whether the directive writes the cell back at save (RW).
        bool writes = false;
    };

    // Binds a cell, in place of what bound it before.
    void bind(const Place& place, const Binding& binding) { m_bindings.insert(place, binding); }
    const Binding* find(const Place& place) const;
    QList<Place> places() const { return m_bindings.keys(); }
    // Moves the bindings of a sheet on by the lines inserted.
    void shift(int sheet, bool rows, int at, int count);
    void clear() { m_bindings.clear(); }

private:
    QHash<Place, Binding> m_bindings;
};

} // namespace wexo::tmpl
