#pragma once

#include <QString>

namespace wexo::db {
class Connection;
struct DbError;
} // namespace wexo::db

namespace wexo {

// A statement a database server refused because its login lacks a right on
// the program's tables or schema: the login was not given the program's role
// of the database (or only part of it). What the user is told names the
// login, the data source, what the server refused it, and what the login
// that owns the tables runs to grant the role, by its name.
class MissingPrivilege
{
public:
    static bool is(const db::DbError& error);
    // The advice for the connection's login and data source, after error.
    static QString advice(db::Connection& connection, const db::DbError& error);
};

} // namespace wexo
