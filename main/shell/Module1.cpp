#include "Module1.h"

#include "MainLEA.h"
#include "MainLocks.h"
#include "MainSettings.h"
#include "Progress.h"
#include "SingleInstance.h"
#include "ValidationUpdate.h"
#include "WexoMDI.h"
#include "WexoPref.h"
#include "WexoSplash.h"
#include "Wexodb.h"
#include "db/DatabaseCreator.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"
#include "util/BooleanText.h"
#include "util/CodeTables.h"
#include "util/MissingPrivilege.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace wexo::shell {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

// Refused logins are tried again at once, this many times at most.
constexpr int LoginRetries = 3;

// What the module holds for the program's run.
struct Program
{
    std::shared_ptr<WexoVars> vars;
    std::shared_ptr<WexoUtilities> utils;
    std::shared_ptr<WexodBU> dbu;
    std::unique_ptr<Wexodb> db;
    std::unique_ptr<SingleInstance> instance;
    QPointer<WexoMDI> mainWindow;
    const WindowFactory* windows = nullptr;
    StartupOptions options;
    bool terminated = false;
    // The preferences were shown during start-up, and they checked the locks
    // of the LEA and period chosen there.
    bool locksCheckedByPreferences = false;
};

Program& program()
{
    static Program p;
    return p;
}

QPointer<Progress>& sharedProgress()
{
    static QPointer<Progress> window;
    return window;
}

void message(const QString& title, const QString& text)
{
    DialogService::instance().message(title, text, Buttons::Ok, Icon::None);
}

bool isFourDigitYear(const QString& year)
{
    if (year.size() != 4)
        return false;
    for (const QChar c : year) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

bool isBudgetPeriod(const QString& period)
{
    const CodeTables::Period* entry = CodeTables::FindPeriod(period);
    return entry && entry->year == CodeTables::PeriodYear::Budget;
}

// The interim year falls back to the budget year when it is not a year, and
// only then do the budget periods take their years from it, so that no year
// is ever derived from an empty text.
void deriveYears(AppState& state)
{
    state.InterimFY = state.InterimFY.trimmed();
    if (!isFourDigitYear(state.InterimFY))
        state.InterimFY = state.BudgetFY;
    if (isBudgetPeriod(state.CurrentPeriod)) {
        state.BudgetFY = state.InterimFY;
        state.ActualsFY = QString::number(state.InterimFY.toInt() - 1);
    }
}

// "/DSN", "/DBOWNNONE", "/DBOWNER" and "/TPATH" for this run only.
void applySwitches(AppState& state, const QString& commandLine)
{
    const QStringList words = WexoUtilities::ParseLine(commandLine);
    if (const auto switched =
            WexoUtilities::ConnectionSwitches(commandLine, words, state.CurrentConnectString)) {
        state.CurrentConnectString =
            WexoUtilities::WithKeptLogin(AppState::RegAppName, switched->ConnectString);
        state.DBOwner = switched->Owner;
    }
    state.CurrentWorkbookPath =
        WexoUtilities::TemplatePathSwitch(commandLine, words, state.CurrentWorkbookPath);
}

int connectOnce(const QString& connectString)
{
    Program& p = program();
    try {
        return p.options.connect ? p.options.connect(Module1::db(), connectString)
                                 : Module1::db().Connect(connectString);
    } catch (const RuntimeError& error) {
        // A connection string the database object cannot split.
        WexoUtilities::ErrorProc(error, QStringLiteral("Connect"));
        return error.number() != 0 ? error.number() : -1;
    }
}

// The connection could not be made: the user may correct the string in the
// preferences and start again. Always false: the program has ended.
bool connectFailed(const AppState& state)
{
    message(QStringLiteral("Connect Error"),
            QStringLiteral("Unable to connect to database with current settings. ") +
                QStringLiteral("Modify ODBC Database Connection string in Preferences and "
                               "restart."));
    WexoPref::ShowModal(*program().windows);
    // A user who chose to leave the preferences dialog has ended the program.
    if (Module1::Terminated())
        return false;
    message(QStringLiteral("Restart..."),
            QStringLiteral("Restart ") + state.AppTitle + QStringLiteral(" with new settings"));
    Module1::ApplicationTerminate();
    return false;
}

// A data source name that is neither an ODBC data source nor an embedded
// database is a mistyped name, or a shared server's data source that this
// account cannot see: a database of the user's own is made under that name
// only when the user agrees, since work done in it would never reach the
// shared one; No is the default button, so that a stray Enter makes nothing.
// False when the user declined or it could not be made.
bool dataSourceExists(const AppState& state)
{
    const QString name = db::Connection::DataSourceName(
        WexoUtilities::GetToken(state.CurrentConnectString, 3, QStringLiteral(";")));
    const QString path = db::Connection::EmbeddedDatabasePath(name);
    if (path.isEmpty() || QFileInfo::exists(path) || db::Connection::IsOdbcDataSource(name))
        return true;
    const Answer answer = DialogService::instance().message(
        QStringLiteral("Data Source..."),
        QStringLiteral("No data source named \"") + name +
            QStringLiteral("\" exists: no ODBC data source of that name is set up for this "
                           "account (odbc.ini), and there is no embedded database ") +
            path +
            QStringLiteral(".\r\n\r\nA new embedded database would be made there, on "
                           "this computer only: work done in it never reaches a shared "
                           "server. Make it?"),
        Buttons::YesNoDefaultNo, Icon::Question);
    if (answer != Answer::Yes)
        return false;
    schema::SchemaOptions options;
    options.ownerPrefix = state.DBOwner;
    options.sampleForms = true;
    try {
        schema::DatabaseCreator::CreateEmbedded(name, options);
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("Data Source"));
        return false;
    }
    return true;
}

