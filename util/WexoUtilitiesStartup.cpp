// The settings and start-up services of WexoUtilities: the settings store,
// the command-line words and switches, the library's own start-up (connect
// loop, version check, fiscal-year probe, LEA load) and the FORMDATA views.

#include "BooleanText.h"
#include "ConnectionFields.h"
#include "PasswordStore.h"
#include "WexoUtilities.h"
#include "WexoVars.h"
#include "WexodBU.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <functional>

namespace wexo {

namespace {

// Settings section that holds the connection string and the workbook path.
const QString sectionDatabase = QStringLiteral("Database");
// Settings section that holds the LEA, period and other per-user choices.
const QString sectionLEA = QStringLiteral("LEA");
// The LEA stored when none was ever chosen; ApplicationInitialize treats it like an empty LEA and
// stops start-up.
const QString noLEA = QStringLiteral("00000");

// The switches are found by substring tests on the raw command line. "/DBOWNNONE" does not contain
// "/DBOWNER", so the two owner switches are told apart.
const QString switchDSN = QStringLiteral("/DSN");
const QString switchOwnerNone = QStringLiteral("/DBOWNNONE");
const QString switchOwner = QStringLiteral("/DBOWNER");
const QString switchTemplatePath = QStringLiteral("/TPATH");

// The fields of a connection string the switches rebuild.
constexpr int connectFields = 6;
// Zero-based index into the field list: the third field, which holds "Data Source=" and the data
// source's name.
constexpr int dataSourceField = 2;
// Zero-based index of the sixth field, the owner prefix that is put before every table name.
constexpr int ownerField = 5;

void message(const QString& title, const QString& text)
{
    // A dialog with a single Ok button; the answer is ignored.
    ui::DialogService::instance().message(title, text, ui::Buttons::Ok, ui::Icon::None);
}

// The words of a line: element 0 empty, then at most maxArgs words.
QStringList words(const QString& line, int maxArgs, const std::function<bool(QChar)>& separates)
{
    if (maxArgs < 0) {
        // A negative count is refused with error 9 rather than building a list of negative size.
        throw RuntimeError(9, QStringLiteral("Subscript out of range"), WexoUtilities::AppTitle());
    }
    // Starts with maxArgs + 1 empty slots. Slot 0 is never written, so words are numbered from 1.
    QStringList result(maxArgs + 1);
    int n = 0;
    bool inWord = false;
    for (const QChar c : line) {
        if (separates(c)) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            // A word beyond maxArgs ends the scan, so the rest of the line is dropped.
            if (n == maxArgs) {
                break;
            }
            ++n;
            inWord = true;
        }
        result[n] += c;
    }
    // Trims the unused slots when at least one word was found. With no word the list keeps all
    // maxArgs + 1 empty slots: for "a  b" with maxArgs 5 the result is ["", "a", "b"], and for an
    // empty line with maxArgs 3 it is four empty strings.
    if (n > 0) {
        result.resize(n + 1);
    }
    return result;
}

// The trimmed word after the last word equal to name that has a following
// word and gives a value; nothing when there is none.
std::optional<QString> switchValue(const QStringList& words, const QString& name)
{
    std::optional<QString> value;
    // Skips the empty slot 0. The last word cannot be a name here because it has no following
    // word. A later match overwrites an earlier one, so "/DSN A /DSN B" gives B.
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        const QString following = words.at(i + 1).trimmed();
        if (words.at(i) == name && !following.isEmpty()) {
            value = following;
        }
    }
    return value;
}

// Runs one start-up step whose failures are not to stop start-up.
void ignoringErrors(const std::function<void()>& step)
{
    // Only std::exception is caught; anything else still leaves start-up.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// The stored version text, empty when the VERSION table could not be read or
// holds no row.
QString storedVersion(const db::Recordset& rs)
{
    const QString column = QStringLiteral("VersionNumber");
    // Empty when the table could not be opened, has no row, or has no VersionNumber column; only
    // the first row is read.
    if (!rs.IsOpen() || rs.Eof() || rs.FieldIndex(column) < 0) {
        return QString();
    }
    return db::ValueText(rs.Value(column));
}

} // namespace

