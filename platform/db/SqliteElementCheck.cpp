/*
 * Checks the element values that a connection's statements store. While an object lives, the
 * connection's update hook records the table index and rowid of each insert or update in the main
 * database to ElementNumberBound::tables(). After the statements run, firstPast reads each noted
 * row back and lets ElementNumber judge its valueDATA. The object must be built before those
 * statements and asked before it is destroyed.
 */
#include "SqliteElementCheck.h"

#include "ElementNumber.h"
#include "ElementNumberBound.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <algorithm>

namespace wexo::db {

namespace {

// A column's bytes as the library hands them out (a number as its text):
// the bytes after the pointer, which converts the value first.
QByteArrayView columnBytes(sqlite3_stmt* statement, int column)
{
    // The text must be fetched before sqlite3_column_bytes, since converting a number to text sets
    // the byte count.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {bytes, sqlite3_column_bytes(statement, column)};
}

QString columnText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(columnBytes(statement, column));
}

} // namespace

SqliteElementCheck::SqliteElementCheck(sqlite3* handle) : m_handle(handle)
{
    // UTF-8 names compare directly with the names the hook receives.
    for (const QString& table : ElementNumberBound::tables())
        m_tables.append(table.toUtf8());
    // A connection has one update hook, so this replaces any earlier one; the destructor clears it
    // so it never calls a destroyed object.
    sqlite3_update_hook(m_handle, &SqliteElementCheck::noted, this);
}

SqliteElementCheck::~SqliteElementCheck()
{
    sqlite3_update_hook(m_handle, nullptr, nullptr);
}

void SqliteElementCheck::noted(void* self, int operation, const char* database, const char* table,
                               sqlite3_int64 rowid)
{
    // A deleted row holds no value to check, and temp or attached databases are not read back.
    if (operation == SQLITE_DELETE || qstrcmp(database, "main") != 0)
        return;
    auto* check = static_cast<SqliteElementCheck*>(self);
    for (qsizetype index = 0; index < check->m_tables.size(); ++index) {
        // Names are matched without regard to case, as SQLite matches them.
        if (qstricmp(table, check->m_tables[index].constData()) == 0)
            check->m_rows.emplace_back(index, rowid);
    }
}

QString SqliteElementCheck::unreadable() const
{
    // sqlite3_errmsg describes the connection's latest failure, so this is called right after the
    // failing call.
    return QStringLiteral("The element values the statement writes cannot be read back: ") +
           QString::fromUtf8(sqlite3_errmsg(m_handle));
}

QString SqliteElementCheck::firstPast() const
{
    // A row the statement wrote twice is read once.
    std::vector<std::pair<qsizetype, sqlite3_int64>> rows = m_rows;
    // Sorting groups rows by table, so each table is prepared once. For example, (1,7), (0,3),
    // (1,7) become (0,3), (1,7).
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    sqlite3_stmt* statement = nullptr;
    qsizetype prepared = -1;
    QString past;
    for (const auto& [table, rowid] : rows) {
        if (table != prepared) {
            // Finalizing the initial null statement does nothing.
            sqlite3_finalize(statement);
            // The column order matters: 0 to 4 form the key in the message, and 5 is the value
            // judged.
            const QByteArray sql =
                "SELECT leaid, fiscalyear, period, ColCode, elementCODES, valueDATA FROM main.\"" +
                m_tables[table] + "\" WHERE rowid = ?";
            if (sqlite3_prepare_v2(m_handle, sql.constData(), -1, &statement, nullptr) !=
                SQLITE_OK) {
                past = unreadable();
                break;
            }
            prepared = table;
        }
        sqlite3_bind_int64(statement, 1, rowid);
        const int stepped = sqlite3_step(statement);
        // SQLITE_DONE means the row no longer exists, and it is skipped.
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
            past = unreadable();
            break;
        }
        if (stepped == SQLITE_ROW) {
            const QString holds = ElementNumber::pastBoundOfUtf8(columnBytes(statement, 5));
            // An empty answer means the value keeps within the bounds.
            if (!holds.isEmpty()) {
                past = QStringLiteral("An element value the statement writes (LEA %1, fiscal "
                                      "year %2, period %3, column code %4, element %5) holds %6")
                           .arg(columnText(statement, 0), columnText(statement, 1),
                                columnText(statement, 2), columnText(statement, 3),
                                columnText(statement, 4), holds);
                break;
            }
        }
        // Reset lets the next rowid be bound to the same statement.
        sqlite3_reset(statement);
    }
    // Also reached after a break, so the statement is finalized on every path.
    sqlite3_finalize(statement);
    return past;
}

} // namespace wexo::db