// False when the program was ended instead.
bool connectLoop(AppState& state)
{
    int result = connectOnce(state.CurrentConnectString);
    for (int retry = 0; retry < LoginRetries && result == db::Connection::LoginRefused; ++retry)
        result = connectOnce(state.CurrentConnectString);
    if (result == 0) {
        state.CurrentConnectString = WexoUtilities::AfterLogin(
            AppState::RegAppName, state.CurrentConnectString, Module1::db().AcceptedLoginUser());
        return true;
    }
    if (result == db::Connection::LoginCancelled) {
        message(state.AppTitle, QStringLiteral("Login Cancelled by User"));
        Module1::ApplicationTerminate();
        return false;
    }
    // The database object has shown the database's own errors already.
    return connectFailed(state);
}

// The trimmed version of the database; empty when VERSION has no row or
// cannot be read, which no release accepts.
QString databaseVersion(const AppState& state)
{
    const std::shared_ptr<db::Recordset> rows = Module1::db().GetRecordset(
        QStringLiteral("select * from ") + state.DBOwner + QStringLiteral("version"));
    const QString column = QStringLiteral("VersionNumber");
    if (!rows || !rows->IsOpen() || rows->Eof() || rows->FieldIndex(column) < 0)
        return QString();
    return db::ValueText(rows->Value(column)).trimmed();
}

// Whether the last read failed for want of a right of the login.
bool refusedForPrivilege()
{
    const std::shared_ptr<db::Connection> connection = Module1::db().DBConnection();
    return connection && !connection->Errors().isEmpty() &&
           MissingPrivilege::is(connection->Errors().first());
}

// A login of a shared server that was not given the program's role is told
// so at once, by its name, the data source, the role and the command that
// grants it, and the program ends: its first import or save would fail
// half-way. False when the program was ended.
bool loginHoldsProgramRole()
{
    const std::shared_ptr<db::Connection> connection = Module1::db().DBConnection();
    const QString missing = connection ? MissingPrivilege::missingRole(*connection) : QString();
    if (missing.isEmpty())
        return true;
    DialogService::instance().message(QStringLiteral("Database Role..."), missing, Buttons::Ok,
                                      Icon::Critical);
    Module1::ApplicationTerminate();
    return false;
}

