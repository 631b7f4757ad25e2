#pragma once

#include "ColumnRef.h"
#include "HeldLocks.h"
#include "PeriodDataSets.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAbstractItemView;
class QObject;

namespace wexo {

namespace db {
class Connection;
}

class WexoVars;
class WexodBU;

// The services of the shared-services library: the text utilities the rest of
// the system builds its parsing on, the error routine for trapped run-time
// errors and, through the linked shared state and database object, the
// services that need them. An object that was never linked creates its own
// shared state and database object on first use (holding construction values
// only and no connection).
class WexoUtilities
{
public:
    WexoUtilities();
    virtual ~WexoUtilities();
    WexoUtilities(const WexoUtilities&) = delete;
    WexoUtilities& operator=(const WexoUtilities&) = delete;

    // ---- Links -------------------------------------------------------------
    void LinkVars(std::shared_ptr<WexoVars> vars);
    void LinkDB(std::shared_ptr<WexodBU> db);
    // The linked objects, created on first use when none was linked.
    WexoVars& Vars();
    WexodBU& DB();

    // ---- Code tables -------------------------------------------------------
    // Codes compare exactly: case-sensitive and untrimmed. An unknown code
    // answers 0 from the two index operations, after a message box naming
    // the operation, and the "Unknown ..." text or empty text from the others.
    int ColCodeIndex(const QString& ColCode);
    static QString ColCodeDesc(const QString& ColCode);
    int PeriodIndex(const QString& Period);
    static QString PeriodDesc(const QString& Period);
    // The period's fiscal year from the shared state, read at each call.
    QString PeriodYear(const QString& Period);
    static QString PeriodColCode(const QString& Period);
    // By the shared state's LEA type; also sets its LEATypeNameAbbrCAPS.
    QString LEATypeName();
    QString AdoptionDesc();
    QString DistrictTypeName();

    // ---- Text utilities ----------------------------------------------------
    // Replaces every occurrence of search, case-sensitive, searching again
    // after each replacement so that an occurrence formed with the text around
    // a replacement is replaced too ("aaa", "aa", "a" gives "a"). An empty
    // search returns the text unchanged; a search that occurs within the
    // replacement replaces each occurrence of the original text once, left to
    // right. A rewrite that keeps forming new occurrences while the text grows
    // beyond all reason throws RuntimeError 6 "Overflow".
    static QString Replace(const QString& SourceString, const QString& SearchString,
                           const QString& ReplaceString);

    // Token number TokenRequested (from 1) of GetAllTokens, or empty text past
    // the last; below 1 throws RuntimeError 9 "Subscript out of range".
    static QString GetToken(const QString& InString, int TokenRequested, const QString& Delimiter);

    // Start position (from 1) of token TokenNumber times 100 plus its length,
    // or 0 for a token number below 1 or beyond the last. Throws RuntimeError 6
    // "Overflow" when the encoded result leaves 32 bits.
    static int FindDelimN(const QString& InString, int TokenNumber, const QString& Delimiter);

    // "('v1','v2',...)" from the column of every row from the current one to
    // the end (values quoted as SQL literals), or empty text when the
    // recordset is at its end; yields to the event loop once per row and
    // leaves the recordset at its end.
    static QString MakeList(db::Recordset& InRecordSet, const ColumnRef& Col);

    // Drops one "[" or "(" at the start and one "]" or ")" at the end.
    static QString RemoveBrackets(const QString& SourceString);

    // Splits at a one-character separator with quoted fields: see the
    // definition beside the implementation. Tokens are never trimmed.
    static QStringList GetAllTokens(const QString& InString, const QString& Separator);
    // Where token TokenNumber (from 1) of GetAllTokens lies in the text, its
    // quotes included: its first position and its length; (the text's length,
    // 0) past the last token.
    static std::pair<qsizetype, qsizetype> TokenSpan(const QString& InString, int TokenNumber,
                                                     const QString& Separator);

    // ---- Error routine -----------------------------------------------------
    // Shows a trapped run-time error in a box with OK and Cancel, no icon,
    // titled CallingProc, and returns the button chosen.
    static ui::Answer ErrorProc(const RuntimeError& ErrIn, const QString& CallingProc);
    // The three lines of an error box, each ended by a carriage return:
    // "Error #N", four blanks and the description, "    (Source: src)".
    static QString ErrorText(int number, const QString& description, const QString& source);

