/*
 * Builds the SQL text and queries of the program's database object from the shared AppState
 * instead of WexoVars. KeyStringB appends four conditions in a fixed order: LEA, fiscal year,
 * period and column code. Each one is either a comparison made by comparison() or a raw condition
 * checked by RawCriteria::Require. An empty LEA or period falls back to the current one. GetForm
 * binds its values as parameters instead of quoting them, and the destructor closes the shared
 * connection.
 */
#include "Wexodb.h"

#include "AppState.h"
#include "platform/db/SqlText.h"
#include "util/RawCriteria.h"

namespace wexo::shell {

namespace {

// One key column of KeyStringB: the text around the aliased column name, and
// the opening of the raw form of a value that names the column itself.
struct AliasedColumn
{
    // Column name that value.namesColumn tests for, to tell a raw condition from a plain value.
    const char* marker;
    const char* before;
    const char* column;
    const char* after;
    // Text put before a raw value in place of before/column/after; the raw text gets no alias.
    const char* rawOpen;
};

// The LEA condition stands first after " where ", so it has no "and".
constexpr AliasedColumn kLea{"LEAID", "", "leaid", "", "("};
constexpr AliasedColumn kFiscalYear{"FISCALYEAR", "and ", "fiscalyear", "", " and ("};
// Period and column code are trimmed on the database side before they are compared, so stored
// values with spaces around them still match; the fiscal year is compared as stored.
constexpr AliasedColumn kPeriod{"PERIOD", "and ltrim(rtrim(", "period", "))", " and ("};
constexpr AliasedColumn kColCode{"COLCODE", "and ltrim(rtrim(", "ColCode", "))", " and ("};

// Example: kPeriod, alias "U1.", value "I3", pattern false gives "and ltrim(rtrim(U1.period)) = "
// followed by the quoted literal and a space. The trailing space lets the next condition follow
// directly.
QString comparison(const AliasedColumn& key, const QString& alias, const QString& value,
                   bool pattern)
{
    return QLatin1String(key.before) + alias + QLatin1String(key.column) +
           QLatin1String(key.after) + (pattern ? QStringLiteral(" like ") : QStringLiteral(" = ")) +
           db::QuoteLiteral(value) + QLatin1Char(' ');
}

QString aliasedCondition(const AliasedColumn& key, const QString& alias, const CriteriaValue& value)
{
    // A value naming its own column goes through Require before it is used. For kFiscalYear the
    // result is " and (" + text + ")", with no alias added.
    if (value.namesColumn(QLatin1StringView(key.marker))) {
        RawCriteria::Require(value.text(), RawCriteria::ColumnsOf(QString()));
        return QLatin1String(key.rawOpen) + value.text() + QLatin1Char(')');
    }
    return comparison(key, alias, value.text(), value.isPattern());
}

// An empty LEA or period stands for the current one, compared for equality.
QString aliasedOrCurrent(const AliasedColumn& key, const QString& alias, const CriteriaValue& value,
                         const QString& current)
{
    // Only LEA and period have this fallback. An empty value is compared for equality even when it
    // is marked as a pattern; FY and ColCode are passed to aliasedCondition as they are.
    return value.isEmpty() ? comparison(key, alias, current, false)
                           : aliasedCondition(key, alias, value);
}

} // namespace

Wexodb::Wexodb(const AppState& state) : m_state(state)
{
    Post_Init();
}

Wexodb::~Wexodb()
{
    // The connection is shared: closing it here ends it for every holder.
    const std::shared_ptr<db::Connection> connection = DBConnection();
    // The connection may be null or never opened, and only an open one is closed.
    if (connection && connection->IsOpen())
        connection->Close();
}

QString Wexodb::KeyStringB(const QString& SQLstring, const CriteriaValue& FY,
                           const CriteriaValue& ColCode, const CriteriaValue& LEA,
                           const CriteriaValue& Period, const QString& strTabAlias)
{
    // The order is fixed because only kLea has no leading "and". SQLstring must therefore end
    // where the first condition can follow, as after " where ".
    return SQLstring + aliasedOrCurrent(kLea, strTabAlias, LEA, ContextLEA()) +
           aliasedCondition(kFiscalYear, strTabAlias, FY) +
           aliasedOrCurrent(kPeriod, strTabAlias, Period, ContextPeriod()) +
           aliasedCondition(kColCode, strTabAlias, ColCode);
}

QString Wexodb::GetForm(const CriteriaValue& Form, const ColumnRef& Column)
{
    // The owner prefix is placed directly before the table name. For example, DBOwner "WEXO."
    // gives "select * from WEXO.Form where Form = ?".
    QString sql = QStringLiteral("select * from ") + ContextOwner() +
                  (Form.isPattern() ? QStringLiteral("Form where Form like ?")
                                    : QStringLiteral("Form where Form = ?"));
    QVariantList params{Form.text()};
    if (ContextFiscalYearExists()) {
        sql += QStringLiteral(" and fiscalyear = ?");
        // The year comes from CatalogueFY, not from the current years. It is bound as an integer,
        // so text that does not parse as a number becomes 0.
        params.append(AppState::CatalogueFY.toInt());
    }
    return GetBoundValue(sql + QStringLiteral(" order by Form"), params, Column);
}

QString Wexodb::ContextLEA()
{
    return m_state.CurrentLEA;
}

QString Wexodb::ContextPeriod()
{
    return m_state.CurrentPeriod;
}

QString Wexodb::ContextOwner()
{
    return m_state.DBOwner;
}

bool Wexodb::ContextFiscalYearExists()
{
    return m_state.blnFiscalYearExists;
}

void Wexodb::AfterOpen(db::Recordset& recordset)
{
    // Only a result with rows is walked. MoveFirst then leaves the cursor on the first row, as a
    // fresh open would.
    if (!recordset.Eof()) {
        recordset.MoveLast();
        recordset.MoveFirst();
    }
}

} // namespace wexo::shell