bool WexoUtilities::Main_Init()
{
    WexoVars& vars = Vars();
    // The working fiscal years are copied from their g-prefixed sources before GetRegistry, which
    // uses BudgetFY as the InterimFY fallback.
    vars.setBudgetFY(vars.gBudgetFY());
    vars.setActualsFY(vars.gActualsFY());
    vars.setBudgetPeriodUsed(QString());
    // Debug mode is on when "/debug" appears anywhere in the command line, compared case
    // sensitively.
    vars.setDebugMode(BooleanText(vars.CommandLine().contains(QLatin1String("/debug"))));
    vars.setAppTitle(AppTitle());
    vars.setAppVersion(QStringLiteral(WEXOUTIL_VERSION));
    // The start-up result is what ApplicationInitialize returns; false means the database object
    // has been released.
    return ApplicationInitialize();
}

bool WexoUtilities::ApplicationInitialize()
{
    WexoVars& vars = Vars();
    // Loads the settings before anything reads them. The password is moved out of the connection
    // string here, before any switch or login sees it.
    GetRegistry();
    // Covers a stored InterimFY that is present but empty, which the setting's own fallback does
    // not.
    if (vars.InterimFY().isEmpty()) {
        vars.setInterimFY(vars.BudgetFY());
    }

    const QString commandLine = vars.CommandLine();
    const QStringList commandWords = GetCommandLine();
    try {
        if (const auto switched =
                ConnectionSwitches(commandLine, commandWords, vars.CurrentConnectString())) {
            // A switched data source may have a user remembered for it in the Logins section;
            // WithKeptLogin puts that user into the string.
            vars.setCurrentConnectString(WithKeptLogin(vars.RegAppName(), switched->ConnectString));
            vars.setDBOwner(switched->Owner);
        }
    } catch (const RuntimeError& error) {
        ui::DialogService::instance().message(QStringLiteral("Connection String..."),
                                              error.description(), ui::Buttons::Ok,
                                              ui::Icon::Critical);
        // An error from the switches (too many fields, or a data source that cannot be placed)
        // ends start-up after its message.
        ApplicationTerminate();
        return false;
    }
    // A string whose fields are out of place, also after the switches, logs
    // in as nobody or reads its tables from nowhere: it is refused before
    // any of it is used.
    if (const QString unreadable = UnreadableConnection(vars.CurrentConnectString());
        !unreadable.isEmpty()) {
        ui::DialogService::instance().message(QStringLiteral("Connection String..."), unreadable,
                                              ui::Buttons::Ok, ui::Icon::Critical);
        ApplicationTerminate();
        return false;
    }
    // Takes the /TPATH value when one is given, and otherwise keeps the path from settings.
    vars.setCurrentWorkbookPath(
        TemplatePathSwitch(commandLine, commandWords, vars.CurrentWorkbookPath()));

    // How the string's fields were read, said when no tables are found.
    const QString reading = ConnectionReading(vars.CurrentConnectString());
    // Short-circuits, so the version is read only over a working connection.
    if (!ConnectLoop() || !VersionAccepted(reading)) {
        ApplicationTerminate();
        return false;
    }

    // From here on a failing step is passed over: start-up goes on.
    ignoringErrors([this] { ProbeFiscalYear(); });
    // Locks a crashed or killed run left behind; from here on this run keeps
    // the record that lets a later start release its own.
    ignoringErrors([this] { ReleaseLocksOfEndedPrograms(); });
    // The LEA is checked only after connecting and probing. The "00000" default counts as not set.
    const QString lea = vars.CurrentLEA();
    if (lea.isEmpty() || lea == noLEA) {
        message(QStringLiteral("LEA Setting Problem"), QStringLiteral("LEA not set!"));
        ApplicationTerminate();
        return false;
    }
    // LEA details are loaded only once an LEA is known to be set.
    ignoringErrors([this] { LEAInitialize(); });
    return true;
}

int WexoUtilities::ConnectDatabase(const QString& ConnectString)
{
    WexodBU& db = DB();
    // Post_Init runs only when no connection object exists yet, so reconnect attempts reuse it.
    if (!db.DBConnection()) {
        db.Post_Init();
    }
    // Passes on the database object's result code: 0 on success, or a Connection code such as
    // LoginRefused or LoginCancelled.
    return db.Connect(ConnectString);
}