    // ---- Converters and small services -------------------------------------
    QString RetLEA();
    // Sets full-row selection of a list on or off; a null list is left alone.
    static void FullRowSelect(QAbstractItemView* lvControl, bool Status);
    // An amount parsed with fixed US rules; 0 for blank or unusable text.
    static Currency RetCurrency(const QString& InAmt);
    // A Boolean from its text form; false for blank or unusable text.
    static bool RetBoolean(const QString& InValue);

    QString UtilitiesVersion() const { return m_UtilitiesVersion; }
    void setUtilitiesVersion(const QString& value) { m_UtilitiesVersion = value; }

    // The library's application title, the caption of a box without its own.
    static QString AppTitle() { return QStringLiteral("WexoUtil"); }

    // ==== Settings and start-up (WexoUtilitiesStartup.cpp) ================
    // A complete start-up for a host without one of its own: the host links
    // its objects, sets CommandLine and the release years of the shared state
    // and calls Main_Init. Both Main_Init and ApplicationInitialize answer
    // false when start-up ended instead (login cancelled, no connection,
    // version refused, no LEA chosen): the user has been told, the database
    // object is released, and the host should end. A connect that cannot be
    // made at all (a connection string of fewer than five fields) throws
    // RuntimeError to the host, as the connect itself does.
    bool Main_Init();
    bool ApplicationInitialize();
    // Releases the database object; the next use creates a new, unconnected
    // one. The shared state is untouched.
    void ApplicationTerminate();
    // Loads the name, type, district type and county of the current LEA and
    // its county's name. Without an LEA row the type, county and district
    // type become empty and the county name stays.
    void LEAInitialize();

    // The settings store of the application RegAppName, sections "Database"
    // and "LEA": GetRegistry reads every key with its default into the shared
    // state, with DBOwner from the connection string's sixth field and
    // PrevInterimPeriod from the period; SaveRegistry writes the eight keys
    // the user can change (never CurrentUser). A stored NoActuals that is no
    // Boolean text throws RuntimeError 13.
    void GetRegistry();
    void SaveRegistry();
    // The connection string used when none is stored: the standard provider
    // fields, the data source named after the application, the user of the
    // installation's defaults file, no password and the default owner
    // prefix.
    static QString DefaultConnectString(const QString& RegAppName,
                                        const QString& defaultsFile = DefaultsFile());
    // The password of a connection string's login (its fifth field) kept
    // apart: a password the string holds goes to the PasswordStore under the
    // data source and user of the string; the result is the string with that
    // field empty, as settings, shared state and screens hold it. When the
    // password cannot be kept the string comes back as it is: the password
    // then lasts for this run only.
    static QString KeepPasswordApart(const QString& app, const QString& connectString);
    // The string with its password field empty: what the settings store.
    static QString WithoutPassword(const QString& connectString);
    // The connection string read from the settings of app, with its password
    // kept apart; a password found in the setting is taken out of it at once,
    // unless another one is kept for its user: that one is replaced only
    // once a login with the string's own has succeeded (loggedIn), since a
    // field read as the password may be no password at all (an owner prefix
    // of a string that lacks a field). Until then the string keeps it.
    static QString PasswordOutOfSettings(const QString& app, const QString& connectString,
                                         bool loggedIn = false);
    // How the fields of a connection string are read, for a box that
    // follows a connection that found no tables: the data source, the user
    // (field 4), whether field 5 holds a password (never the password
    // itself) and the owner prefix (field 6), and, without one, that the
    // tables of a schema need it as the sixth field or "/DBOWNER" at the
    // start.
    static QString ConnectionReading(const QString& connectString);
    // Why start-up cannot read a connection string (its fields out of place,
    // ConnectionFields::Misplaced) and how it is written, for a box; empty
    // when its fields stand in their places. It quotes no field.
    static QString UnreadableConnection(const QString& connectString);
    // The password to log in with: the string's own, else the one kept for
    // its user, else, for the default user of the installation's defaults
    // file (DefaultsFileName) only, that file's password. The default is read
    // at each login and never written to the PasswordStore: only a password
    // a user typed is kept.
    static QString LoginPassword(const QString& app, const QString& connectString);
    // The connection string with the user of a login the server accepted
    // (an empty user changes nothing). The user is kept for the data source
    // it logged in to, so that the next start there logs in as it (its
    // password kept apart as any): in the stored string of app when that
    // names the same data source, else under the data source's name, never
    // in the stored string of another data source (a start whose data
    // source came from the command line).
    static QString KeepLoginUser(const QString& app, const QString& connectString,
                                 const QString& user);
    // The connection string with the user kept for its data source, when it
    // is not the stored string's and a login was kept for it.
    static QString WithKeptLogin(const QString& app, const QString& connectString);
    // What the connect loops keep once a connection was made: with no
    // acceptedUser the string's own login succeeded, and its password is
    // kept (PasswordOutOfSettings); else the user of the login box is kept
    // (KeepLoginUser) and the string's password, which the server refused,
    // is left as it was stored. The result, for the shared state, holds no
    // password.
    static QString AfterLogin(const QString& app, const QString& connectString,
                              const QString& acceptedUser);

