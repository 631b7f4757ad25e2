#pragma once

#include "ColumnRef.h"
#include "CriteriaValue.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DialogService.h"

#include <QString>
#include <memory>
#include <optional>

namespace wexo {

class WexoUtilities;
class WexoVars;

// The database access object of the shared-services library: every read and
// write of the system's tables goes through one. All objects of a process
// share one connection (DBConnection), hence one transaction scope and one
// error list; the object holds counted references to the connection and its
// current recordset and never closes the connection when released.
//
// Failures: the connection calls and Execute turn a failure the database
// reported (a filled error list) into a return code, after showing the errors
// through ErrorProc where their description says so. A failure that did not
// come from the database (no connection, a connection string with fewer than
// five fields, a closed connection, an unknown column) makes the call fail:
// it throws wexo::RuntimeError to the caller's own error handling.
//
// The main program's variant derives from this class: it reads its context
// from the main program's shared state (the protected context members), opens
// its connection on construction, and has the readers position new result
// sets (AfterOpen).
class WexodBU
{
public:
    WexodBU();
    virtual ~WexodBU();
    WexodBU(const WexodBU&) = delete;
    WexodBU& operator=(const WexodBU&) = delete;

    // ---- State -------------------------------------------------------------
    // Rows changed by the last statement Execute ran (0 after a failed one,
    // -1 for a statement that returned rows).
    int RecordsAffected() const { return m_RecordsAffected; }
    void setRecordsAffected(int value) { m_RecordsAffected = value; }

    std::shared_ptr<db::Connection> DBConnection() const { return m_DBConnection; }
    void setDBConnection(std::shared_ptr<db::Connection> connection);

    // Seconds a statement may take: the command timeout given to the
    // connection before each statement and query (900 unless changed; 0 for
    // no limit).
    int CommandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    // The result set of the last read; null after Execute.
    std::shared_ptr<db::Recordset> DBRecordset() const { return m_DBRecordset; }
    void setDBRecordset(std::shared_ptr<db::Recordset> recordset);

    // A connection of its own (not yet open) and an empty recordset, for an
    // object that does not share the program's connection.
    void Post_Init();

    // ---- Connection and transactions ---------------------------------------
    // Opens DBConnection from the six-field connection string: fields 1 to 3
    // joined by ";" name the data source, field 4 is the user and field 5 the
    // password. Field 6, the owner prefix (empty when absent), is given to the
    // connection so that it resolves prefixed table names; an invalid prefix
    // fails like a refused open. When an ODBC data source refuses the login,
    // a login box asks for a user name and password (the password masked)
    // and the open is tried once more with them. When the server refused
    // them too, the next Connect's box offers the user name typed and says
    // that the server refused it. A login the server accepted keeps its
    // password apart (PasswordStore, under its user) and its user in
    // AcceptedLoginUser. Returns 0, -103 (refused login, no message), 3059
    // (the login box cancelled, no message) or the value of
    // ErrorProc("Connect").
    int Connect(const QString& ConnectString);
    // The user of the login typed into the login box that opened the
    // connection; empty when the connection string's own login did.
    QString AcceptedLoginUser() const { return m_acceptedLoginUser; }
    // Each returns 0, or the value of ErrorProc with its own name.
    int Disconnect();
    int BeginTrans();
    int CommitTrans();
    int Rollback();

    // A single quote becomes the four characters \x27, then a double quote
    // \x22; unescaping reverses both.
    static QString QuoteEscape(const QString& InString);
    static QString QuoteUnEscape(const QString& InString);

    // ==== Data-set conditions and the Get family (WexodBUGet.cpp) ==========
    // Every value that becomes a condition is a CriteriaValue (see
    // CriteriaValue.h): a text is read by the criteria language (raw when it
    // names its own column and passes the RawCriteria grammar over the read
    // table's columns, like when it holds "%" or "_", equal otherwise);
    // Equal(value) is always an equality. The ledger and element readers
    // bind their values (a like pattern with a fixed prefix also gets the
    // range of texts it can match, db::LikeRange, so that the engine seeks
    // it); the others and KeyString quote them with db::QuoteLiteral. A raw
    // condition that fails the grammar throws RuntimeError 5 naming the
    // value; nothing is run.
    //
    // Empty LEA and Period stand for the current LEA and period (equal form);
    // an empty fiscal year or column code gives the equal form with empty
    // text. Each reader runs one query through GetValue, leaves the result in
    // DBRecordset on its first row and returns Column of that row as text
    // (empty for no row or null); rows are taken in the order of their key.

