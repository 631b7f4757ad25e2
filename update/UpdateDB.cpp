/*
 * Implements UpdateDB's database operations. Each operation catches exceptions, trapped turns them
 * into an entry of the connection's error list, and ErrorProc shows one box per entry and returns
 * the first number. BeginUpdate splits the data source text, connects, and hands the object to an
 * UpdateRun. Afterwards it rolls back any transaction the run left open and disconnects. A
 * file-level flag held by a scope guard refuses a second BeginUpdate while one is running. The
 * transaction counter moves only when a transaction call succeeds.
 */
#include "UpdateDB.h"

#include "UpdateRun.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/DialogService.h"

namespace wexo::update {

namespace {

// One run per process: a second BeginUpdate while one runs (possible only
// from the run's own yields) is refused.
bool runGoing = false;

// Sets the flag when built and clears it when destroyed, so it drops on every way out of
// BeginUpdate, an exception included; it cannot be copied, so no copy can clear it early.
struct RunGuard
{
    RunGuard() { runGoing = true; }
    ~RunGuard() { runGoing = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

} // namespace

const QString UpdateDB::ConnectionTextPrefix =
    QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=");

// The clock starts as the local time; setClock replaces it.
UpdateDB::UpdateDB()
    : m_connection(db::Connection::Create()), m_clock([] { return QDateTime::currentDateTime(); })
{}

UpdateDB::~UpdateDB()
{
    // Normally closed already by Disconnect; a failure here is of no use to
    // anyone.
    try {
        // The connection can be null after setAdoDBConnection(nullptr), hence the check.
        if (m_connection && m_connection->IsOpen())
            m_connection->Close();
    } catch (const std::exception&) {
    }
}

void UpdateDB::setAdoDBConnection(std::shared_ptr<db::Connection> connection)
{
    m_connection = std::move(connection);
}

void UpdateDB::setAdoDBRecordset(std::shared_ptr<db::Recordset> recordset)
{
    m_recordset = std::move(recordset);
}

void UpdateDB::setLogin(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

QString UpdateDB::LibraryVersion()
{
    return QStringLiteral(WEXOUPDATE_VERSION);
}

QString UpdateDB::ConnectionText() const
{
    return ConnectionTextPrefix + m_dataSource;
}

db::Connection& UpdateDB::connection()
{
    // Made on demand, so the error-reporting paths always have a connection to read and write
    // error lists on.
    if (!m_connection)
        m_connection = db::Connection::Create();
    return *m_connection;
}

int UpdateDB::trapped(const QString& procedure, const std::exception& error)
{
    // An exception that is not a RuntimeError takes the provider error number and its what() text;
    // the source falls back to the connection's own ErrorSource.
    const auto* runtime = dynamic_cast<const RuntimeError*>(&error);
    db::DbError entry;
    entry.number = runtime ? runtime->number() : db::Connection::ProviderError;
    entry.description = runtime ? runtime->description() : QString::fromLocal8Bit(error.what());
    entry.source =
        runtime && !runtime->source().isEmpty() ? runtime->source() : connection().ErrorSource();
    connection().SetErrors({entry});
    return ErrorProc(procedure);
}

int UpdateDB::Connect()
{
    // Every Connect starts from a fresh connection object and drops any connection set before.
    m_connection = db::Connection::Create();
    db::Connection& c = *m_connection;
    try {
        // The prefix goes into every statement's text: it must be a plain
        // identifier before anything runs.
        if (c.SetOwnerPrefix(m_owner) && c.Open(ConnectionText(), m_user, m_password))
            return 0;
    } catch (const std::exception& error) {
        return trapped(QStringLiteral("Connect"), error);
    }
    const int first = c.Errors().value(0).number;
    // A refused or cancelled login returns its number without ErrorProc, so no box is shown for
    // it.
    if (first == db::Connection::LoginRefused || first == db::Connection::LoginCancelled)
        return first;
    return ErrorProc(QStringLiteral("Connect"));
}

int UpdateDB::Disconnect()
{
    try {
        connection().Close();
    } catch (const std::exception& error) {
        trapped(QStringLiteral("Disconnect"), error);
    }
    // Returns 0 even when closing failed; the failure is only shown.
    return 0;
}

int UpdateDB::transactionCall(const QString& procedure, bool (db::Connection::*call)(), int change)
{
    try {
        if (!(connection().*call)())
            return ErrorProc(procedure);
    } catch (const std::exception& error) {
        return trapped(procedure, error);
    }
    // Changed only after the call succeeded, so a failed call leaves the count as it was.
    m_transCount += change;
    return 0;
}

int UpdateDB::BeginTrans()
{
    return transactionCall(QStringLiteral("BeginTrans"), &db::Connection::BeginTrans, 1);
}

int UpdateDB::CommitTrans()
{
    // The result is dropped: a failed commit shows its box, keeps the count, and still returns 0.
    transactionCall(QStringLiteral("CommitTrans"), &db::Connection::CommitTrans, -1);
    return 0;
}

int UpdateDB::Rollback()
{
    transactionCall(QStringLiteral("Rollback"), &db::Connection::RollbackTrans, -1);
    return 0;
}

std::shared_ptr<db::Recordset> UpdateDB::GetRecordset(const QString& SQLstring,
                                                      const QVariantList& params)
{
    return openRecordset(QStringLiteral("GetRecordset"), SQLstring, db::CursorType::Dynamic,
                         db::LockType::Pessimistic, params);
}

std::shared_ptr<db::Recordset> UpdateDB::GetRecordsetA(const QString& SQLstring,
                                                       db::CursorType rsType, db::LockType lockType)
{
    return openRecordset(QStringLiteral("GetRecordsetA"), SQLstring, rsType, lockType, {});
}

std::shared_ptr<db::Recordset> UpdateDB::openRecordset(const QString& procedure,
                                                       const QString& SQLstring,
                                                       db::CursorType cursorType,
                                                       db::LockType lockType,
                                                       const QVariantList& params)
{
    // A new record set for every read, so after a failure adoDBRecordset is this unopened one,
    // never the previous read's.
    m_recordset = std::make_shared<db::Recordset>();
    try {
        connection().SetCommandTimeout(db::Connection::DefaultCommandTimeout);
        if (!m_recordset->Open(SQLstring, m_connection, cursorType, lockType, params))
            ErrorProc(procedure);
    } catch (const std::exception& error) {
        trapped(procedure, error);
    }
    return m_recordset;
}

int UpdateDB::Execute(const QString& SQLstring, const QVariantList& params)
{
    // Cleared so adoDBRecordset is null after any Execute.
    m_recordset.reset();
    try {
        connection().SetCommandTimeout(db::Connection::DefaultCommandTimeout);
        const std::optional<int> affected = connection().Execute(SQLstring, params);
        if (affected) {
            m_recordsAffected = *affected;
            return 0;
        }
        // An empty result means the statement failed, and the count is set to 0.
        m_recordsAffected = 0;
        return ErrorProc(QStringLiteral("Execute"));
    } catch (const std::exception& error) {
        m_recordsAffected = 0;
        return trapped(QStringLiteral("Execute"), error);
    }
}

int UpdateDB::ErrorProc(const QString& Message)
{
    const QList<db::DbError> errors = connection().Errors();
    for (const db::DbError& error : errors) {
        const QString prompt = QStringLiteral("Error #") + QString::number(error.number) +
                               QStringLiteral("\r    ") + error.description +
                               QStringLiteral("\r    (Source: ") + error.source +
                               QStringLiteral(")\r");
        ui::DialogService::instance().message(QStringLiteral("Database Error in ") + Message,
                                              prompt, ui::Buttons::Ok, ui::Icon::Critical);
    }
    if (errors.isEmpty())
        return 0;
    // A first entry numbered 0 becomes -1 so the caller still sees a failure; for example, a first
    // entry of -103 gives -103.
    return errors.first().number == 0 ? -1 : errors.first().number;
}

int UpdateDB::BeginUpdate(const QString& PathIn, const QString& DataSourceIn,
                          const QString& FiscalYearIn)
{
    // Reset before the refusal check, so a refused nested call also reads false.
    m_outcomeTold = false;
    if (runGoing)
        return -1;
    const RunGuard guard;
    // "WEXOSUITE;dbo." gives data source "WEXOSUITE" and owner prefix "dbo."; "WEXOSUITE" alone
    // gives an empty prefix.
    const qsizetype semicolon = DataSourceIn.indexOf(u';');
    m_dataSource = semicolon < 0 ? DataSourceIn : DataSourceIn.left(semicolon);
    m_owner = semicolon < 0 ? QString() : DataSourceIn.mid(semicolon + 1);
    m_path = PathIn;
    m_fiscalYear = FiscalYearIn;

    // A run that cannot reach its database writes nothing: it ends here, its
    // failure shown by Connect.
    int result = -1;
    // If Connect fails, result stays -1 and no run is made.
    if (Connect() == 0) {
        UpdateRun run(*this);
        result = run.GetUpdateFiles();
        m_outcomeTold = run.OutcomeTold();
    }
    // Whatever is still open was not committed by the run: it goes back.
    if (m_transCount > 0) {
        // A transaction still open after the run makes the result -1 even when the run returned 0.
        Rollback();
        result = -1;
    }
    // Disconnects only an open connection, which also covers a Connect that failed.
    if (m_connection->IsOpen())
        Disconnect();
    return result;
}

} // namespace wexo::update
