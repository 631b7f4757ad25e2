// Data-set conditions and the single-value readers of WexodBU.
//
// Every condition follows one rule: a value that names its own column is a
// raw SQL condition (criteria written in code and templates, such as
// "OBJECTCODE BETWEEN '8000' AND '8999'") that must pass the RawCriteria
// grammar over the read table's columns, a value holding "%" or "_" is a
// like pattern, anything else an equality. A value in the equality form
// (CriteriaValue::Equal) is always an equality. Equal and like values are
// quoted by db::QuoteLiteral, so a value holding a quote is compared as it
// stands and can never end its literal early.

#include "RawCriteria.h"
#include "WexoVars.h"
#include "WexodBU.h"
#include "platform/db/LikeRange.h"
#include "platform/db/SqlText.h"

namespace wexo {

namespace {

// How one column turns a value into a condition. A null marker means the
// column has no raw form.
struct Criterion
{
    const char* marker;           // the column's name in capitals
    const char* rawOpen;          // text before a raw value
    const char* rawClose;         // text after a raw value
    const char* equal;            // text before the quoted value of an equality
    const char* like;             // text before the quoted value of a like pattern
    const char* closing;          // text after the quoted value
    bool integer = false;         // an integer column: a whole number is bound as one
    const char* column = nullptr; // the compared text, for the range of a bound pattern
};

// The data-set key. The LEA condition stands first after " where ", so its
// raw form has no leading "and".
constexpr Criterion kLea{"LEAID", "(", ")", "leaid = ", "leaid like ", " ", false, "leaid"};
constexpr Criterion kFiscalYear{
    "FISCALYEAR", " and (", ")", "and fiscalyear = ", "and fiscalyear like ", " ", true};
constexpr Criterion kPeriod{"PERIOD",
                            " and (",
                            ")",
                            "and ltrim(rtrim(period)) = ",
                            "and ltrim(rtrim(period)) like ",
                            " ",
                            false,
                            "ltrim(rtrim(period))"};
constexpr Criterion kColCode{"COLCODE",
                             " and (",
                             ")",
                             "and ltrim(rtrim(ColCode)) = ",
                             "and ltrim(rtrim(ColCode)) like ",
                             " ",
                             false,
                             "ltrim(rtrim(ColCode))"};

// The budget year of the form catalogue: a whole number is bound as one.
constexpr Criterion kFormYear{nullptr, nullptr, nullptr, " and FiscalYear = ", nullptr, " ", true};

// The account and its six segments, in the order GetGL appends them.
constexpr Criterion kAccountCriteria[] = {
    {"ACCOUNT", " and (", ")", " and Account = ", " and Account like ", " ", false, "Account"},
    {"FUNDCODE", " and (", ")", " and fundCODE = ", " and fundCODE like ", " ", false, "fundCODE"},
    {"RESOURCECODE", " and (", ")", " and resourceCODE = ", " and resourceCODE like ", " ", false,
     "resourceCODE"},
    {"PROJECTYEAR", " and (", ")", " and projectyear = ", " and projectyear like ", " ", false,
     "projectyear"},
    {"GOALCODE", " and (", ")", " and goalCODE = ", " and goalCODE like ", " ", false, "goalCODE"},
    {"FUNCTIONCODE", " and (", ")", " and functionCODE = ", " and functionCODE like ", " ", false,
     "functionCODE"},
    {"OBJECTCODE", " and (", ")", " and objectCODE = ", " and objectCODE like ", " ", false,
     "objectCODE"},
};

// An element naming its column follows "and ", in parentheses so that an OR
// inside it stays inside its own condition.
constexpr Criterion kElement{"ELEMENTCODES",           "and (", ")",   "and elementCODES = ",
                             "and elementCODES like ", "",      false, "elementCODES"};

// The conditions of the other readers: no raw form.
constexpr Criterion plain(const char* equal, const char* like)
{
    return {nullptr, nullptr, nullptr, equal, like, " "};
}

const QString kLedgerOrder =
    QStringLiteral(" order by leaid, fiscalyear, period, ColCode, account");
const QString kElementOrder =
    QStringLiteral(" order by leaid, fiscalyear, period, ColCode, elementCODES");
const QString kCheckResultOrder =
    QStringLiteral(" order by leaid, fiscalyear, period, ColCode, TRCID, Parm1, Parm2, Parm3");
const QString kDataSetOrder = QStringLiteral(" order by leaid, fiscalyear, period, ColCode");

// Conditions under construction: their text, and the values bound to its
// "?" markers in order. Built with bind false, every value is a quoted
// literal in the text instead (KeyString's text for callers to run).
} // namespace

struct WexodBU::Conditions
{
    enum Values { Bound, Inline };