    // SQLstring (up to and including " where ") followed by the conditions on
    // LEA, fiscal year, period and column code; period and column code are
    // compared trimmed.
    QString KeyString(const QString& SQLstring, const CriteriaValue& FY,
                      const CriteriaValue& ColCode, const CriteriaValue& LEA = {},
                      const CriteriaValue& Period = {});

    QString GetUserGL(const CriteriaValue& FY, const CriteriaValue& ColCode,
                      const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                      const CriteriaValue& Account = {}, const CriteriaValue& FU = {},
                      const CriteriaValue& RS = {}, const CriteriaValue& PY = {},
                      const CriteriaValue& GO = {}, const CriteriaValue& FN = {},
                      const CriteriaValue& OB = {}, const ColumnRef& Column = "ValueDATA");
    // The sum of valueDATA of the matching rows; "0" when none matches.
    QString GetUserGLSummary(const CriteriaValue& FY, const CriteriaValue& ColCode,
                             const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                             const CriteriaValue& Account = {}, const CriteriaValue& FU = {},
                             const CriteriaValue& RS = {}, const CriteriaValue& PY = {},
                             const CriteriaValue& GO = {}, const CriteriaValue& FN = {},
                             const CriteriaValue& OB = {});
    QString GetStateGL(const CriteriaValue& FY, const CriteriaValue& ColCode,
                       const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                       const CriteriaValue& Account = {}, const CriteriaValue& FU = {},
                       const CriteriaValue& RS = {}, const CriteriaValue& PY = {},
                       const CriteriaValue& GO = {}, const CriteriaValue& FN = {},
                       const CriteriaValue& OB = {}, const ColumnRef& Column = "ValueDATA");
    QString GetStateGLSummary(const CriteriaValue& FY, const CriteriaValue& ColCode,
                              const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                              const CriteriaValue& Account = {}, const CriteriaValue& FU = {},
                              const CriteriaValue& RS = {}, const CriteriaValue& PY = {},
                              const CriteriaValue& GO = {}, const CriteriaValue& FN = {},
                              const CriteriaValue& OB = {});
    // A ledger read on Table (used unchanged) by data set and account
    // segments; an empty segment adds no condition. Summary reads the sum of
    // valueDATA, or with Column "COUNT" the number of rows, "0" for none.
    QString GetGL(const CriteriaValue& FY, const CriteriaValue& ColCode,
                  const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                  const CriteriaValue& Account = {}, const CriteriaValue& FU = {},
                  const CriteriaValue& RS = {}, const CriteriaValue& PY = {},
                  const CriteriaValue& GO = {}, const CriteriaValue& FN = {},
                  const CriteriaValue& OB = {}, const ColumnRef& Column = "ValueDATA",
                  bool Summary = false, const QString& Table = QStringLiteral("WEXO.UserGL"));

    QString GetStateElement(const CriteriaValue& FY, const CriteriaValue& ColCode,
                            const CriteriaValue& Element, const CriteriaValue& LEA = {},
                            const CriteriaValue& Period = {},
                            const ColumnRef& Column = "ValueDATA");
    // As GetStateElement, "0" for an empty or blank value or no row.
    QString GetStateElementNumeric(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                   const CriteriaValue& Element, const CriteriaValue& LEA = {},
                                   const CriteriaValue& Period = {},
                                   const ColumnRef& Column = "ValueDATA");
    // The stored escapes of a valueDATA read come back as quotes.
    QString GetUserElement(const CriteriaValue& FY, const CriteriaValue& ColCode,
                           const CriteriaValue& Element, const CriteriaValue& LEA = {},
                           const CriteriaValue& Period = {}, const ColumnRef& Column = "ValueDATA");
    // "0" for an empty or blank value or no row, else the value as stored.
    QString GetUserElementNumeric(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                  const CriteriaValue& Element, const CriteriaValue& LEA = {},
                                  const CriteriaValue& Period = {},
                                  const ColumnRef& Column = "ValueDATA");
    // An element read on Table (used unchanged); an element naming
    // ELEMENTCODES is a raw condition.
    QString GetElement(const CriteriaValue& FY, const CriteriaValue& ColCode,
                       const CriteriaValue& Element, const CriteriaValue& LEA = {},
                       const CriteriaValue& Period = {}, const ColumnRef& Column = "ElementCODES",
                       const QString& Table = {});

