/*
 * Names the engines the schema renders its statements for.
 */
#pragma once

namespace wexo::schema {

enum class SqlDialect {
    SQLite,
    PostgreSQL,
};

} // namespace wexo::schema