bool WexoUtilities::ConnectLoop()
{
    int result = ConnectDatabase(Vars().CurrentConnectString());
    // Retries only while the server refuses the login, up to LoginRetries more attempts
    // (LoginRetries + 1 in all). Each attempt rereads the connect string.
    for (int retry = 0; retry < LoginRetries && result == db::Connection::LoginRefused; ++retry) {
        result = ConnectDatabase(Vars().CurrentConnectString());
    }
    // On success the accepted user is recorded and the password is taken out of the working string
    // by AfterLogin.
    if (result == 0) {
        WexoVars& vars = Vars();
        vars.setCurrentConnectString(
            AfterLogin(vars.RegAppName(), vars.CurrentConnectString(), DB().AcceptedLoginUser()));
        return true;
    }
    // A cancelled login stops with its own message. Any other failing code falls through to the
    // generic connect messages.
    if (result == db::Connection::LoginCancelled) {
        message(AppTitle(), QStringLiteral("Login Cancelled by User"));
        return false;
    }
    // The database object has shown the database's own errors already.
    message(QStringLiteral("Connect Error"),
            QStringLiteral("Unable to connect to database with current settings. ") +
                QStringLiteral("Modify ODBC Database Connection string in Preferences and "
                               "restart."));
    message(QStringLiteral("Restart..."),
            QStringLiteral("Restart ") + Vars().AppTitle() + QStringLiteral(" with new settings"));
    return false;
}

bool WexoUtilities::VersionAccepted(const QString& reading)
{
    WexoVars& vars = Vars();
    // The Version table is read under the owner prefix, so a missing or wrong prefix shows up here
    // as an empty stored version.
    const auto rs = DB().GetRecordset(QStringLiteral("select * from ") + vars.DBOwner() +
                                      QStringLiteral("Version"));
    const QString stored = storedVersion(*rs);
    // The stored text is trimmed before comparing, while the message shows it untrimmed.
    if (vars.DBVersion() == stored.trimmed()) {
        return true;
    }
    QString text = QStringLiteral("The ") + vars.AppTitle() +
                   QStringLiteral(" Application version ") + vars.DBVersion() +
                   QStringLiteral(" is different than the Database version ") + stored +
                   QLatin1Char('\r') +
                   QStringLiteral("Please contact DVH Customer Support if you cannot resolve ") +
                   QStringLiteral("the problem.");
    // No version could be read without an owner prefix: the tables may be in
    // a schema that the string, short of a field, does not name.
    if (stored.isEmpty() && vars.DBOwner().isEmpty())
        text += QStringLiteral("\r\n\r\n") + reading;
    // A mismatch is not fatal: start-up continues unless the user presses Cancel.
    return ui::DialogService::instance().message(QStringLiteral("Database Version..."), text,
                                                 ui::Buttons::OkCancel,
                                                 ui::Icon::None) != ui::Answer::Cancel;
}

void WexoUtilities::ProbeFiscalYear()
{
    WexoVars& vars = Vars();
    // Assumed present, then cleared when FORM cannot be opened, has no row, or has no FiscalYear
    // column.
    vars.setBlnFiscalYearExists(true);
    const auto rs = DB().GetRecordset(QStringLiteral("select * from ") + vars.DBOwner() +
                                      QStringLiteral("FORM"));
    if (!rs->IsOpen() || rs->Eof() || rs->FieldIndex(QStringLiteral("FiscalYear")) < 0) {
        vars.setBlnFiscalYearExists(false);
    }
}

void WexoUtilities::ApplicationTerminate()
{
    // Releasing the held database object closes its connection, so a later ConnectDatabase starts
    // over with Post_Init.
    m_db.reset();
}

void WexoUtilities::LEAInitialize()
{
    WexoVars& vars = Vars();
    WexodBU& db = DB();
    // An empty name (an unknown LEA) clears the LEA type, county and district type. The county
    // name keeps whatever value it had.
    vars.setCurrentLEAName(db.GetLEA(vars.CurrentLEA(), QStringLiteral("Name")));
    if (vars.CurrentLEAName().isEmpty()) {
        vars.setCurrentLEAType(QString());
        vars.setCurrentCounty(QString());
        vars.setCurrentDistrictType(QString());
        return;
    }
    // Reads the other columns from the record set the GetLEA lookup left on the database object,
    // so it must follow that call directly.
    const auto row = db.DBRecordset();
    vars.setCurrentLEAType(db::ValueText(row->Value(QStringLiteral("LEAType"))));
    vars.setCurrentDistrictType(db::ValueText(row->Value(QStringLiteral("DistrictType"))));
    vars.setCurrentCounty(db::ValueText(row->Value(QStringLiteral("CCode"))));
    vars.setCurrentCountyName(db.GetCounty(vars.CurrentCounty(), QStringLiteral("CntyName")));
}