    QString GetExplanation(const CriteriaValue& FY, const CriteriaValue& ColCode,
                           const CriteriaValue& TRCID, const CriteriaValue& Parm1,
                           const CriteriaValue& Parm2, const CriteriaValue& Parm3,
                           const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                           const ColumnRef& Column = "Explanation");
    QString GetTRCLog(const CriteriaValue& FY, const CriteriaValue& ColCode,
                      const CriteriaValue& TRCID, const CriteriaValue& Parm1,
                      const CriteriaValue& Parm2, const CriteriaValue& Parm3,
                      const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                      const CriteriaValue& OriginalSeverity = {},
                      const CriteriaValue& CurrentSeverity = {},
                      const ColumnRef& Column = "Difference");
    // No validity-year rule: callers that need one build their own query.
    QString GetValidation(const CriteriaValue& LEAType, const CriteriaValue& ValidationType,
                          const CriteriaValue& Element1, const CriteriaValue& Element2,
                          const ColumnRef& Column = "Name");
    // An empty Phase adds no phase condition.
    QString GetTRC(const CriteriaValue& TRCID, const CriteriaValue& LEAType,
                   const CriteriaValue& Period, const CriteriaValue& Phase = {},
                   const ColumnRef& Column = "Sequence");
    QString GetImportLog(const CriteriaValue& FY, const CriteriaValue& ColCode,
                         const CriteriaValue& LEA = {}, const CriteriaValue& Period = {},
                         const ColumnRef& Column = 0);
    QString GetLEA(const CriteriaValue& LEAID, const ColumnRef& Column = "Name");
    // With the FORM fiscal-year column, only the release budget year's form.
    virtual QString GetForm(const CriteriaValue& Form, const ColumnRef& Column = "Description");
    QString GetCounty(const CriteriaValue& CountyID, const ColumnRef& Column = "CntyName");
    // ==== end of the Get family ============================================