    // The installation's defaults file beside the program (DefaultsFileName):
    // the default login's user and password in its [Database] section. Without
    // the file the default login is empty.
    static QString DefaultsFile();
    static constexpr const char* DefaultsFileName = "wexo-defaults.ini";

    // A stored folder text as a real path: "\" is read as a separator and a
    // relative folder (such as the default "..\templates\") lies under the
    // program's folder. The result has no trailing separator; join file
    // names with QDir::filePath.
    static QString FolderPath(const QString& StoredFolder);

    // Rebuilds the view FORMDATA over the owner's ledger table for the
    // current LEA and budget year: column IO of period I1 when I1 holds IP
    // ledger rows, else BB of BS1 when I2 does, else BB of BD1 when I3 does,
    // else IP of I3. Shows the view's row count in a critical box.
    void CreateBudgetView();
    // The statement that would make FORMDATA over the owner's element table
    // (column IO of period I1); runs nothing.
    QString CreateInterimSupplementalView();
    // "CREATE VIEW" of FORMDATA over the owner's Table, restricted to one
    // data set of the current LEA and budget year; values are quoted.
    QString FormDataViewStatement(const QString& Table, const QString& ColCode,
                                  const QString& Period);

    // Command-line words: element 0 is empty and the words fill elements 1
    // to n; words end at blanks and tabs (ParseLineA: at the one-character
    // Separator only; a longer one never matches). At most MaxArgs words are
    // taken; a line without a word gives MaxArgs + 1 empty elements. A
    // negative MaxArgs throws RuntimeError 9.
    QStringList GetCommandLine(int MaxArgs = 10);
    static QStringList ParseLine(const QString& InLine, int MaxArgs = 10);
    static QStringList ParseLineA(const QString& InLine, const QString& Separator,
                                  int MaxArgs = 10);

    // The connection switches. A switch counts when its text occurs anywhere
    // in CommandLine (case-sensitive); its value is the trimmed word after
    // the last word of Words exactly equal to it (an empty value counts as
    // none). "/DSN" replaces the data source, "/DBOWNNONE" empties the owner
    // prefix, "/DBOWNER" sets it (without a value: the stored one again).
    // Nothing when no connection switch occurs. "/DSN" replaces the field
    // that names the data source ("Data Source=" or "DSN=", as the
    // connection reads them) wherever it stands; where none does it fills
    // an empty third field where it stands, puts one in as the third field
    // before a bare word there (a string without its data-source field, whose
    // later fields then stand in place) and refuses a third field that holds
    // another setting; a string in which more than one field
    // names a data source, or the one that does stands past the third
    // field, which the connection does not read, cannot say which data
    // source it means: "/DSN" throws a RuntimeError that says so rather
    // than opening another database. A connection string of fewer than six
    // fields keeps its number of fields unless a switch writes one beyond
    // them (the owner prefix, or a missing data source).
    struct SwitchedConnection
    {
        QString ConnectString;
        QString Owner;
    };
    static std::optional<SwitchedConnection> ConnectionSwitches(const QString& CommandLine,
                                                                const QStringList& Words,
                                                                const QString& ConnectString);
    // The template folder of "/TPATH", or CurrentPath without a value.
    static QString TemplatePathSwitch(const QString& CommandLine, const QStringList& Words,
                                      const QString& CurrentPath);