// reading: how the connection string's fields were read, told when no
// version could be read without an owner prefix (the tables of a schema
// that a string short of a field does not name).
bool versionAccepted(const AppState& state, const QString& reading)
{
    if (const std::shared_ptr<db::Connection> connection = Module1::db().DBConnection())
        connection->ClearErrors();
    const QString version = databaseVersion(state);
    if (version == AppState::DBVersion)
        return true;
    // A login without the program's role cannot read the version at all: the
    // database's error box has named the login, the data source and the
    // grant, which a box about another version would contradict.
    if (refusedForPrivilege()) {
        Module1::ApplicationTerminate();
        return false;
    }
    message(QStringLiteral("Database Version..."),
            QStringLiteral("The ") + state.AppTitle +
                QStringLiteral(" Application version is different than the Database version ") +
                QLatin1Char('\r') +
                QStringLiteral("Please contact DVH Customer Support if you cannot resolve ") +
                QStringLiteral("the problem.") +
                (version.isEmpty() && state.DBOwner.isEmpty() ? QStringLiteral("\r\n\r\n") + reading
                                                              : QString()));
    Module1::ApplicationTerminate();
    return false;
}

// Whether FORM has a FiscalYear column, read from its first row.
bool formHasFiscalYear(const AppState& state)
{
    const std::shared_ptr<db::Recordset> rows = Module1::db().GetRecordset(
        QStringLiteral("select * from ") + state.DBOwner + QStringLiteral("FORM"));
    const bool found = rows && rows->IsOpen() && !rows->Eof() &&
                       rows->FieldIndex(QStringLiteral("FiscalYear")) >= 0;
    Module1::db().setDBRecordset(nullptr);
    return found;
}

void copyIntoVars(const AppState& s, WexoVars& v, const QString& commandLine)
{
    v.setActualsFY(s.ActualsFY);
    v.setAppTitle(s.AppTitle);
    v.setAppVersion(s.AppVersion);
    v.setBudgetFY(s.BudgetFY);
    v.setBudgetPeriodUsed(s.BudgetPeriodUsed);
    v.setCurrentActualsColCode(s.CurrentActualsColCode);
    v.setCurrentAdoptionType(s.CurrentAdoptionType);
    v.setCurrentConnectString(s.CurrentConnectString);
    v.setCurrentCounty(s.CurrentCounty);
    v.setCurrentCountyName(s.CurrentCountyName);
    v.setCurrentDistrictType(s.CurrentDistrictType);
    v.setCurrentLEA(s.CurrentLEA);
    v.setCurrentLEAName(s.CurrentLEAName);
    v.setCurrentLEAType(s.CurrentLEAType);
    v.setCurrentNoActuals(BooleanText(s.CurrentNoActuals));
    v.setCurrentPeriod(s.CurrentPeriod);
    v.setCurrentWorkbookPath(s.CurrentWorkbookPath);
    v.setDBVersion(AppState::DBVersion);
    v.setDebugMode(BooleanText(s.DebugMode));
    v.setGActualsFY(AppState::ReleaseActualsFY);
    v.setGBudgetFY(AppState::ReleaseBudgetFY);
    v.setInterimFY(s.InterimFY);
    v.setLEATypeNameAbbrCAPS(s.LEATypeNameAbbrCAPS);
    v.setLEATypeNameHeader(s.LEATypeNameHeader);
    v.setPrevInterimPeriod(s.PrevInterimPeriod);
    v.setCurrentUser(s.CurrentUser);
    v.setBlnFiscalYearExists(s.blnFiscalYearExists);
    v.setCommandLine(commandLine);
    v.setDBOwner(s.DBOwner);
    v.setRegAppName(AppState::RegAppName);
}