    // ==== Batched Put families (WexodBUPut.cpp) ============================
    // One family of writers per table. Init opens the family's write batch
    // over the stored rows of one LEA and period (PutInitKeyString); a Put
    // whose LEA and Period texts are exactly those of the open batch goes
    // into it, unseen by every statement until Terminate sends the batch in
    // one go (inside the caller's transaction, all or nothing) and closes it.
    // Any other Put writes at once: an update of the row, then an insert when
    // the update changed no row. Init replaces an open batch, dropping what
    // it held unsent. Empty LEA and Period stand for the current ones.
    //
    // Each returns 0, or after showing the failure a non-zero code: the
    // first database error's number, or the run-time error's. A Put into a
    // batch that failed to open returns -1 (its Init showed why). Terminate
    // without an open batch throws RuntimeError 91.
    int PutUserGLInit(const QString& LEA = QString(), const QString& Period = QString());
    int PutUserGL(const QString& FY, const QString& ColCode, const QString& Account,
                  const QString& Value, const QString& ImportFlag, const QString& LEA = QString(),
                  const QString& Period = QString());
    int PutUserGLTerminate();
    int PutUserElementInit(const QString& LEA = QString(), const QString& Period = QString());
    int PutUserElement(const QString& FY, const QString& ColCode, const QString& Element,
                       const QString& Value, const QString& LEA = QString(),
                       const QString& Period = QString());
    int PutUserElementTerminate();
    int PutExplanationInit(const QString& LEA = QString(), const QString& Period = QString());
    int PutExplanation(const QString& FY, const QString& ColCode, const QString& TRCID,
                       const QString& Parm1, const QString& Parm2, const QString& Parm3,
                       const QString& Explanation, const QString& LEA = QString(),
                       const QString& Period = QString());
    int PutExplanationTerminate();
    int PutTRCLogInit(const QString& LEA = QString(), const QString& Period = QString());
    int PutTRCLog(const QString& FY, const QString& ColCode, const QString& TRCID,
                  const QString& Parm1, const QString& Parm2, const QString& Parm3,
                  const QString& Parm1Description, const QString& Parm2Description,
                  const QString& Parm3Description, const QString& ErrorMessage,
                  const QString& OriginalSeverity, const QString& CurrentSeverity,
                  const QString& Value1, const QString& Value2, const QString& ExpTransUse,
                  const QString& Difference, const QString& Percentage, const QString& Sequence,
                  const QString& LEA = QString(), const QString& Period = QString());
    int PutTRCLogTerminate();
    // The import-log queue: PutImportLog records a data set at most once.
    int PutImportLogInit(const QString& LEA = QString(), const QString& Period = QString());
    int PutImportLog(const QString& FY, const QString& ColCode, const QString& LEA = QString(),
                     const QString& Period = QString());
    int PutImportLogTerminate();
    // The query of a batch's stored rows: the Columns (a batch reads its
    // key columns alone) of every row of one LEA and period of Table (owner
    // prefix and table name). Defined with the data-set conditions
    // (WexodBUGet.cpp).
    QString PutInitKeyString(const QString& LEA, const QString& Period, const QString& Table,
                             const QStringList& Columns);
    // While a KeptWrites lives, the Puts that write at once keep their
    // prepared update and insert for the next Put of their family, values
    // bound, instead of preparing them anew: for a run of many such writes on
    // one open connection (a form's save). The connection must not close
    // while one lives.
    class KeptWrites
    {
    public:
        explicit KeptWrites(WexodBU& db);
        ~KeptWrites();
        KeptWrites(const KeptWrites&) = delete;
        KeptWrites& operator=(const KeptWrites&) = delete;

    private:
        WexodBU& m_db;
    };
    // ==== end of the Put families ==========================================

    // ---- Statements and readers --------------------------------------------
    // Runs UpdateString; when it changed no row, runs InsertString. Returns
    // the value of the last Execute.
    int InsertUpdate(const QString& InsertString, const QString& UpdateString);
    // Runs one statement with the command timeout, params bound to its "?"
    // markers in order; DBRecordset becomes null. Returns 0 or the value of
    // ErrorProc("Execute").
    int Execute(const QString& SQLstring, const QVariantList& params = {});
    // One value of the first row as text, empty for no row or null. The
    // result stays in DBRecordset on that row. Handles nothing itself: a
    // failed query (after GetRecordsetA's boxes) or an unknown column throws.
    QString GetValue(const QString& SQLstring, const ColumnRef& Column = 0);
    // GetValue of a statement whose "?" markers take params in order.
    QString GetBoundValue(const QString& SQLstring, const QVariantList& params,
                          const ColumnRef& Column);
    // Opens a query (dynamic cursor, pessimistic lock) into DBRecordset and
    // returns it; a query that fails shows its errors and comes back
    // unopened. Column is not used.
    std::shared_ptr<db::Recordset> GetRecordset(const QString& SQLstring,
                                                const ColumnRef& Column = 0);
    // The same with the caller's cursor type (0 forward-only, 1 keyset, 2
    // dynamic, 3 static) and lock type (1 read-only, 2 pessimistic, 3
    // optimistic, 4 batch optimistic).
    std::shared_ptr<db::Recordset> GetRecordsetA(const QString& SQLstring,
                                                 const ColumnRef& Column = 0, int rsType = 2,
                                                 int rsLockType = 2);
    // GetRecordset of a query whose "?" markers take params in order, for
    // values that come from data.
    std::shared_ptr<db::Recordset> GetBoundRecordset(const QString& SQLstring,
                                                     const QVariantList& params);

