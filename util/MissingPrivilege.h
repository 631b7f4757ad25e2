#pragma once

#include <QString>

namespace wexo::db {
class Connection;
struct DbError;
} // namespace wexo::db

namespace wexo {

// A login of a PostgreSQL database that was not given the program's role of
// the database (or only part of it, such as the roles of the template
// statements): what it is told names the login, the data source, the role
// and the command the administrator runs to give it, with the data source,
// the schema and the login that owns it filled in.
class MissingPrivilege
{
public:
    // A statement the server refused because the login lacks a right on the
    // program's tables or schema.
    static bool is(const db::DbError& error);
    // The advice for a statement of the connection's login that the server
    // refused with error.
    static QString advice(db::Connection& connection, const db::DbError& error);
    // At the start: what the connection's login lacks of the program's
    // role, asked of the server; empty when it lacks nothing, or when the
    // database has no such role (one made before it, told where a template
    // statement needs the role) or is no PostgreSQL database.
    static QString missingRole(const db::Connection& connection);
};

} // namespace wexo
