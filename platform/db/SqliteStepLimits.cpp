#include "SqliteStepLimits.h"

#include <QLocale>
#include <sqlite3.h>

namespace wexo::db {

SqliteStepLimits::SqliteStepLimits(sqlite3* handle)
    : m_handle(handle), m_textLength(sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, TextLength)),
      m_patternLength(sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, PatternLength))
{}

SqliteStepLimits::~SqliteStepLimits()
{
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, m_textLength);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, m_patternLength);
}

void SqliteStepLimits::describe(sqlite3* handle, QList<DbError>& errors)
{
    if (!handle || sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, -1) != TextLength)
        return;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (DbError& entry : errors) {
        // The library reports a pattern past its limit with this text.
        if (entry.number == SQLITE_ERROR &&
            entry.description.contains(QLatin1String("LIKE or GLOB pattern too complex")))
            entry.description = QStringLiteral("A LIKE or GLOB pattern of the statement is "
                                               "longer than the %1 bytes that a template "
                                               "statement may use")
                                    .arg(english.toString(PatternLength));
        else if (entry.number == SQLITE_TOOBIG)
            entry.description = QStringLiteral("A text or blob of the statement is longer than "
                                               "the %1 bytes that a template statement may "
                                               "build, read or write")
                                    .arg(english.toString(TextLength));
    }
}

} // namespace wexo::db
