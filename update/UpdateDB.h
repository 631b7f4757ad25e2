#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace wexo::update {

// The database object of the validation-table update and the holder of its
// entry point BeginUpdate: one connection of its own (never the program's),
// the record set of the last read, the rows affected by the last statement,
// and a count of the transactions it opened.
//
// Every operation traps its own failures: a failure the database reported is
// shown through ErrorProc under the operation's name and the operation's
// result says so; nothing is thrown to the caller.
//
// The login is the program's own (setLogin), not one built into the library;
// the password is kept in memory only for the connect.
class UpdateDB
{
public:
    // The data source a new object connects to: the program's default.
    static inline const QString DefaultDataSource = QStringLiteral("WEXOSUITE");
    // "Provider=...;Persist Security Info=False;Data Source=".
    static const QString ConnectionTextPrefix;
    // What an update says of the table when it ends.
    static inline const QString Updated = QStringLiteral("The validation table has been updated.");
    static inline const QString NotUpdated =
        QStringLiteral("The validation table has not been updated.");

    UpdateDB();
    ~UpdateDB();
    UpdateDB(const UpdateDB&) = delete;
    UpdateDB& operator=(const UpdateDB&) = delete;

    // ---- Properties --------------------------------------------------------
    std::shared_ptr<db::Connection> adoDBConnection() const { return m_connection; }
    void setAdoDBConnection(std::shared_ptr<db::Connection> connection);
    // The record set of the last GetRecordset or GetRecordsetA; null after
    // Execute.
    std::shared_ptr<db::Recordset> adoDBRecordset() const { return m_recordset; }
    void setAdoDBRecordset(std::shared_ptr<db::Recordset> recordset);
    int RecordsAffected() const { return m_recordsAffected; }
    void setRecordsAffected(int value) { m_recordsAffected = value; }
    QString ApplicationDataSource() const { return m_dataSource; }
    void setApplicationDataSource(const QString& value) { m_dataSource = value; }
    QString ApplicationPath() const { return m_path; }
    void setApplicationPath(const QString& value) { m_path = value; }
    QString ApplicationFiscalYear() const { return m_fiscalYear; }
    void setApplicationFiscalYear(const QString& value) { m_fiscalYear = value; }
    // Transactions begun and not yet committed or rolled back.
    int intTransCount() const { return m_transCount; }
    void setIntTransCount(int value) { m_transCount = value; }
    // The table-owner prefix written before every table name: empty, or an
    // identifier followed by a dot (checked when the connection opens).
    QString ApplicationstrDBOwner() const { return m_owner; }
    void setApplicationstrDBOwner(const QString& value) { m_owner = value; }

    // The login Connect opens the data source with.
    void setLogin(const QString& user, const QString& password);
    // The clock of the run log's times: the local time unless a test sets
    // another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    const std::function<QDateTime()>& clock() const { return m_clock; }

    // The library's version, "major.minor.revision".
    static QString LibraryVersion();
    // The connection text of ApplicationDataSource: ConnectionTextPrefix
    // followed by the name (naming none when it is empty).
    QString ConnectionText() const;

    // ---- Methods -----------------------------------------------------------
    // Opens a new connection to ApplicationDataSource with the login, the
    // owner prefix checked first. 0; a refused (-103) or cancelled (3059)
    // login is answered with its number and nothing shown; any other failure
    // with the value of ErrorProc("Connect").
    int Connect();
    // Each returns 0; a failure shows ErrorProc under its own name. A failed
    // transaction call leaves intTransCount unchanged, and BeginTrans then
    // returns the value of ErrorProc.
    int Disconnect();
    int BeginTrans();
    int CommitTrans();
    int Rollback();
    // Opens adoDBRecordset on the statement (dynamic cursor, pessimistic
    // locking) or with the cursor and lock types given; values in params are
    // bound to its "?" markers. On failure ErrorProc under its own name, and
    // the record set comes back unopened.
    std::shared_ptr<db::Recordset> GetRecordset(const QString& SQLstring,
                                                const QVariantList& params = {});
    std::shared_ptr<db::Recordset> GetRecordsetA(const QString& SQLstring, db::CursorType rsType,
                                                 db::LockType lockType);
    // Runs a statement; RecordsAffected takes its count. 0, or the value of
    // ErrorProc("Execute").
    int Execute(const QString& SQLstring, const QVariantList& params = {});
    // One critical box per entry of the connection's error list, in order,
    // titled "Database Error in " and Message. The number of the first entry
    // (-1 when that is 0); 0 when the list is empty.
    int ErrorProc(const QString& Message);

    // Rebuilds VALIDATION from the update files of PathIn: DataSourceIn is the
    // data source name, ";" and the owner prefix (without ";" the whole text
    // names the data source and the prefix is empty); FiscalYearIn the budget
    // year. 0 when the table was rebuilt and committed; -1 when the run was
    // cancelled, failed (nothing written then) or another run is going on.
    int BeginUpdate(const QString& PathIn, const QString& DataSourceIn,
                    const QString& FiscalYearIn);
    // Whether the last BeginUpdate ended with its own box saying whether the
    // table was updated (its run completed or was cancelled), so that its
    // caller says it no more; after a failure it said only what failed.
    bool OutcomeTold() const { return m_outcomeTold; }

private:
    db::Connection& connection();
    // A run-time error of a call that could not be made, as an entry of the
    // error list, so that ErrorProc shows it.
    int trapped(const QString& procedure, const std::exception& error);
    std::shared_ptr<db::Recordset> openRecordset(const QString& procedure, const QString& SQLstring,
                                                 db::CursorType cursorType, db::LockType lockType,
                                                 const QVariantList& params);
    // A transaction call: the counter moves by change when it succeeds; the
    // value of ErrorProc when it fails.
    int transactionCall(const QString& procedure, bool (db::Connection::*call)(), int change);

    std::shared_ptr<db::Connection> m_connection;
    std::shared_ptr<db::Recordset> m_recordset;
    int m_recordsAffected = 0;
    QString m_dataSource = DefaultDataSource;
    QString m_path;
    QString m_fiscalYear;
    int m_transCount = 0;
    QString m_owner;
    QString m_user;
    QString m_password;
    std::function<QDateTime()> m_clock;
    bool m_outcomeTold = false;
};

} // namespace wexo::update