// Runs a step whose failure must not stop start-up.
void ignoringErrors(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// The library objects, created and linked in the order the libraries expect.
void createLibraryObjects()
{
    Program& p = program();
    p.utils = std::make_shared<WexoUtilities>();
    p.vars = std::make_shared<WexoVars>();
    p.dbu = std::make_shared<WexodBU>();
    p.utils->LinkVars(p.vars);
    p.dbu->LinkVars(p.vars);
    p.dbu->LinkUtils(p.utils);
    p.utils->LinkDB(p.dbu);
}

void warnAboutLocks(const AppState& state)
{
    QString locks;
    ignoringErrors([&] {
        locks = Module1::locks().CheckLock(state.CurrentLEA, state.InterimFY, state.CurrentPeriod,
                                           QString(), QString());
    });
    if (!locks.isEmpty())
        message(QStringLiteral("LEA In Use"),
                locks + QStringLiteral("\r\n") +
                    QStringLiteral(" Use Cautiously or Change Preferences or Exit"));
}

} // namespace

AppState& Module1::state()
{
    static AppState state;
    return state;
}

Progress& Module1::progress()
{
    QPointer<Progress>& window = sharedProgress();
    if (!window) {
        window = new Progress;
        // A window without a parent would outlive the application object.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { unloadProgress(); });
    }
    return *window;
}

bool Module1::progressLoaded()
{
    return !sharedProgress().isNull();
}

void Module1::unloadProgress()
{
    delete sharedProgress().data();
}

bool Module1::Main(const WindowFactory& windows, const StartupOptions& options)
{
    Program& p = program();
    p.windows = &windows;
    p.options = options;
    p.terminated = false;

    AppState& s = state();
    s.BudgetFY = AppState::ReleaseBudgetFY;
    s.ActualsFY = AppState::ReleaseActualsFY;
    createLibraryObjects();
    s.BudgetPeriodUsed.clear();
    s.DebugMode = options.commandLine.contains(QLatin1String("/debug"));
    s.AppTitle = AppState::programTitle();
    s.AppVersion = AppState::programVersion();

    p.instance = std::make_unique<SingleInstance>(options.instanceFolder);
    if (!p.instance->acquire()) {
        p.instance.reset();
        message(s.AppTitle, s.AppTitle + QLatin1Char(' ') + s.AppVersion +
                                QStringLiteral(" is already running."));
        return false;
    }

    // The splash frees itself when closed, also by its user.
    const QPointer<WexoSplash> splash = new WexoSplash(s);
    splash->show();
    splash->repaint();
    const auto closeSplash = [&splash] {
        if (splash)
            splash->close();
    };

    if (!ApplicationInitialize()) {
        closeSplash();
        return false;
    }

    p.mainWindow = new WexoMDI(s, windows);
    p.mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(p.mainWindow, &QObject::destroyed, [] { ApplicationTerminate(); });
    p.mainWindow->setLockService(&locks());
    // The update's driver lives as long as the main window that calls it.
    p.mainWindow->setValidationUpdate(
        [driver = std::make_shared<ValidationUpdate>(*p.mainWindow, s)] {
            driver->mUpdateValidation_Click();
        });
    p.mainWindow->show();
    closeSplash();

    // A first start's preferences told of the locks of the LEA just chosen:
    // the same box does not follow.
    if (!p.locksCheckedByPreferences)
        warnAboutLocks(s);
    return true;
}