    // A refused login is tried again at once, this many times at most, and
    // then counts as a failed connect.
    static constexpr int LoginRetries = 3;

protected:
    // One connect attempt of the connect loop: the database object's Connect,
    // on a connection of its own when it has none yet.
    virtual int ConnectDatabase(const QString& ConnectString);

private:
    bool ConnectLoop();
    bool VersionAccepted(const QString& reading);
    void ProbeFiscalYear();

public:
    // ==== end of settings and start-up ====================================

public:
    // ==== Data-set locks, stamps and TRC validity ==========================
    // (WexoUtilitiesLocks.cpp, WexoUtilitiesStamps.cpp)
    //
    // A lock is a UserElement row of the data set whose element code is the
    // lock name and ".LOCKED" and whose value is its holder, " : " and the
    // time it was taken ("MM/DD/YYYY hh:mm:ss AM/PM"); a row with an empty
    // value is no lock. Lock rows are written only when the command line
    // holds "/LOCK". Values go to the database bound, never as SQL text.

    // The locks held on the data sets of an LEA, fiscal year and period (of
    // one column code and one lock name when given): for each distinct
    // element and holder a carriage return and line feed, its element code,
    // " by ", its value and, in parentheses, the data sets it holds ("Budget
    // 2003, Estimated Actuals 2002"); empty text when there is none. A query
    // the database refuses is shown and throws RuntimeError 3704.
    QString CheckLock(const QString& strLeaid, const QString& strFiscalYear,
                      const QString& strPeriod, const QString& strColCode = QString(),
                      const QString& strElementAbbreviationToLock = QString());
    // Two lists of locks in CheckLock's form as one: each element and holder
    // once, with the data sets of both; other lines once each.
    static QString JoinLockLists(const QString& list, const QString& more);
    // Takes ("SET") or releases ("RELEASE") the lock strElementNameToLock on
    // one data set (strFiscalYear, strColCode) or, without a column code, on
    // every data set of strPeriod. A lock belongs to this program (this
    // object), whatever the user name: taking is one statement per data set
    // that inserts the row, or refreshes it when it is empty or this
    // program's own; a row of the lock held by any other program, compared
    // with period and column code trimmed, stays as it is. Releasing deletes
    // only this program's rows and rows that are no lock, with or without
    // "/LOCK"; a release with a column code and an empty year acts on the
    // year the period's data sets give that column code. Any other lock type
    // clears this program's rows to empty with "/LOCK". Taking with a year
    // that is not four digits shows why and counts as not taken. Returns the
    // locks of others that kept a data set from being taken, in CheckLock's
    // form (and the reasons of refused years), and once, as "<lock name>.LOCKED
    // could not be taken: " and the database's reason, a refused write (a
    // database the user may only read); else empty text. A release of a lock
    // this program never took writes nothing. Other database failures are
    // shown and skipped.
    QString SetOrReleaseLock(const QString& strLockType, const QString& strLeaid,
                             const QString& strPeriod, const QString& strElementNameToLock,
                             const QString& strColCode = QString(),
                             const QString& strFiscalYear = QString());

    // The TRC validity flag ("TRC.VALID": "TRUE" or "FALSE") and date-time
    // stamps (stamp name and ".DATETIME.LAST.SAVED", valued with the time of
    // the save) of a data set, written through PutUserElement. Empty LEA and
    // Period stand for the current ones. The writers return the result of
    // the write.
    int SetTRCValid(const QString& FY, const QString& ColCode, const QString& LEA = QString(),
                    const QString& Period = QString());
    int SetTRCInvalid(const QString& FY, const QString& ColCode, const QString& LEA = QString(),
                      const QString& Period = QString());
    // True exactly when the flag reads "TRUE".
    bool TRCIsValid(const QString& FY, const QString& ColCode, const QString& LEA = QString(),
                    const QString& Period = QString());
    // The stamp's value; empty text when there is none.
    QString GetDateTimeStamp(const QString& Parm1, const QString& FY, const QString& ColCode,
                             const QString& LEA = QString(), const QString& Period = QString());
    int SetDateTimeStamp(const QString& Parm1, const QString& FY, const QString& ColCode,
                         const QString& LEA = QString(), const QString& Period = QString());
    // Deletes the stamp's row; 0, or the database error's number after it was
    // shown.
    int DeleteDateTimeStamp(const QString& Parm1, const QString& FY, const QString& ColCode,
                            const QString& LEA = QString(), const QString& Period = QString());

