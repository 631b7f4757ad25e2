/*
 * Lowers three of the handle's limits, the process's hard heap limit and the temp_store setting
 * while the object lives, and restores each in the destructor. describe rewrites the texts of
 * errors these limits cause into ones that name the limit. tempStoreError gives the text for
 * temporary storage that could not be moved to memory.
 */
#include "SqliteStepLimits.h"

#include "DriverErrors.h"

#include <QByteArray>
#include <QLocale>
#include <sqlite3.h>

namespace wexo::db {

namespace {

// The library's temp_store setting: 0 as compiled, 1 files, 2 memory; -1
// when it cannot be read.
int tempStore(sqlite3* handle)
{
    sqlite3_stmt* statement = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(handle, "PRAGMA temp_store", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

bool setTempStore(sqlite3* handle, int value)
{
    const QByteArray sql = "PRAGMA temp_store = " + QByteArray::number(value);
    // The setting is read back, so the function is true only when the new value actually took, not
    // merely when the statement ran.
    return sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
           tempStore(handle) == value;
}

constexpr int TempStoreMemory = 2;

} // namespace

SqliteStepLimits::SqliteStepLimits(sqlite3* handle)
    : m_handle(handle), m_textLength(sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, TextLength)),
      m_patternLength(sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, PatternLength)),
      m_programLength(sqlite3_limit(handle, SQLITE_LIMIT_VDBE_OP, ProgramLength)),
      m_heapLimit(sqlite3_hard_heap_limit64(-1)), m_tempStore(tempStore(handle)),
      m_tempStoreSet(m_tempStore == TempStoreMemory || setTempStore(handle, TempStoreMemory))
{
    const long long limit = sqlite3_memory_used() + MemoryBudget;
    // A heap limit of 0 means none, so any bound lowers it, while a lower existing limit is kept.
    // For example, with 10 MiB in use and no limit, the limit becomes 74 MiB.
    if (m_heapLimit == 0 || limit < m_heapLimit)
        sqlite3_hard_heap_limit64(limit);
}

SqliteStepLimits::~SqliteStepLimits()
{
    // temp_store is written back only when it was read and differed from memory, so a handle
    // already in memory mode is left as it was.
    sqlite3_hard_heap_limit64(m_heapLimit);
    if (m_tempStore >= 0 && m_tempStore != TempStoreMemory)
        setTempStore(m_handle, m_tempStore);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, m_textLength);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, m_patternLength);
    sqlite3_limit(m_handle, SQLITE_LIMIT_VDBE_OP, m_programLength);
}

void SqliteStepLimits::describe(sqlite3* handle, QList<DbError>& errors)
{
    // The text-length limit still being TextLength is taken as the sign that the limits hold on
    // handle. Otherwise the library's own texts stay.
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
        else if (entry.number == SQLITE_NOMEM)
            entry.description = QStringLiteral("The statement needs more than the %1 MiB of "
                                               "memory or the %2 instructions of program that "
                                               "a template statement may use")
                                    .arg(MemoryBudget / (1024 * 1024))
                                    .arg(english.toString(ProgramLength));
    }
}

DbError SqliteStepLimits::tempStoreError()
{
    return DriverErrors::layerError(QStringLiteral("The statement cannot run: its temporary "
                                                   "storage cannot be kept in memory inside this "
                                                   "transaction"),
                                    SQLITE_ERROR);
}

} // namespace wexo::db