namespace {

// ConnectionFields numbers fields from 1, so each lookup below subtracts 1.
constexpr int UserField = ConnectionFields::UserField;

// The login fields of a connection string as the connection reads them.
struct LoginFields
{
    QStringList fields;
    // QStringList::value gives an empty string for a field the string does not have, so a short
    // string reads as no user or no password.
    QString user() const { return fields.value(UserField - 1); }
    QString password() const { return fields.value(ConnectionFields::PasswordField - 1); }
};

LoginFields loginFields(const QString& connectString)
{
    return {ConnectionFields::Fields(connectString)};
}

// The installation's default password, for the default user of its defaults
// file only: read when that login is made, never stored, since only a
// password a user typed is kept.
QString defaultPassword(const QString& user)
{
    // Read from the defaults file beside the executable on each call, never cached.
    QSettings defaults(WexoUtilities::DefaultsFile(), QSettings::IniFormat);
    defaults.beginGroup(QStringLiteral("Database"));
    // Only the defaults file's own user gets its password; any other user, or an empty one, gets
    // nothing.
    if (user.isEmpty() || defaults.value(QStringLiteral("User")).toString() != user)
        return QString();
    return defaults.value(QStringLiteral("Password")).toString();
}

} // namespace

QString WexoUtilities::KeepPasswordApart(const QString& app, const QString& connectString)
{
    // In a string whose fields are out of place the fifth is no password
    // (an owner prefix, as often as not), nor the fourth its user.
    if (!ConnectionFields::Misplaced(connectString).isEmpty())
        return connectString;
    const LoginFields login = loginFields(connectString);
    // With no password, or when the store refuses it, the string keeps its password so that
    // nothing is lost.
    if (login.password().isEmpty() || !PasswordStore::save(app, login.user(), login.password()))
        return connectString;
    // Only after the password is stored is it removed from the returned string.
    return WithoutPassword(connectString);
}

QString WexoUtilities::WithoutPassword(const QString& connectString)
{
    const auto [start, length] = ConnectionFields::PasswordSpan(connectString);
    // Removes the password's characters and keeps the separators around them; a zero-length span
    // leaves the string unchanged.
    return QString(connectString).remove(start, length);
}

QString WexoUtilities::PasswordOutOfSettings(const QString& app, const QString& connectString,
                                             bool loggedIn)
{
    // Nothing is taken out of a string whose fields are out of place: the
    // setting stays as it was written, for the user to correct.
    if (!ConnectionFields::Misplaced(connectString).isEmpty())
        return connectString;
    const LoginFields login = loginFields(connectString);
    // Before login, a string password that differs from the kept one is left alone. It neither
    // overwrites the store nor is removed from settings until a login shows which one is right.
    if (!loggedIn && !login.password().isEmpty()) {
        const QString kept = PasswordStore::read(app, login.user());
        if (!kept.isEmpty() && kept != login.password())
            return connectString;
    }
    // Still carries the password when the store did not take it.
    const QString apart = KeepPasswordApart(app, connectString);
    const QString key = QStringLiteral("ConnectString");
    // The setting is rewritten only when the string has a password and the stored setting is
    // exactly this string, so an edited or switched string never overwrites it.
    if (WithoutPassword(connectString) != connectString &&
        ui::SettingsStore::get(app, sectionDatabase, key) == connectString)
        ui::SettingsStore::save(app, sectionDatabase, key, WithoutPassword(connectString));
    return apart;
}

QString WexoUtilities::UnreadableConnection(const QString& connectString)
{
    // Empty when every field is in place, which is what ApplicationInitialize tests before
    // connecting.
    const QString misplaced = ConnectionFields::Misplaced(connectString);
    if (misplaced.isEmpty())
        return QString();
    return QStringLiteral("The connection string cannot be read: %1. Its fields are, in this "
                          "order and separated by \";\": the provider, the persist flag, Data "
                          "Source= and the data source's name, the user, the password and the "
                          "owner prefix, as in Provider=MSDASQL.1;Persist Security Info=False;"
                          "Data Source=WEXOSUITE;USER;;WEXO. (the password field empty when the "
                          "password is kept apart). Nothing of it was taken as a user or a "
                          "password. Correct it in Preferences (Setup > Preferences > System, "
                          "Change...), which do not show what stands in its fifth field, read "
                          "as the password: if the owner prefix stood there, type it again as "
                          "the sixth field.")
        .arg(misplaced);
}

