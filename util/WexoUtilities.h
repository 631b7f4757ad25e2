#pragma once

#include "ColumnRef.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/DialogService.h"

#include <QString>
#include <QStringList>
#include <memory>

class QAbstractItemView;

namespace wexo {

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
    ~WexoUtilities();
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

private:
    std::shared_ptr<WexoVars> m_vars;
    std::shared_ptr<WexodBU> m_db;
    QString m_UtilitiesVersion = QStringLiteral("1.30");
};

} // namespace wexo