    // ==== Recalculations (WexoUtilitiesRecalculation.cpp) ==================
    // Both take a data-set list (entries of LEA, fiscal year, period and
    // column code joined by ",", each followed by ";"; read up to the first
    // blank entry) and an optional progress window driven by name (its
    // Cancel button hidden: neither can be cancelled). They run on the
    // linked database object's connection, inside the caller's transaction
    // when one is open (each data set's work under a savepoint), else each
    // data set's work in a transaction of its own. Each returns 0, or the
    // number of the first failure after showing it; a list entry that is no
    // data set is shown and skipped and counts as a failure.

    // The reserves, ending fund balances (979Z), undesignated balances
    // (9790) and budget beginning balances (9791) of the listed data sets
    // that wait in the import-log queue; each one recalculated is taken off
    // the queue, one whose writes failed stays queued.
    int CEFBCalculation(const QString& strInLFPCs, QObject* pProgressForm = nullptr);
    // The other designations (9780) of the listed data sets from their
    // fund-balance sheet cells.
    int OthDesigCalculation(const QString& strallLFPC, QObject* pProgressForm = nullptr);

    // The clock of lock times and stamps: the local time unless a test sets
    // another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Releases the lock rows that programs which ended without releasing
    // them (a crash, a kill) left in this database, from their records in
    // folder, and starts this program's own record there. Records of running
    // programs are left alone. Returns 0, or the number of the first failure
    // after showing it.
    int ReleaseLocksOfEndedPrograms(const QString& folder = HeldLocks::DefaultFolder());

private:
    // The key of one lock row as this program writes it (period and column
    // code trimmed), in the database of the current connection.
    HeldLock lockRow(const QString& LEA, const QString& Period, const PeriodDataSet& dataSet,
                     const QString& ElementCode);
    QString lockDataSource();
    // Deletes this program's lock row (or an empty one); 0 or the database
    // error's number (which may not fit 16 bits).
    int DeleteLockElement(const HeldLock& row);
    // Inserts or refreshes one lock row; false when another program holds it
    // or, with the database's reason in refusal (not shown), when the
    // database refused the write.
    bool TakeLockElement(const HeldLock& row, const QString& Value, QString& refusal);
    // Takes the lock, or names who holds it ("\r\n" and the holder); a
    // refused write names nobody and leaves the reason in refusal.
    QString TakeOrNameHolder(const HeldLock& row, const QString& Value,
                             const PeriodDataSet& dataSet, const QString& Period,
                             const QString& ElementName, QString& refusal);
    // Whether a row of the lock holds an empty value (is no lock).
    bool HasEmptyLockRow(const HeldLock& row);
    // Empties this program's lock row.
    void ClearLockElement(const HeldLock& row);
    // Runs a statement with bound values on the database object's
    // connection: 0 (the rows it changed in *changed), or after showing the
    // failure titled with the procedure, the first error's number.
    int ExecuteBound(const QString& sql, const QVariantList& params, const QString& procedure,
                     int* changed = nullptr);
    // The database object's connection, or RuntimeError 91 when there is none.
    std::shared_ptr<db::Connection> LockConnection();
    // As ExecuteBound without showing a failure: the rows changed, or nothing, with
    // the first error's description in LastDatabaseError.
    std::optional<int> ExecuteQuietly(const QString& sql, const QVariantList& params);
    QString LastDatabaseError();
    // A fiscal year as the integer its column holds; NULL, which matches no
    // row, for text that is no year.
    static QVariant FiscalYearValue(const QString& FY);

    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    std::shared_ptr<HeldLocks> m_heldLocks = std::make_shared<HeldLocks>();
    // ==== end of locks, stamps and TRC validity ============================

private:
    std::shared_ptr<WexoVars> m_vars;
    std::shared_ptr<WexodBU> m_db;
    QString m_UtilitiesVersion = QStringLiteral("1.30");
};

} // namespace wexo