QString WexoUtilities::ConnectionReading(const QString& connectString)
{
    const QStringList fields = ConnectionFields::Fields(connectString);
    // Fifth zero-based entry (OwnerField is one-based); empty when absent.
    const QString owner = fields.value(ConnectionFields::OwnerField - 1);
    QString text =
        QStringLiteral("The connection string has %1 fields, read as: the data "
                       "source %2, the user \"%3\" (field 4), %4 (field 5) and ")
            .arg(fields.size())
            .arg(db::Connection::DataSourceName(fields.mid(0, 3).join(u';')),
                 loginFields(connectString).user(),
                 loginFields(connectString).password().isEmpty() ? QStringLiteral("no password")
                                                                 : QStringLiteral("a password"));
    if (!owner.isEmpty())
        return text + QStringLiteral("the owner prefix %1 (field 6).").arg(owner);
    return text +
           QStringLiteral("no owner prefix (field 6 %1), so the tables are looked for outside "
                          "any schema. Tables in a schema (WEXO. by default) need its prefix as "
                          "the sixth field of the string, after the password field (empty when "
                          "the password is kept apart: \";;WEXO.\"), or /DBOWNER WEXO. on the "
                          "command line.")
               .arg(fields.size() < ConnectionFields::OwnerField ? QStringLiteral("missing")
                                                                 : QStringLiteral("empty"));
}

QString WexoUtilities::LoginPassword(const QString& app, const QString& connectString)
{
    const LoginFields login = loginFields(connectString);
    // Order of precedence: the string's own password, then the one kept for its user, then the
    // defaults file's password for its default user, else empty.
    if (!login.password().isEmpty())
        return login.password();
    const QString kept = PasswordStore::read(app, login.user());
    return kept.isEmpty() ? defaultPassword(login.user()) : kept;
}

namespace {

// The connection string with user in its user field, quoted when the
// tokenizer would otherwise split or unquote it.
QString withUser(const QString& connectString, const QString& user)
{
    QString field = user;
    // Quotes and doubles inner quotes: a;b becomes "a;b", and a"b becomes "a""b".
    if (field.contains(u';') || field.contains(u'"'))
        field = QLatin1Char('"') + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                QLatin1Char('"');
    // Locates the user field with the same tokenizer GetToken uses, so the replaced span is the
    // one the connection reads.
    const auto [start, length] =
        WexoUtilities::TokenSpan(connectString, UserField, QStringLiteral(";"));
    return QString(connectString).replace(start, length, field);
}

} // namespace

