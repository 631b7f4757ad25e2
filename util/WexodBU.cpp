/*
 * Wraps one database connection and the recordset of its last read. Every call that needs the
 * connection goes through RequireConnection, which throws when none is set. Connection and
 * transaction calls map the connection's bool result to 0, or through Refused to ErrorProc's code.
 * Execute and OpenRecordset apply this object's command timeout before each statement and replace
 * the current recordset. ErrorProc turns the connection's error list into message boxes, with
 * ErrorContext adding the caller's context while one lives. Vars and Utils come from the host's
 * links, or are created on first use.
 */
#include "WexodBU.h"

#include "ConnectionFields.h"
#include "MissingPrivilege.h"
#include "PasswordStore.h"
#include "WexoUtilities.h"
#include "WexoVars.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/DriverErrors.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"

namespace wexo {

namespace {

// Escape pairs for QuoteEscape: "O'Neil" becomes O\x27Neil and a double quote becomes \x22;
// QuoteUnEscape maps them back.
const QString singleQuote = QStringLiteral("'");
const QString doubleQuote = QStringLiteral("\"");
const QString escapedSingle = QStringLiteral("\\x27");
const QString escapedDouble = QStringLiteral("\\x22");

} // namespace

// Connection and recordset start null, so until setDBConnection or Post_Init every call that needs
// the connection throws 91.
WexodBU::WexodBU() = default;
WexodBU::~WexodBU() = default;

void WexodBU::setDBConnection(std::shared_ptr<db::Connection> connection)
{
    m_DBConnection = std::move(connection);
}

void WexodBU::setDBRecordset(std::shared_ptr<db::Recordset> recordset)
{
    m_DBRecordset = std::move(recordset);
}

// Drops this object's reference to any connection given through setDBConnection, so it no longer
// shares the program's connection or its transaction.
void WexodBU::Post_Init()
{
    // Result sets are client-side snapshots in this layer, which is what the
    // client-side cursor location asked for.
    m_DBConnection = db::Connection::Create();
    m_DBRecordset = std::make_shared<db::Recordset>();
}

db::Connection& WexodBU::RequireConnection() const
{
    if (!m_DBConnection) {
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"),
                           WexoUtilities::AppTitle());
    }
    return *m_DBConnection;
}

// Example: fields A, B, C, U, "" and P give the source "A;B;C" and the user U, and a password from
// LoginPassword because field 5 is empty; with only five fields, value(5) gives an empty prefix.
int WexodBU::Connect(const QString& ConnectString)
{
    db::Connection& connection = RequireConnection();
    const QStringList fields = ConnectionFields::Fields(ConnectString);
    // Checked before anything is touched, so the at() calls below stay in range.
    if (fields.size() < 5) {
        throw RuntimeError(9, QStringLiteral("Subscript out of range"), WexoUtilities::AppTitle());
    }
    const QString source =
        fields.at(0) + QLatin1Char(';') + fields.at(1) + QLatin1Char(';') + fields.at(2);
    // The owner prefix never reaches the open call, but the layer must know it
    // to resolve the table names the statements will carry.
    if (!connection.SetOwnerPrefix(fields.value(5))) {
        return Refused(QStringLiteral("Connect"));
    }
    const QString password = fields.at(4).isEmpty()
                                 ? WexoUtilities::LoginPassword(Vars().RegAppName(), ConnectString)
                                 : fields.at(4);
    // Cleared before each attempt, so a login from the connection string leaves it empty.
    m_acceptedLoginUser.clear();
    if (connection.Open(source, fields.at(3), password)) {
        // A successful login forgets an earlier refused user, so the next box uses the plain
        // prompt.
        m_refusedLoginUser.clear();
        return 0;
    }
    // value(0) yields a default-constructed entry when the list is empty, instead of reading out
    // of range.
    int first = connection.Errors().value(0).number;
    // An ODBC data source that refused the login: ask the user, as the
    // driver's own login prompt would, and try once with the answer.
    const QString name = db::Connection::DataSourceName(source);
    // Only a refused login on an ODBC data source opens the box; every other failure goes straight
    // to the checks below.
    if (first == db::Connection::LoginRefused && db::Connection::IsOdbcDataSource(name)) {
        const auto login = AskLogin(name, fields.at(3));
        if (!login) {
            // The error list is replaced with one layer error, so the list describes the cancel
            // rather than the earlier refusal.
            connection.SetErrors({db::DriverErrors::layerError(
                QStringLiteral("Login Cancelled by User"), db::Connection::LoginCancelled)});
            return db::Connection::LoginCancelled;
        }
        if (connection.Open(source, login->user, login->password)) {
            // Kept, so that the next start logs in without asking.
            m_refusedLoginUser.clear();
            m_acceptedLoginUser = login->user;
            PasswordStore::save(Vars().RegAppName(), login->user, login->password);
            return 0;
        }
        // Remembered so that the next AskLogin offers this user again and says the server refused
        // it; first is re-read from the retry's errors.
        m_refusedLoginUser = login->user;
        first = connection.Errors().value(0).number;
    }
    // Refused and cancelled logins return their code without a box; any other error is shown by
    // Refused.
    if (first == db::Connection::LoginRefused || first == db::Connection::LoginCancelled) {
        return first;
    }
    return Refused(QStringLiteral("Connect"));
}

