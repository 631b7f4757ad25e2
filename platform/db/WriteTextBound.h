#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace wexo::db {

class Connection;
struct GuardRoles;

// On PostgreSQL, what a template's write may store: no text longer than
// Length characters, as no text of a template statement on SQLite may be.
// The server sees no timeout or cancel inside one call of a function, and a
// call such as a LIKE or btrim works in proportion to the length of the
// stored text it reads; a write from a template may build a text of up to a
// gigabyte. A trigger on each table the writing role may change refuses
// such a row when that role writes it; the program's own writes (imports,
// recalculations) are not bound by it.
struct WriteTextBound
{
    static constexpr int Length = 32767;

    // The name of the trigger, and of its function.
    static QString TriggerName();

    // The trigger's function in the roles' schema, and the trigger on each
    // of the given tables (written as statements name them) that the
    // writing role may change, made anew.
    static QStringList setUpStatements(const GuardRoles& roles, const QStringList& tables);
    // Whether each table of the schema that the writing role may insert
    // into or update carries the trigger as the creation made it, with its
    // function as this program makes it; nothing, with the error in the
    // connection's list, when the server cannot say.
    static std::optional<bool> current(Connection& connection, const GuardRoles& roles);
};

} // namespace wexo::db
