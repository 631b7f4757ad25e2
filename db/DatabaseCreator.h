#pragma once

#include "SchemaOptions.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace wexo::db {
class Connection;
}

namespace wexo::schema {

// Creates the database the program connects to: the fourteen tables and,
// when asked, the sample reference rows. Everything runs in one transaction,
// so a failure leaves no half-made database behind.
class DatabaseCreator
{
public:
    // How far the PostgreSQL roles' set-up went (GuardRoles): all of it;
    // nothing, since the login owns the tables but may not create roles,
    // which the server's superuser or a role administrator does first; the
    // roles, made by such a login that does not own the tables (or found
    // made), whose owner does the rest; or nothing, since the login neither
    // owns the tables nor may create roles, so that every part of it is
    // another login's (nothing is sent the server would refuse).
    enum class GuardStep { Done, RolesWanted, OwnerWanted, OwnersOnly };

    // Creates the tables on an open connection whose owner prefix is
    // options.ownerPrefix. With replace, tables of these names are dropped
    // first; without it, a table that exists already makes the creation fail.
    // On PostgreSQL the roles are set up with them; a login that may not
    // create roles makes the tables alone when guardStep is given, which
    // then says how far the roles went, and fails otherwise.
    // Returns false with the connection's error list filled.
    static bool Create(db::Connection& connection, const SchemaOptions& options,
                       bool replace = false, GuardStep* guardStep = nullptr);

    // The program's tables that the connection finds under the owner prefix
    // (bare names, as the schema names them); reading them changes nothing.
    static QStringList ExistingTables(db::Connection& connection, const QString& ownerPrefix);

    // PostgreSQL: the roles template statements run under and the functions
    // they run through (db::GuardRoles) for the tables of
    // options.ownerPrefix: the roles made when missing, given their rights
    // on those tables (every other role's taken), the program's role granted
    // to the connection's login, the functions made anew. Create makes them
    // with the tables; for a database made before them, or by an earlier
    // version, this does it in a transaction of its own. Making a role, and
    // lending the roles of the functions to the owner while it makes them,
    // takes a login that may create roles (GuardStep says what is left to
    // another login). Nothing, with the connection's error list filled, when
    // it failed.
    static std::optional<GuardStep> AddGuardRoles(db::Connection& connection,
                                                  const SchemaOptions& options);

    // PostgreSQL: grants the program's role of the connection's database and
    // schema (db::GuardRoles) to a login, which may then do all the
    // program's work there. The role must exist (Create or AddGuardRoles
    // made it). Returns false with the connection's error list filled.
    static bool GrantProgramRole(db::Connection& connection, const QString& login);
    // PostgreSQL: whether the connection's login may grant the program's role
    // (it holds the role with the right to grant it on, is a superuser, or,
    // before version 16, may create roles); nothing when the role is missing
    // or the server cannot say. Asking sends nothing the server refuses.
    static std::optional<bool> MayGrantProgramRole(db::Connection& connection);

    // Creates the embedded SQLite database of a data source name (the file
    // the connection opens for "Data Source=NAME") and returns it open. An
    // existing file is refused unless replace is set. Throws RuntimeError
    // when the file cannot be made or the creation fails (the file is then
    // removed again).
    static std::shared_ptr<db::Connection> CreateEmbedded(const QString& dataSourceName,
                                                          const SchemaOptions& options,
                                                          bool replace = false);

    // A fresh SQLite database at a path of the caller's (tests, tools); an
    // existing file is refused.
    static std::shared_ptr<db::Connection> CreateSqliteFile(const QString& path,
                                                            const SchemaOptions& options);
};

} // namespace wexo::schema