std::optional<ui::DialogService::Login> WexodBU::AskLogin(const QString& dataSource,
                                                          const QString& user) const
{
    // After a refusal of what was typed, the box offers that user again and
    // says the server refused it.
    const bool refusedBefore = !m_refusedLoginUser.isEmpty();
    const QString prompt =
        refusedBefore
            ? QStringLiteral("The server refused the login of %1 to the data source %2: the "
                             "user name or the password is wrong. Enter them again:")
                  .arg(m_refusedLoginUser, dataSource)
            : QStringLiteral("The data source %1 refused the login. Enter a user name and "
                             "password:")
                  .arg(dataSource);
    return ui::DialogService::instance().login(QStringLiteral("Login"), prompt,
                                               refusedBefore ? m_refusedLoginUser : user);
}

// With no error entry ErrorProc would return 0, which reads as success, so an empty list throws
// instead.
int WexodBU::Refused(const QString& procedure)
{
    if (RequireConnection().Errors().isEmpty()) {
        throw RuntimeError(db::Connection::ProviderError, QStringLiteral("Unspecified error"),
                           WexoUtilities::AppTitle());
    }
    return ErrorProc(procedure);
}

// Unlike the other calls, a missing connection is not an error here, and Close's result is not
// checked, so this always returns 0.
int WexodBU::Disconnect()
{
    if (m_DBConnection) {
        m_DBConnection->Close();
    }
    return 0;
}

// The transaction calls act on the shared connection, so they span statements from every object
// that holds it.
int WexodBU::BeginTrans()
{
    return RequireConnection().BeginTrans() ? 0 : Refused(QStringLiteral("BeginTrans"));
}

int WexodBU::CommitTrans()
{
    return RequireConnection().CommitTrans() ? 0 : Refused(QStringLiteral("CommitTrans"));
}

int WexodBU::Rollback()
{
    return RequireConnection().RollbackTrans() ? 0 : Refused(QStringLiteral("Rollback"));
}

QString WexodBU::QuoteEscape(const QString& InString)
{
    const QString single = WexoUtilities::Replace(InString, singleQuote, escapedSingle);
    return WexoUtilities::Replace(single, doubleQuote, escapedDouble);
}

QString WexodBU::QuoteUnEscape(const QString& InString)
{
    const QString single = WexoUtilities::Replace(InString, escapedSingle, singleQuote);
    return WexoUtilities::Replace(single, escapedDouble, doubleQuote);
}

// Example: an update that returns 0 and changes 3 rows returns 0; one that returns 0 and changes 0
// rows runs the insert; an update that returns -103 is returned as it is.
int WexodBU::InsertUpdate(const QString& InsertString, const QString& UpdateString)
{
    // A failed update inserts nothing: the row may exist all the same.
    const int updated = Execute(UpdateString);
    if (updated != 0 || m_RecordsAffected >= 1) {
        return updated;
    }
    return Execute(InsertString);
}

int WexodBU::Execute(const QString& SQLstring, const QVariantList& params)
{
    db::Connection& connection = RequireConnection();
    connection.SetCommandTimeout(m_commandTimeout);
    // The recordset is dropped before the statement runs, so DBRecordset is null even when the
    // statement fails.
    m_DBRecordset.reset();
    const auto affected = connection.Execute(SQLstring, params);
    if (!affected) {
        // Set to 0 so that the count of an earlier statement is not left behind.
        m_RecordsAffected = 0;
        return Refused(QStringLiteral("Execute"));
    }
    m_RecordsAffected = *affected;
    return 0;
}

QString WexodBU::GetValue(const QString& SQLstring, const ColumnRef& Column)
{
    return GetBoundValue(SQLstring, {}, Column);
}

QString WexodBU::GetBoundValue(const QString& SQLstring, const QVariantList& params,
                               const ColumnRef& Column)
{
    // Forward-only and read-only, since only the first row is read; errors are shown under the
    // name "GetRecordsetA".
    const auto rs = OpenRecordset(SQLstring, static_cast<int>(db::CursorType::ForwardOnly),
                                  static_cast<int>(db::LockType::ReadOnly),
                                  QStringLiteral("GetRecordsetA"), params);
    if (rs->Eof()) {
        return QString();
    }
    return db::ValueText(Column.valueIn(*rs));
}