    // table: the read table, whose columns a raw condition may name (every
    // table's when empty).
    Conditions(const QString& start, const QString& table, Values values = Bound)
        : text(start), bind(values == Bound), m_table(table)
    {}

    QString text;
    QVariantList params;
    bool bind;
    // Whether a bound like pattern with a fixed prefix also gets the range
    // of texts it can match (db::LikeRange), so that the engine seeks it.
    bool likeRanges = false;

    // A compared value: bound, except a fiscal year that is no whole number
    // (or a pattern of one), which stays a literal so that the engine judges
    // it as before.
    void append(const Criterion& criterion, const char* form, const QString& value, bool pattern)
    {
        text += QLatin1String(form);
        bool whole = false;
        const int year = criterion.integer && !pattern ? value.trimmed().toInt(&whole) : 0;
        if (!bind || (criterion.integer && !whole)) {
            text += db::QuoteLiteral(value);
        } else {
            text += u'?';
            params.append(criterion.integer ? QVariant(year) : QVariant(value));
            if (pattern && likeRanges && criterion.column)
                appendRange(criterion.column, value);
        }
        text += QLatin1String(criterion.closing);
    }

    void appendRange(const char* column, const QString& pattern)
    {
        const auto range = db::LikeRange::of(pattern);
        if (!range)
            return;
        text += QStringLiteral(" and %1 >= ? and %1 < ?").arg(QLatin1String(column));
        params << range->lower << range->upper;
    }

    // The comparison forms only: used for the defaults, which are never raw
    // and never patterns.
    void equal(const Criterion& criterion, const QString& value)
    {
        append(criterion, criterion.equal, value, false);
    }

    void comparison(const Criterion& criterion, const CriteriaValue& value)
    {
        append(criterion, value.isPattern() ? criterion.like : criterion.equal, value.text(),
               value.isPattern());
    }

    // The condition of one value; a raw value must pass the grammar over
    // the read table's columns.
    void condition(const Criterion& criterion, const CriteriaValue& value)
    {
        if (criterion.marker && value.namesColumn(QLatin1StringView(criterion.marker))) {
            const QStringList columns = RawCriteria::ColumnsOf(m_table);
            QString raw = value.text();
            if (bind) {
                RawCriteria::Bound bound = RawCriteria::Bind(raw, columns);
                raw = bound.text;
                params += bound.values;
            } else {
                RawCriteria::Require(raw, columns);
            }
            text += QLatin1String(criterion.rawOpen) + raw + QLatin1String(criterion.rawClose);
        } else {
            comparison(criterion, value);
        }
    }