    // Shows every entry of the connection's error list in a critical box
    // titled "Database Error in " + Message; returns the first entry's number
    // (-1 when that is 0), or 0 when the list is empty. The list is kept.
    int ErrorProc(const QString& Message = QStringLiteral("(unspecified)"));

    // While one lives, the error boxes of ErrorProc also name what the
    // caller is working on (such as the sheet and cell of a form's
    // directive), so that a database error can be traced to its source.
    class ErrorContext
    {
    public:
        ErrorContext(WexodBU& db, const QString& context);
        ~ErrorContext();
        ErrorContext(const ErrorContext&) = delete;
        ErrorContext& operator=(const ErrorContext&) = delete;

    private:
        WexodBU& m_db;
        QString m_previous;
    };

    // ---- Links -------------------------------------------------------------
    void LinkVars(std::shared_ptr<WexoVars> InVars);
    // The services are linked without ownership: they hold this object, and
    // the pair must not keep each other alive. The host keeps them.
    void LinkUtils(const std::shared_ptr<WexoUtilities>& InUtils);

    QString DBUVersion() const { return m_DBUVersion; }
    void setDBUVersion(const QString& value) { m_DBUVersion = value; }

protected:
    // The linked objects, created on first use when none was linked (or the
    // linked services are gone).
    WexoVars& Vars();
    WexoUtilities& Utils();

    // The context of the conditions and table names. The library reads the
    // linked WexoVars; the main program's variant its own shared state.
    virtual QString ContextLEA();
    virtual QString ContextPeriod();
    virtual QString ContextOwner();
    virtual bool ContextFiscalYearExists();

    // Called by GetRecordset and GetRecordsetA after a query opened.
    virtual void AfterOpen(db::Recordset& recordset);

    // The connection, or RuntimeError 91 when there is none.
    db::Connection& RequireConnection() const;

public:
    // Conditions under construction (WexodBUGet.cpp).
    struct Conditions;

private:
    // The four key conditions appended to conditions.
    void KeyConditions(Conditions& conditions, const CriteriaValue& FY,
                       const CriteriaValue& ColCode, const CriteriaValue& LEA,
                       const CriteriaValue& Period);
    // Bound conditions of a reader that starts "select * from " the owner's
    // Table " where ".
    Conditions readerConditions(const QString& Table);
    // Whether the bound conditions of the readers add the range of a like
    // pattern's prefix (db::LikeRange): on the engines whose comparisons it
    // was proven on.
    bool SeeksLikeRanges() const;
    // A connection call the database refused: the value of ErrorProc with the
    // operation's name. A refusal that left no error entry throws.
    int Refused(const QString& procedure);
    // The login box for a data source that refused the login of user.
    std::optional<ui::DialogService::Login> AskLogin(const QString& dataSource,
                                                     const QString& user) const;
    std::shared_ptr<db::Recordset> OpenRecordset(const QString& SQLstring, int rsType,
                                                 int rsLockType, const QString& procedure,
                                                 const QVariantList& params = {});

    int m_RecordsAffected = 0;
    int m_commandTimeout = db::Connection::DefaultCommandTimeout;
    std::shared_ptr<db::Connection> m_DBConnection;
    // The user of the last login typed that the server refused.
    QString m_refusedLoginUser;
    QString m_acceptedLoginUser;
    QString m_errorContext;
    std::shared_ptr<db::Recordset> m_DBRecordset;
    std::shared_ptr<WexoVars> m_vars;
    std::weak_ptr<WexoUtilities> m_linkedUtils;
    std::shared_ptr<WexoUtilities> m_ownUtils;
    QString m_DBUVersion = QStringLiteral("1.14");

    // ==== State of the Put families (WexodBUPut.cpp) =======================
    // The five write batches, made on first use, and the steps they share.
    struct Writers;
    std::shared_ptr<Writers> m_writers;
    Writers& PutWriters();
    // ==== end of the Put families' state ===================================
};

} // namespace wexo