bool Module1::ApplicationInitialize()
{
    Program& p = program();
    AppState& s = state();
    MainSettings::GetRegistry(s);
    deriveYears(s);
    const QString storedConnectString = s.CurrentConnectString;
    const QString storedOwner = s.DBOwner;
    try {
        applySwitches(s, p.options.commandLine);
    } catch (const RuntimeError& error) {
        // Never another database than the one named: the user corrects the
        // string in the preferences that follow.
        DialogService::instance().message(QStringLiteral("Connection String..."),
                                          error.description(), Buttons::Ok, Icon::Critical);
        return connectFailed(s);
    }
    // A string whose fields are out of place would log in as nobody or look
    // for the tables outside their schema: refused before any of it is used,
    // and the preferences that follow show the settings' own string.
    if (const QString unreadable = WexoUtilities::UnreadableConnection(s.CurrentConnectString);
        !unreadable.isEmpty()) {
        DialogService::instance().message(QStringLiteral("Connection String..."), unreadable,
                                          Buttons::Ok, Icon::Critical);
        s.CurrentConnectString = storedConnectString;
        s.DBOwner = storedOwner;
        return connectFailed(s);
    }

    if (!dataSourceExists(s)) {
        // The preferences that follow show the settings' own data source: a
        // mistyped "/DSN" name is kept nowhere unless the user types it there.
        s.CurrentConnectString = storedConnectString;
        s.DBOwner = storedOwner;
        return connectFailed(s);
    }
    const QString reading = WexoUtilities::ConnectionReading(s.CurrentConnectString);
    if (!connectLoop(s) || !loginHoldsProgramRole() || !versionAccepted(s, reading))
        return false;

    // From here on a failing step is passed over: start-up goes on.
    s.blnFiscalYearExists = true;
    ignoringErrors([&s] { s.blnFiscalYearExists = formHasFiscalYear(s); });
    ignoringErrors([&] { copyIntoVars(s, *p.vars, p.options.commandLine); });
    p.dbu->setDBConnection(db().DBConnection());
    // Locks a crashed or killed run of the program left behind.
    ignoringErrors([&p] { p.utils->ReleaseLocksOfEndedPrograms(); });
    ignoringErrors(
        [&] { p.locksCheckedByPreferences = WexoPref::ChooseLEAWhenNone(s, *p.windows); });
    if (p.terminated)
        return false;
    ignoringErrors([&] { MainLEA::LEAInitialize(s, *p.vars, db()); });
    return true;
}

void Module1::ApplicationTerminate()
{
    Program& p = program();
    p.terminated = true;
    ignoringErrors([&p] { p.db.reset(); });
    if (p.instance)
        p.instance->release();
    QCoreApplication::quit();
}

bool Module1::Terminated()
{
    return program().terminated;
}

void Module1::CopyStateIntoVars(WexoVars& vars)
{
    copyIntoVars(state(), vars, CommandLine());
}

QString Module1::CommandLine()
{
    return program().options.commandLine;
}

Wexodb& Module1::db()
{
    Program& p = program();
    if (!p.db)
        p.db = std::make_unique<Wexodb>(state());
    return *p.db;
}

WexoVars& Module1::wexoVars()
{
    Program& p = program();
    if (!p.vars)
        createLibraryObjects();
    return *p.vars;
}

WexoUtilities& Module1::wexoUtilities()
{
    Program& p = program();
    if (!p.utils)
        createLibraryObjects();
    return *p.utils;
}

WexodBU& Module1::wexodBU()
{
    Program& p = program();
    if (!p.dbu)
        createLibraryObjects();
    return *p.dbu;
}

LockService& Module1::locks()
{
    static MainLocks locks([]() -> WexoUtilities& { return wexoUtilities(); });
    return locks;
}

WexoMDI* Module1::mainWindow()
{
    return program().mainWindow.data();
}

WexoPrefContext Module1::PreferencesContext()
{
    WexoPrefContext context;
    context.state = &state();
    context.vars = &wexoVars();
    context.db = &db();
    context.locks = &locks();
    context.ApplicationTerminate = [] { ApplicationTerminate(); };
    context.commandLine = CommandLine();
    return context;
}

QString Module1::PeriodDesc(const QString& Period)
{
    return WexoUtilities::PeriodDesc(Period.trimmed());
}

QString Module1::ColCodeDesc(const QString& ColCode)
{
    return WexoUtilities::ColCodeDesc(ColCode.trimmed());
}

QString Module1::LEATypeName()
{
    return LEATypeName(state());
}

QString Module1::LEATypeName(AppState& s)
{
    const CodeTables::LEAType* entry = CodeTables::FindLEAType(s.CurrentLEAType);
    if (!entry) {
        s.LEATypeNameAbbrCAPS = QStringLiteral("UNKNOWN");
        return QStringLiteral("Unknown LEA Type");
    }
    s.LEATypeNameAbbrCAPS = QString::fromLatin1(entry->abbrCaps);
    s.LEATypeNameHeader = QString::fromLatin1(entry->header);
    return QString::fromLatin1(entry->name);
}

} // namespace wexo::shell