namespace {

const QString sectionLogins = QStringLiteral("Logins");

// The data source a connection string names.
QString dataSourceOf(const QString& connectString)
{
    // The third ";" token is the data source field.
    return db::Connection::DataSourceName(
        WexoUtilities::GetToken(connectString, 3, QStringLiteral(";")));
}

// Data source names compare as unixODBC and the logins' section compare
// them.
bool sameDataSource(const QString& one, const QString& other)
{
    // A case-insensitive comparison, so WEXOSUITE and wexosuite count as one data source.
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

// The connection string of app's settings.
QString storedConnectString(const QString& app)
{
    // Falls back to the string built from the defaults file when no setting is stored.
    return ui::SettingsStore::get(app, sectionDatabase, QStringLiteral("ConnectString"),
                                  WexoUtilities::DefaultConnectString(app));
}

} // namespace

QString WexoUtilities::KeepLoginUser(const QString& app, const QString& connectString,
                                     const QString& user)
{
    // Nothing is recorded when no user was accepted or the string already names that user.
    if (user.isEmpty() || loginFields(connectString).user() == user)
        return connectString;
    const QString stored = storedConnectString(app);
    const QString source = dataSourceOf(connectString);
    // For the settings' own data source the user is written into the stored string, without a
    // password. For any other data source the user is kept under the Logins section, keyed by the
    // data source name.
    if (sameDataSource(dataSourceOf(stored), source))
        ui::SettingsStore::save(app, sectionDatabase, QStringLiteral("ConnectString"),
                                WithoutPassword(withUser(stored, user)));
    else
        ui::SettingsStore::save(app, sectionLogins, source, user);
    // The returned string carries the accepted user whichever place it was stored in.
    return withUser(connectString, user);
}

QString WexoUtilities::AfterLogin(const QString& app, const QString& connectString,
                                  const QString& acceptedUser)
{
    // The string's own password is the user's once it logged in; one the
    // server refused stays where it was, and out of the shared state.
    const QString kept =
        acceptedUser.isEmpty() ? PasswordOutOfSettings(app, connectString, true) : connectString;
    return WithoutPassword(KeepLoginUser(app, kept, acceptedUser));
}

QString WexoUtilities::WithKeptLogin(const QString& app, const QString& connectString)
{
    const QString source = dataSourceOf(connectString);
    // Logins are consulted only for a data source other than the settings' one, and only when the
    // string has a user field to write into.
    if (source.isEmpty() || sameDataSource(dataSourceOf(storedConnectString(app)), source) ||
        ConnectionFields::Fields(connectString).size() < UserField)
        return connectString;
    const QString user = ui::SettingsStore::get(app, sectionLogins, source);
    return user.isEmpty() ? connectString : withUser(connectString, user);
}

QString WexoUtilities::DefaultsFile()
{
    // Resolved against the executable's folder, not the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(DefaultsFileName));
}

QString WexoUtilities::DefaultConnectString(const QString& RegAppName, const QString& defaultsFile)
{
    QSettings defaults(defaultsFile, QSettings::IniFormat);
    defaults.beginGroup(QStringLiteral("Database"));
    // For RegAppName WEXOSUITE and defaults user USER this yields Provider=MSDASQL.1;Persist
    // Security Info=False;Data Source=WEXOSUITE;USER;;WEXO. with an empty password field.
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;") +
           QStringLiteral("Data Source=") + RegAppName + u';' +
           defaults.value(QStringLiteral("User")).toString() + QStringLiteral(";;WEXO.");
}

void WexoUtilities::GetRegistry()
{
    WexoVars& vars = Vars();
    const QString app = vars.RegAppName();
    const auto get = [&app](const QString& section, const QString& key, const QString& fallback) {
        return ui::SettingsStore::get(app, section, key, fallback);
    };
    // The password is moved to the password store before the string reaches the shared state.
    vars.setCurrentConnectString(PasswordOutOfSettings(
        app, get(sectionDatabase, QStringLiteral("ConnectString"), DefaultConnectString(app))));
    vars.setCurrentWorkbookPath(
        get(sectionDatabase, QStringLiteral("WorkbookPath"), QStringLiteral("..\\templates\\")));
    vars.setCurrentLEA(get(sectionLEA, QStringLiteral("LEA"), noLEA));
    // Falls back to BudgetFY, so BudgetFY must be set before this runs, as Main_Init does.
    vars.setInterimFY(get(sectionLEA, QStringLiteral("InterimFY"), vars.BudgetFY()));
    vars.setCurrentPeriod(get(sectionLEA, QStringLiteral("Period"), QStringLiteral("I1")));
    vars.setCurrentActualsColCode(
        get(sectionLEA, QStringLiteral("ActualsColCode"), QStringLiteral("BE")));
    vars.setCurrentAdoptionType(
        get(sectionLEA, QStringLiteral("AdoptionType"), QStringLiteral("S")));
    vars.setCurrentNoActuals(get(sectionLEA, QStringLiteral("NoActuals"), BooleanText(false)));
    vars.setCurrentUser(
        get(sectionLEA, QStringLiteral("CurrentUser"), QStringLiteral("Wexo_User")));

    // The owner prefix is the sixth field; a string of five fields gives an empty prefix, and
    // tables are then named without a schema.
    vars.setDBOwner(ConnectionFields::Fields(vars.CurrentConnectString()).value(ownerField));
    // I3 maps to I2, and every other period to I1.
    vars.setPrevInterimPeriod(vars.CurrentPeriod() == QLatin1String("I3") ? QStringLiteral("I2")
                                                                          : QStringLiteral("I1"));
}

void WexoUtilities::SaveRegistry()
{
    WexoVars& vars = Vars();
    const QString app = vars.RegAppName();
    const auto save = [&app](const QString& section, const QString& key, const QString& value) {
        ui::SettingsStore::save(app, section, key, value);
    };
    // The password is moved to the store first. The setting is then written without it, whether or
    // not the store accepted it.
    vars.setCurrentConnectString(KeepPasswordApart(app, vars.CurrentConnectString()));
    save(sectionDatabase, QStringLiteral("ConnectString"),
         WithoutPassword(vars.CurrentConnectString()));
    save(sectionDatabase, QStringLiteral("WorkbookPath"), vars.CurrentWorkbookPath());
    save(sectionLEA, QStringLiteral("LEA"), vars.CurrentLEA());
    save(sectionLEA, QStringLiteral("InterimFY"), vars.InterimFY());
    save(sectionLEA, QStringLiteral("Period"), vars.CurrentPeriod());
    save(sectionLEA, QStringLiteral("ActualsColCode"), vars.CurrentActualsColCode());
    save(sectionLEA, QStringLiteral("AdoptionType"), vars.CurrentAdoptionType());
    save(sectionLEA, QStringLiteral("NoActuals"), vars.CurrentNoActuals());
}

QString WexoUtilities::FolderPath(const QString& StoredFolder)
{
    QString folder = StoredFolder;
    // Backslashes become slashes and the path is resolved against the executable's folder. The
    // default "..\templates\" turns into the templates folder beside the executable's parent.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(folder));
}

void WexoUtilities::CreateBudgetView()
{
    WexoVars& vars = Vars();
    WexodBU& db = DB();
    const QString owner = vars.DBOwner();
    // The drop's result is not checked, so a view that does not exist yet does not stop the
    // rebuild.
    db.Execute(QStringLiteral("DROP VIEW ") + owner + QStringLiteral("FORMDATA"));

    struct Choice
    {
        const char* countedPeriod;
        const char* period;
        const char* colCode;
    };
    // Tried in order; the first counted period with a nonzero count of IP rows decides. When I1
    // counts 0 and I2 counts 5, the view uses period BS1 and column code BB. When all three count
    // 0, it uses I3 with IP.
    static constexpr Choice choices[] = {
        {"I1", "I1", "IO"}, {"I2", "BS1", "BB"}, {"I3", "BD1", "BB"}};
    QString period = QStringLiteral("I3");
    QString colCode = QStringLiteral("IP");
    for (const Choice& choice : choices) {
        const QString count =
            db.GetGL(vars.BudgetFY(), QStringLiteral("IP"), vars.CurrentLEA(),
                     QString::fromLatin1(choice.countedPeriod), {}, {}, {}, {}, {}, {}, {},
                     QStringLiteral("COUNT"), true, owner + QStringLiteral("UserGL"));
        if (count != QLatin1String("0")) {
            period = QString::fromLatin1(choice.period);
            colCode = QString::fromLatin1(choice.colCode);
            break;
        }
    }
    // The view always reads USERGL, whatever table the counts came from.
    db.Execute(FormDataViewStatement(QStringLiteral("USERGL"), colCode, period));
    const QString rows =
        db.GetValue(QStringLiteral("select count(*) from ") + owner + QStringLiteral("FORMDATA"));
    // Shows the new view's row count to the user.
    ui::DialogService::instance().message(AppTitle(), rows, ui::Buttons::Ok, ui::Icon::Critical);
}

QString WexoUtilities::CreateInterimSupplementalView()
{
    // Only builds the statement for USERELEMENT, column code IO and period I1; nothing is executed
    // here.
    return FormDataViewStatement(QStringLiteral("USERELEMENT"), QStringLiteral("IO"),
                                 QStringLiteral("I1"));
}

QString WexoUtilities::FormDataViewStatement(const QString& Table, const QString& ColCode,
                                             const QString& Period)
{
    WexoVars& vars = Vars();
    const QString owner = vars.DBOwner();
    // The filter values are quoted as literals, while the owner and table are concatenated as
    // given.
    return QStringLiteral("CREATE VIEW ") + owner + QStringLiteral("FORMDATA AS SELECT * FROM ") +
           owner + Table + QStringLiteral(" WHERE COLCODE = ") + db::QuoteLiteral(ColCode) +
           QStringLiteral(" AND PERIOD = ") + db::QuoteLiteral(Period) +
           QStringLiteral(" AND fiscalyear = ") + db::QuoteLiteral(vars.BudgetFY()) +
           QStringLiteral(" AND leaid = ") + db::QuoteLiteral(vars.CurrentLEA());
}

QStringList WexoUtilities::GetCommandLine(int MaxArgs)
{
    return ParseLine(Vars().CommandLine(), MaxArgs);
}

QStringList WexoUtilities::ParseLine(const QString& InLine, int MaxArgs)
{
    // Space and tab separate words; runs of them count as one gap.
    return words(InLine, MaxArgs,
                 [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

QStringList WexoUtilities::ParseLineA(const QString& InLine, const QString& Separator, int MaxArgs)
{
    // Only a one-character separator splits; with a longer or empty one nothing separates, and the
    // whole line becomes word 1.
    return words(InLine, MaxArgs,
                 [&Separator](QChar c) { return Separator.size() == 1 && c == Separator.at(0); });
}

std::optional<WexoUtilities::SwitchedConnection>
WexoUtilities::ConnectionSwitches(const QString& CommandLine, const QStringList& Words,
                                  const QString& ConnectString)
{
    // The checks are case sensitive and match anywhere in the line.
    const bool dsn = CommandLine.contains(switchDSN);
    const bool ownerNone = CommandLine.contains(switchOwnerNone);
    const bool owner = CommandLine.contains(switchOwner);
    if (!dsn && !ownerNone && !owner) {
        return std::nullopt;
    }
    // A string of fewer fields (five: no owner prefix) gains only the
    // fields a switch writes, so that the data source named on the command
    // line is the one used whatever the stored string holds. The fields are
    // read as a start without switches reads them: one of more than six is
    // refused as that start refuses it, before a switch could write over
    // the field that shows it.
    QStringList fields = ConnectionFields::Fields(ConnectString);
    // A string of more than FieldCount fields is refused here, as UnreadableConnection reports it.
    if (fields.size() > ConnectionFields::FieldCount)
        throw RuntimeError(-1, UnreadableConnection(ConnectString), AppTitle());
    // Read before any switch writes, so /DBOWNER without a value keeps the stored prefix.
    const QString storedOwner = fields.value(ownerField);
    if (dsn) {
        if (const auto name = switchValue(Words, switchDSN)) {
            const QString named = QStringLiteral("Data Source=") + *name;
            const QList<qsizetype> naming = ConnectionFields::DataSourceFields(fields);
            // More than one field naming a data source leaves no single field to replace.
            if (naming.size() > 1) {
                throw RuntimeError(
                    -1,
                    QStringLiteral("The connection string cannot say which data source it "
                                   "names: %1 of its first %2 fields name one, so /DSN %3 "
                                   "cannot replace it. Correct the string in Preferences (Setup "
                                   "> Preferences > System), whose third field is \"Data "
                                   "Source=\" and the data source's name.")
                        .arg(naming.size())
                        .arg(dataSourceField + 1)
                        .arg(*name),
                    AppTitle());
            }
            const QString third = fields.value(dataSourceField).trimmed();
            // The field that already names a data source is overwritten wherever it stands.
            if (naming.size() == 1) {
                fields[naming.first()] = named;
            } else if (fields.size() <= dataSourceField) {
                fields.resize(dataSourceField + 1);
                fields[dataSourceField] = named;
            } else if (third.isEmpty()) {
                // An empty data-source field is filled where it stands: the
                // fields after it are in their places already.
                fields[dataSourceField] = named;
            } else if (!third.contains(u'=')) {
                // A bare word where the data source belongs: the string
                // lacks that field, and the ones after it move into place.
                fields.insert(dataSourceField, named);
            } else {
                throw RuntimeError(
                    -1,
                    QStringLiteral("The connection string holds another setting in its third "
                                   "field, where the data source belongs, so /DSN %1 cannot say "
                                   "where to put it. Correct the string in Preferences (Setup > "
                                   "Preferences > System), whose third field is \"Data Source=\" "
                                   "and the data source's name.")
                        .arg(*name),
                    AppTitle());
            }
        }
    }
    if (ownerNone || owner) {
        // Pads or truncates to six fields. When both owner switches appear, /DBOWNER wins.
        fields.resize(connectFields);
        fields[ownerField] =
            owner ? switchValue(Words, switchOwner).value_or(storedOwner) : QString();
    }
    // The owner is returned separately so the caller can set DBOwner without re-parsing the joined
    // string.
    return SwitchedConnection{ConnectionFields::Join(fields), fields.value(ownerField)};
}

QString WexoUtilities::TemplatePathSwitch(const QString& CommandLine, const QStringList& Words,
                                          const QString& CurrentPath)
{
    if (!CommandLine.contains(switchTemplatePath)) {
        return CurrentPath;
    }
    // A /TPATH with no following word keeps the current path.
    return switchValue(Words, switchTemplatePath).value_or(CurrentPath);
}

} // namespace wexo