// Column is ignored; only the cursor and lock differ from GetRecordsetA's defaults.
std::shared_ptr<db::Recordset> WexodBU::GetRecordset(const QString& SQLstring, const ColumnRef&)
{
    return OpenRecordset(SQLstring, static_cast<int>(db::CursorType::Dynamic),
                         static_cast<int>(db::LockType::Pessimistic),
                         QStringLiteral("GetRecordset"));
}

std::shared_ptr<db::Recordset> WexodBU::GetBoundRecordset(const QString& SQLstring,
                                                          const QVariantList& params)
{
    return OpenRecordset(SQLstring, static_cast<int>(db::CursorType::Dynamic),
                         static_cast<int>(db::LockType::Pessimistic),
                         QStringLiteral("GetRecordset"), params);
}

std::shared_ptr<db::Recordset> WexodBU::GetRecordsetA(const QString& SQLstring, const ColumnRef&,
                                                      int rsType, int rsLockType)
{
    return OpenRecordset(SQLstring, rsType, rsLockType, QStringLiteral("GetRecordsetA"));
}

std::shared_ptr<db::Recordset> WexodBU::OpenRecordset(const QString& SQLstring, int rsType,
                                                      int rsLockType, const QString& procedure,
                                                      const QVariantList& params)
{
    // A new recordset each time, so callers holding the previous one keep it; it is replaced
    // before the connection check, so a missing connection throws after DBRecordset has already
    // changed.
    m_DBRecordset = std::make_shared<db::Recordset>();
    db::Connection& connection = RequireConnection();
    connection.SetCommandTimeout(m_commandTimeout);
    if (m_DBRecordset->Open(SQLstring, m_DBConnection, static_cast<db::CursorType>(rsType),
                            static_cast<db::LockType>(rsLockType), params)) {
        AfterOpen(*m_DBRecordset);
    } else {
        // ErrorProc's code is discarded; the caller gets the unopened recordset.
        ErrorProc(procedure);
    }
    return m_DBRecordset;
}

// No connection returns 0 with no box; when set, the context goes on its own line, indented by
// four spaces and ended by a carriage return.
int WexodBU::ErrorProc(const QString& Message)
{
    if (!m_DBConnection) {
        return 0;
    }
    const QList<db::DbError> errors = m_DBConnection->Errors();
    const QString context =
        m_errorContext.isEmpty() ? QString() : QStringLiteral("    ") + m_errorContext + u'\r';
    for (const db::DbError& error : errors) {
        // A refusal for want of a right says who lacks it and how it is given.
        const QString advice = MissingPrivilege::is(error)
                                   ? MissingPrivilege::advice(*m_DBConnection, error) + u'\r'
                                   : QString();
        ui::DialogService::instance().message(
            QStringLiteral("Database Error in ") + Message,
            WexoUtilities::ErrorText(error.number, error.description, error.source) + advice +
                context,
            ui::Buttons::Ok, ui::Icon::Critical);
    }
    if (errors.isEmpty()) {
        return 0;
    }
    // Example: errors -103 and 5 give two boxes and return -103; a first error numbered 0 returns
    // -1, so the caller still sees a failure.
    return errors.first().number == 0 ? -1 : errors.first().number;
}

// Saves the outer context and restores it on destruction, so nested contexts must end in reverse
// order.
WexodBU::ErrorContext::ErrorContext(WexodBU& db, const QString& context)
    : m_db(db), m_previous(db.m_errorContext)
{
    m_db.m_errorContext = context;
}

WexodBU::ErrorContext::~ErrorContext()
{
    m_db.m_errorContext = m_previous;
}

void WexodBU::LinkVars(std::shared_ptr<WexoVars> InVars)
{
    m_vars = std::move(InVars);
}

void WexodBU::LinkUtils(const std::shared_ptr<WexoUtilities>& InUtils)
{
    // Held as a weak reference; the object's own instance is released so that the linked one is
    // used.
    m_linkedUtils = InUtils;
    m_ownUtils.reset();
}

WexoVars& WexodBU::Vars()
{
    if (!m_vars) {
        m_vars = std::make_shared<WexoVars>();
    }
    return *m_vars;
}

WexoUtilities& WexodBU::Utils()
{
    // When the linked services are gone, an object of its own is created and kept, holding none of
    // the host's state.
    if (const auto linked = m_linkedUtils.lock()) {
        return *linked;
    }
    if (!m_ownUtils) {
        m_ownUtils = std::make_shared<WexoUtilities>();
    }
    return *m_ownUtils;
}

// The library's context reads the linked or default WexoVars; the virtual overrides replace the
// source.
QString WexodBU::ContextLEA()
{
    return Vars().CurrentLEA();
}

QString WexodBU::ContextPeriod()
{
    return Vars().CurrentPeriod();
}

QString WexodBU::ContextOwner()
{
    return Vars().DBOwner();
}

bool WexodBU::ContextFiscalYearExists()
{
    return Vars().blnFiscalYearExists();
}

// Does nothing here; called only after a successful open.
void WexodBU::AfterOpen(db::Recordset&) {}

} // namespace wexo