    // The LEA or period condition: an empty value stands for the current
    // one, compared for equality.
    void conditionOrCurrent(const Criterion& criterion, const CriteriaValue& value,
                            const QString& current)
    {
        if (value.isEmpty())
            equal(criterion, current);
        else
            condition(criterion, value);
    }

private:
    QString m_table;
};

namespace {

// The check and its three parameters, which key a check's explanation and
// its line of the check log.
void checkConditions(WexodBU::Conditions& conditions, const CriteriaValue& TRCID,
                     const CriteriaValue& Parm1, const CriteriaValue& Parm2,
                     const CriteriaValue& Parm3)
{
    conditions.condition(plain("and TRCID = ", "and TRCID like "), TRCID);
    conditions.condition(plain("and Parm1 = ", "and Parm1 like "), Parm1);
    conditions.condition(plain("and Parm2 = ", "and Parm2 like "), Parm2);
    conditions.condition(plain("and Parm3 = ", "and Parm3 like "), Parm3);
}

bool isBlank(const QString& value)
{
    for (const QChar c : value) {
        if (c != u' ')
            return false;
    }
    return true;
}

QString zeroWhenBlank(const QString& value)
{
    return isBlank(value) ? QStringLiteral("0") : value;
}

// The value column of an element row, named without regard to case as every
// column is.
bool isValueColumn(const ColumnRef& column)
{
    return column.isName() &&
           column.name().compare(QLatin1String("ValueDATA"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool WexodBU::SeeksLikeRanges() const
{
    // Engines whose LIKE and text order are known to agree with the range.
    const auto engine = m_DBConnection ? m_DBConnection->engine() : db::Connection::Engine::None;
    return engine == db::Connection::Engine::SQLite || engine == db::Connection::Engine::PostgreSQL;
}

QString WexodBU::KeyString(const QString& SQLstring, const CriteriaValue& FY,
                           const CriteriaValue& ColCode, const CriteriaValue& LEA,
                           const CriteriaValue& Period)
{
    Conditions conditions(SQLstring, QString(), Conditions::Inline);
    KeyConditions(conditions, FY, ColCode, LEA, Period);
    return conditions.text;
}

void WexodBU::KeyConditions(Conditions& conditions, const CriteriaValue& FY,
                            const CriteriaValue& ColCode, const CriteriaValue& LEA,
                            const CriteriaValue& Period)
{
    conditions.conditionOrCurrent(kLea, LEA, ContextLEA());
    conditions.condition(kFiscalYear, FY);
    conditions.conditionOrCurrent(kPeriod, Period, ContextPeriod());
    conditions.condition(kColCode, ColCode);
}

QString WexodBU::PutInitKeyString(const QString& LEA, const QString& Period, const QString& Table,
                                  const QStringList& Columns)
{
    Conditions conditions(QStringLiteral("select ") + Columns.join(QStringLiteral(", ")) +
                              QStringLiteral(" from ") + Table + QStringLiteral(" where "),
                          Table, Conditions::Inline);
    const auto keyCondition = [&](const Criterion& criterion, const QString& value,
                                  const QString& current) {
        if (value.isEmpty())
            conditions.equal(criterion, current);
        else
            conditions.comparison(criterion, value);
    };
    keyCondition(kLea, LEA, ContextLEA());
    keyCondition(kPeriod, Period, ContextPeriod());
    return conditions.text;
}

QString WexodBU::GetUserGL(const CriteriaValue& FY, const CriteriaValue& ColCode,
                           const CriteriaValue& LEA, const CriteriaValue& Period,
                           const CriteriaValue& Account, const CriteriaValue& FU,
                           const CriteriaValue& RS, const CriteriaValue& PY,
                           const CriteriaValue& GO, const CriteriaValue& FN,
                           const CriteriaValue& OB, const ColumnRef& Column)
{
    return GetGL(FY, ColCode, LEA, Period, Account, FU, RS, PY, GO, FN, OB, Column, false,
                 ContextOwner() + QStringLiteral("UserGL"));
}

QString WexodBU::GetUserGLSummary(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                  const CriteriaValue& LEA, const CriteriaValue& Period,
                                  const CriteriaValue& Account, const CriteriaValue& FU,
                                  const CriteriaValue& RS, const CriteriaValue& PY,
                                  const CriteriaValue& GO, const CriteriaValue& FN,
                                  const CriteriaValue& OB)
{
    return GetGL(FY, ColCode, LEA, Period, Account, FU, RS, PY, GO, FN, OB, "ValueDATA", true,
                 ContextOwner() + QStringLiteral("UserGL"));
}

QString WexodBU::GetStateGL(const CriteriaValue& FY, const CriteriaValue& ColCode,
                            const CriteriaValue& LEA, const CriteriaValue& Period,
                            const CriteriaValue& Account, const CriteriaValue& FU,
                            const CriteriaValue& RS, const CriteriaValue& PY,
                            const CriteriaValue& GO, const CriteriaValue& FN,
                            const CriteriaValue& OB, const ColumnRef& Column)
{
    return GetGL(FY, ColCode, LEA, Period, Account, FU, RS, PY, GO, FN, OB, Column, false,
                 ContextOwner() + QStringLiteral("StateGL"));
}

QString WexodBU::GetStateGLSummary(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                   const CriteriaValue& LEA, const CriteriaValue& Period,
                                   const CriteriaValue& Account, const CriteriaValue& FU,
                                   const CriteriaValue& RS, const CriteriaValue& PY,
                                   const CriteriaValue& GO, const CriteriaValue& FN,
                                   const CriteriaValue& OB)
{
    return GetGL(FY, ColCode, LEA, Period, Account, FU, RS, PY, GO, FN, OB, "ValueDATA", true,
                 ContextOwner() + QStringLiteral("StateGL"));
}

QString WexodBU::GetGL(const CriteriaValue& FY, const CriteriaValue& ColCode,
                       const CriteriaValue& LEA, const CriteriaValue& Period,
                       const CriteriaValue& Account, const CriteriaValue& FU,
                       const CriteriaValue& RS, const CriteriaValue& PY, const CriteriaValue& GO,
                       const CriteriaValue& FN, const CriteriaValue& OB, const ColumnRef& Column,
                       bool Summary, const QString& Table)
{
    Conditions conditions(QStringLiteral(" from ") + Table + QStringLiteral(" where "), Table);
    conditions.likeRanges = SeeksLikeRanges();
    KeyConditions(conditions, FY, ColCode, LEA, Period);
    const CriteriaValue segments[] = {Account, FU, RS, PY, GO, FN, OB};
    for (std::size_t i = 0; i < std::size(segments); ++i) {
        if (!segments[i].isEmpty())
            conditions.condition(kAccountCriteria[i], segments[i]);
    }
    const bool count = Column.isName() && Column.name() == QLatin1String("COUNT");
    const ColumnRef column = count ? ColumnRef("TOTALCOUNT") : Column;
    const QString value =
        Summary ? GetBoundValue(QStringLiteral("select sum(valueDATA) as valueDATA, count(*) as "
                                               "TOTALCOUNT ") +
                                    conditions.text,
                                conditions.params, column)
                : GetBoundValue(QStringLiteral("select * ") + conditions.text + kLedgerOrder,
                                conditions.params, column);
    return Summary && value.isEmpty() ? QStringLiteral("0") : value;
}

QString WexodBU::GetStateElement(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                 const CriteriaValue& Element, const CriteriaValue& LEA,
                                 const CriteriaValue& Period, const ColumnRef& Column)
{
    return GetElement(FY, ColCode, Element, LEA, Period, Column,
                      ContextOwner() + QStringLiteral("StateElement"));
}

QString WexodBU::GetStateElementNumeric(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                        const CriteriaValue& Element, const CriteriaValue& LEA,
                                        const CriteriaValue& Period, const ColumnRef& Column)
{
    return zeroWhenBlank(GetStateElement(FY, ColCode, Element, LEA, Period, Column));
}

QString WexodBU::GetUserElement(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                const CriteriaValue& Element, const CriteriaValue& LEA,
                                const CriteriaValue& Period, const ColumnRef& Column)
{
    const QString value = GetElement(FY, ColCode, Element, LEA, Period, Column,
                                     ContextOwner() + QStringLiteral("UserElement"));
    return isValueColumn(Column) ? QuoteUnEscape(value) : value;
}

QString WexodBU::GetUserElementNumeric(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                       const CriteriaValue& Element, const CriteriaValue& LEA,
                                       const CriteriaValue& Period, const ColumnRef& Column)
{
    return zeroWhenBlank(GetElement(FY, ColCode, Element, LEA, Period, Column,
                                    ContextOwner() + QStringLiteral("UserElement")));
}

QString WexodBU::GetElement(const CriteriaValue& FY, const CriteriaValue& ColCode,
                            const CriteriaValue& Element, const CriteriaValue& LEA,
                            const CriteriaValue& Period, const ColumnRef& Column,
                            const QString& Table)
{
    Conditions conditions(QStringLiteral(" from ") + Table + QStringLiteral(" where "), Table);
    conditions.likeRanges = SeeksLikeRanges();
    KeyConditions(conditions, FY, ColCode, LEA, Period);
    conditions.condition(kElement, Element);
    return GetBoundValue(QStringLiteral("select * ") + conditions.text + kElementOrder,
                         conditions.params, Column);
}

QString WexodBU::GetExplanation(const CriteriaValue& FY, const CriteriaValue& ColCode,
                                const CriteriaValue& TRCID, const CriteriaValue& Parm1,
                                const CriteriaValue& Parm2, const CriteriaValue& Parm3,
                                const CriteriaValue& LEA, const CriteriaValue& Period,
                                const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("Explanation"));
    KeyConditions(conditions, FY, ColCode, LEA, Period);
    checkConditions(conditions, TRCID, Parm1, Parm2, Parm3);
    return GetBoundValue(conditions.text + kCheckResultOrder, conditions.params, Column);
}

QString WexodBU::GetTRCLog(const CriteriaValue& FY, const CriteriaValue& ColCode,
                           const CriteriaValue& TRCID, const CriteriaValue& Parm1,
                           const CriteriaValue& Parm2, const CriteriaValue& Parm3,
                           const CriteriaValue& LEA, const CriteriaValue& Period,
                           const CriteriaValue& OriginalSeverity,
                           const CriteriaValue& CurrentSeverity, const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("TRCLog"));
    KeyConditions(conditions, FY, ColCode, LEA, Period);
    checkConditions(conditions, TRCID, Parm1, Parm2, Parm3);
    conditions.condition(plain("and OriginalSeverity = ", "and OriginalSeverity like "),
                         OriginalSeverity);
    conditions.condition(plain("and CurrentSeverity = ", "and CurrentSeverity like "),
                         CurrentSeverity);
    return GetBoundValue(conditions.text + kCheckResultOrder, conditions.params, Column);
}

QString WexodBU::GetValidation(const CriteriaValue& LEAType, const CriteriaValue& ValidationType,
                               const CriteriaValue& Element1, const CriteriaValue& Element2,
                               const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("Validation"));
    conditions.condition(plain("LEAType = ", "LEAType like "), LEAType);
    conditions.condition(plain("and ValidationType = ", "and ValidationType like "),
                         ValidationType);
    conditions.condition(plain("and Element1 = ", "and Element1 like "), Element1);
    conditions.condition(plain("and Element2 = ", "and Element2 like "), Element2);
    return GetBoundValue(
        conditions.text + QStringLiteral(" order by leatype, validationtype, element1, element2"),
        conditions.params, Column);
}

QString WexodBU::GetTRC(const CriteriaValue& TRCID, const CriteriaValue& LEAType,
                        const CriteriaValue& Period, const CriteriaValue& Phase,
                        const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("TRC"));
    conditions.condition(plain("TRCID = ", "TRCID like "), TRCID);
    conditions.condition(plain("and LEAType = ", "and LEAType like "), LEAType);
    conditions.condition(plain("and ltrim(rtrim(Period)) = ", "and ltrim(rtrim(Period)) like "),
                         Period);
    if (!Phase.isEmpty())
        conditions.condition(plain("and Phase = ", "and Phase like "), Phase);
    return GetBoundValue(conditions.text +
                             QStringLiteral(" order by TRCID, LEATYPE, PERIOD, COLCODE"),
                         conditions.params, Column);
}

QString WexodBU::GetImportLog(const CriteriaValue& FY, const CriteriaValue& ColCode,
                              const CriteriaValue& LEA, const CriteriaValue& Period,
                              const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("ImportLog"));
    KeyConditions(conditions, FY, ColCode, LEA, Period);
    return GetBoundValue(conditions.text + kDataSetOrder, conditions.params, Column);
}

QString WexodBU::GetLEA(const CriteriaValue& LEAID, const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("LEA"));
    conditions.condition(plain("LEAID = ", "LEAID like "), LEAID);
    return GetBoundValue(conditions.text + QStringLiteral(" order by LEAID"), conditions.params,
                         Column);
}

QString WexodBU::GetForm(const CriteriaValue& Form, const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("Form"));
    conditions.condition(plain("Form = ", "Form like "), Form);
    if (ContextFiscalYearExists())
        conditions.equal(kFormYear, Vars().gBudgetFY());
    return GetBoundValue(conditions.text + QStringLiteral(" order by Form"), conditions.params,
                         Column);
}

QString WexodBU::GetCounty(const CriteriaValue& CountyID, const ColumnRef& Column)
{
    Conditions conditions = readerConditions(QStringLiteral("County"));
    conditions.condition(plain("CCode = ", "CCode like "), CountyID);
    return GetBoundValue(conditions.text + QStringLiteral(" order by CCode"), conditions.params,
                         Column);
}

WexodBU::Conditions WexodBU::readerConditions(const QString& Table)
{
    return Conditions(QStringLiteral("select * from ") + ContextOwner() + Table +
                          QStringLiteral(" where "),
                      Table);
}

} // namespace wexo
