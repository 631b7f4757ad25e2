#pragma once

#include "ProgramLocks.h"

// The program's own lock service on a scratch database that from
// construction on may only be read, as for a user who cannot write the
// database file.
class ReadOnlyLocks : public ProgramLocks
{
public:
    ReadOnlyLocks(const wexo::schema::TestDatabase& database, wexo::db::test::TestEngine engine,
                  const wexo::shell::AppState& state)
        : ProgramLocks(database, state)
    {
        database.execute(
            engine == wexo::db::test::TestEngine::SQLite
                ? QStringLiteral("PRAGMA query_only = ON")
                : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    }
};
