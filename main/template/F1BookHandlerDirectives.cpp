// GetParsedValue: one read directive resolved through the program's
// database object. Tables and statements named by the template are checked
// before they run; its criteria are checked by the readers themselves.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateError.h"
#include "TemplateSql.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "util/BooleanText.h"
#include "util/WexodBU.h"

#include <optional>
#include <utility>

namespace wexo::tmpl {

namespace {

// What the database layer says of a read that no template statement can make
// on this database (the guard functions missing, or changed on the server),
// before the command that makes them again.
const QString GuardMissing = QStringLiteral("Template statements do not run on this database");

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
    const std::optional<bool> flag = BooleanFromText(text);
    if (!flag)
        throw RuntimeError(13,
                           QStringLiteral("Type mismatch: the sum flag (part 15) \"%1\" of GETGL "
                                          "is not True, False or a number")
                               .arg(text),
                           QStringLiteral("F1BookHandler"));
    return *flag;
}

// A column argument: a whole number is a position, anything else a name.
ColumnRef column(const QString& text)
{
    bool ok = false;
    const int position = text.toInt(&ok);
    return ok ? ColumnRef(position) : ColumnRef(text);
}

// The keywords GetParsedValue reads, in exact case; a write directive's
// USELU and USGLU read as USEL and USGL.
enum class ReadKeyword {
    USEL,
    STEL,
    GETELEMENT,
    USGL,
    STGL,
    GETGL,
    USSUMM,
    STSUMM,
    LEA,
    FORM,
    VALID,
    SELECT
};

std::optional<ReadKeyword> readKeyword(const QString& word)
{
    static constexpr std::pair<QLatin1StringView, ReadKeyword> keywords[] = {
        {QLatin1StringView("USEL"), ReadKeyword::USEL},
        {QLatin1StringView("USELU"), ReadKeyword::USEL},
        {QLatin1StringView("STEL"), ReadKeyword::STEL},
        {QLatin1StringView("GETELEMENT"), ReadKeyword::GETELEMENT},
        {QLatin1StringView("USGL"), ReadKeyword::USGL},
        {QLatin1StringView("USGLU"), ReadKeyword::USGL},
        {QLatin1StringView("STGL"), ReadKeyword::STGL},
        {QLatin1StringView("GETGL"), ReadKeyword::GETGL},
        {QLatin1StringView("USSUMM"), ReadKeyword::USSUMM},
        {QLatin1StringView("STSUMM"), ReadKeyword::STSUMM},
        {QLatin1StringView("LEA"), ReadKeyword::LEA},
        {QLatin1StringView("FORM"), ReadKeyword::FORM},
        {QLatin1StringView("VALID"), ReadKeyword::VALID},
        {QLatin1StringView("SELECT"), ReadKeyword::SELECT},
    };
    for (const auto& [name, keyword] : keywords) {
        if (word == name)
            return keyword;
    }
    return std::nullopt;
}

// The columns a query returns, quoted, for a message naming a wrong one.
QString fieldNames(const db::Recordset& rs)
{
    QStringList names;
    for (int f = 0; f < rs.FieldCount(); ++f)
        names << u'"' + rs.FieldName(f) + u'"';
    return names.join(QStringLiteral(", "));
}

} // namespace

QString F1BookHandler::GetParsedValue(const QString& CallString)
{
    return readValue(CellDirective(CallString));
}

QString F1BookHandler::readValue(const CellDirective& d)
{
    const std::optional<ReadKeyword> keyword = readKeyword(d.keyword());
    if (!keyword)
        return QString();
    WexodBU& db = m_db;
    switch (*keyword) {
    case ReadKeyword::USEL:
        return db.GetUserElement(d.token(5), d.token(6), d.token(4), d.token(7), d.token(8),
                                 "ValueData");
    case ReadKeyword::STEL:
        return db.GetStateElement(d.token(5), d.token(6), d.token(4), d.token(7), d.token(8),
                                  "ValueData");
    case ReadKeyword::GETELEMENT:
        TemplateSql::checkTable(d.token(10), m_state.DBOwner);
        return db.GetElement(d.token(5), d.token(6), d.token(4), d.token(7), d.token(8),
                             column(d.token(9)), d.token(10));
    case ReadKeyword::USGL: {
        const LedgerArguments a = ledgerArguments(d);
        return db.GetUserGL(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY, a.GO,
                            a.FN, a.OB, "ValueData");
    }
    case ReadKeyword::STGL: {
        const LedgerArguments a = ledgerArguments(d);
        return db.GetStateGL(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY, a.GO,
                             a.FN, a.OB, "ValueData");
    }
    case ReadKeyword::GETGL: {
        const LedgerArguments a = ledgerArguments(d);
        const bool summary = summaryFlag(d.token(15));
        const QString table =
            d.token(16).isEmpty() ? m_state.DBOwner + QStringLiteral("USERGL") : d.token(16);
        TemplateSql::checkTable(table, m_state.DBOwner);
        return db.GetGL(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY, a.GO, a.FN,
                        a.OB, column(d.token(14)), summary, table);
    }
    case ReadKeyword::USSUMM: {
        const LedgerArguments a = ledgerArguments(d);
        return db.GetUserGLSummary(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY,
                                   a.GO, a.FN, a.OB);
    }
    case ReadKeyword::STSUMM: {
        const LedgerArguments a = ledgerArguments(d);
        return db.GetStateGLSummary(a.FY, a.ColCode, a.LEA, a.Period, QString(), a.FU, a.RS, a.PY,
                                    a.GO, a.FN, a.OB);
    }
    case ReadKeyword::LEA:
        return db.GetLEA(d.token(4), column(d.token(5)));
    case ReadKeyword::FORM:
        return db.GetForm(d.token(4), column(d.token(5)));
    case ReadKeyword::VALID:
        return db.GetValidation(d.token(4), d.token(5), d.token(6), d.token(7), column(d.token(8)));
    case ReadKeyword::SELECT: {
        db::Recordset rs;
        // One cell shows the first row's value: no other row is read.
        if (!openQuery(rs, d.token(4), {}, QStringLiteral("GetRecordsetA"),
                       db::ReadBound::templateValue())) {
            // The form's user sees why in the cell, not the directive's text.
            const auto connection = m_db.DBConnection();
            const QString why = connection ? connection->Errors().value(0).description : QString();
            // A missing or changed guard stops every template statement
            // alike: the box of the database's error named the fix, and the
            // statement and its cell would add nothing to it.
            if (why.startsWith(GuardMissing))
                throw TemplateError(TemplateError::Reported, why, why);
            throw TemplateError(db::Recordset::ErrorNoCurrentRow,
                                QStringLiteral("The query failed: ") + d.token(4), why);
        }
        if (rs.Eof())
            return QString();
        const ColumnRef wanted = column(d.token(5));
        if (wanted.isName() && rs.FieldIndex(wanted.name()) < 0)
            throw TemplateError(db::Recordset::ErrorUnknownField,
                                QStringLiteral("The query returns no column \"%1\" (part 5 of "
                                               "SELECT); it returns %2")
                                    .arg(wanted.name().left(60), fieldNames(rs)));
        const QVariant value = wanted.valueIn(rs);
        m_loadBound.take(db::ReadBound::bytesOf(value), 1);
        return db::ValueText(value);
    }
    }
    return QString();
}

} // namespace wexo::tmpl
