// GetParsedValue: one read directive resolved through the program's
// database object. Tables and statements named by the template are checked
// before they run; its criteria are checked by the readers themselves.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateSql.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "util/BooleanText.h"
#include "util/WexodBU.h"

#include <functional>
#include <map>

namespace wexo::tmpl {

namespace {

// The arguments of the ledger keywords: the data-set key (tokens 10 to 13)
// and the six segments (tokens 4 to 9, object first).
struct LedgerArguments
{
    QString FY, ColCode, LEA, Period, FU, RS, PY, GO, FN, OB;
};

LedgerArguments ledgerArguments(const CellDirective& d)
{
    return {d.token(10), d.token(11), d.token(12), d.token(13), d.token(9),
            d.token(8),  d.token(7),  d.token(6),  d.token(5),  d.token(4)};
}

// GETGL's summary flag: a truth value or a number; anything else fails as
// a conversion does.
bool summaryFlag(const QString& text)
{
    return BooleanFromTextOrThrow(text);
}

// A column argument: a whole number is a position, anything else a name.
ColumnRef column(const QString& text)
{
    bool ok = false;
    const int position = text.toInt(&ok);
    return ok ? ColumnRef(position) : ColumnRef(text);
}

} // namespace

QString F1BookHandler::GetParsedValue(const QString& CallString)
{
    const CellDirective d(CallString);
    WexodBU& db = m_db;
    const auto element = [&] {
        return std::make_tuple(d.token(5), d.token(6), d.token(4), d.token(7), d.token(8));
    };
    using Reader = std::function<QString()>;
    const std::map<QString, Reader> readers{
        {QStringLiteral("USEL"),
         [&] {
             const auto [fy, col, el, lea, per] = element();
             return db.GetUserElement(fy, col, el, lea, per, "ValueData");
         }},
        {QStringLiteral("STEL"),
         [&] {
             const auto [fy, col, el, lea, per] = element();
             return db.GetStateElement(fy, col, el, lea, per, "ValueData");
         }},
        {QStringLiteral("GETELEMENT"),
         [&] {
             const auto [fy, col, el, lea, per] = element();
             TemplateSql::checkTable(d.token(10), m_state.DBOwner);
             return db.GetElement(fy, col, el, lea, per, column(d.token(9)), d.token(10));
         }},
        {QStringLiteral("USGL"),
         [&] {
             const LedgerArguments a = ledgerArguments(d);
             return db.GetUserGL(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY,
                                 a.GO, a.FN, a.OB, "ValueData");
         }},
        {QStringLiteral("STGL"),
         [&] {
             const LedgerArguments a = ledgerArguments(d);
             return db.GetStateGL(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY,
                                  a.GO, a.FN, a.OB, "ValueData");
         }},
        {QStringLiteral("GETGL"),
         [&] {
             const LedgerArguments a = ledgerArguments(d);
             const bool summary = summaryFlag(d.token(15));
             const QString table =
                 d.token(16).isEmpty() ? m_state.DBOwner + QStringLiteral("USERGL") : d.token(16);
             TemplateSql::checkTable(table, m_state.DBOwner);
             return db.GetGL(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY, a.GO,
                             a.FN, a.OB, column(d.token(14)), summary, table);
         }},
        {QStringLiteral("USSUMM"),
         [&] {
             const LedgerArguments a = ledgerArguments(d);
             return db.GetUserGLSummary(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS,
                                        a.PY, a.GO, a.FN, a.OB);
         }},
        {QStringLiteral("STSUMM"),
         [&] {
             const LedgerArguments a = ledgerArguments(d);
             return db.GetStateGLSummary(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS,
                                         a.PY, a.GO, a.FN, a.OB);
         }},
        {QStringLiteral("LEA"), [&] { return db.GetLEA(d.token(4), column(d.token(5))); }},
        {QStringLiteral("FORM"), [&] { return db.GetForm(d.token(4), column(d.token(5))); }},
        {QStringLiteral("VALID"),
         [&] {
             return db.GetValidation(d.token(4), d.token(5), d.token(6), d.token(7),
                                     column(d.token(8)));
         }},
        {QStringLiteral("SELECT"),
         [&] {
             db::Recordset rs;
             if (!openQuery(rs, d.token(4), {}, QStringLiteral("GetRecordsetA")))
                 throw RuntimeError(db::Recordset::ErrorNoCurrentRow,
                                    QStringLiteral("The query failed: ") + d.token(4),
                                    QStringLiteral("F1BookHandler"));
             return rs.Eof() ? QString() : db::ValueText(column(d.token(5)).valueIn(rs));
         }},
    };
    QString keyword = d.keyword();
    if (keyword == QLatin1String("USELU"))
        keyword = QStringLiteral("USEL");
    else if (keyword == QLatin1String("USGLU"))
        keyword = QStringLiteral("USGL");
    const auto reader = readers.find(keyword);
    return reader == readers.end() ? QString() : reader->second();
}

} // namespace wexo::tmpl
