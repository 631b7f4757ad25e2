/*
 * Builds the export's choices from the database. Build reads the LEAs with data in the current
 * period and marks the current LEA selected. It then reads each of the four tables' distinct data
 * sets across all periods and calls SetupLists. SetupLists keeps the data sets of selected LEAs
 * that are in the current period and valid for their fiscal year and column code, writing each as
 * a tab-separated line in listAll. After the user changes LEA selections, SelectionSettled
 * rebuilds the comma-bracketed set of selected ids and the lines.
 */
#include "ExportSelection.h"

#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

namespace wexo::exporting {

using submission::DataKind;

namespace {

// The four kinds, in the order their tables are read and their lines listed.
constexpr std::array<DataKind, 4> Kinds = {DataKind::Ledger, DataKind::Element,
                                           DataKind::Explanation, DataKind::CheckLog};

QString trimmed(const db::Recordset& rows, int field)
{
    return rows.Value(field).toString().trimmed();
}

std::shared_ptr<db::Recordset> openRows(WexodBU& db, const QString& sql, const QVariantList& params,
                                        const QString& title)
{
    // A null or closed recordset is raised as error 3704 under the caller's title.
    auto rows = db.GetBoundRecordset(sql, params);
    if (!rows || !rows->IsOpen())
        throw RuntimeError(
            3704, QStringLiteral("Operation is not allowed when the object is closed."), title);
    return rows;
}

} // namespace

QString tableOf(DataKind kind)
{
    switch (kind) {
    case DataKind::Ledger:
        return QStringLiteral("USERGL");
    case DataKind::Element:
        return QStringLiteral("USERELEMENT");
    case DataKind::Explanation:
        return QStringLiteral("EXPLANATION");
    case DataKind::CheckLog:
        return QStringLiteral("TRCLOG");
    }
    // A kind outside the switch gives an empty table name.
    return QString();
}

ExportSelection::ExportSelection(const shell::AppState& app, WexodBU& db) : m_app(app), m_db(db) {}

QList<ExportPair> ExportSelection::ExportPairs(const QString& period, const QString& budgetFY,
                                               const QString& actualsFY, const QString& interimFY)
{
    const QString BB = QStringLiteral("BB"), BE = QStringLiteral("BE"), BA = QStringLiteral("BA");
    if (period == u"BS1" || period == u"BD1")
        return {{budgetFY, BB}, {actualsFY, BE}};
    if (period == u"BD2")
        return {{budgetFY, BB}, {actualsFY, BE}, {actualsFY, BA}};
    if (period == u"A")
        return {{actualsFY, BA}, {budgetFY, BB}};
    QList<ExportPair> pairs;
    // Example: period I2 with interimFY "2020" gives years 2020 to 2030 for each of IA, IB, IO and
    // IP, 44 pairs; an interimFY that is not a number gives toInt 0, so years 0 to 10. An unknown
    // period gives no pairs.
    if (period == u"I1" || period == u"I2" || period == u"I3") {
        const int first = interimFY.trimmed().toInt();
        for (const char* code : {"IA", "IB", "IO", "IP"}) {
            for (int year = first; year <= first + 10; ++year)
                pairs.append({QString::number(year), QString::fromLatin1(code)});
        }
    }
    return pairs;
}

bool ExportSelection::ValidPFC(const QString& Period, const QString& FiscalYear,
                               const QString& ColCode) const
{
    const QString& budget = m_app.BudgetFY;
    const QString& actuals = m_app.ActualsFY;
    // Budget and actuals periods tie each column code to one fiscal year from the app state;
    // interim periods accept their four codes in any year; other periods accept nothing.
    if (Period == u"A")
        return (ColCode == u"BA" && FiscalYear == actuals) ||
               (ColCode == u"BB" && FiscalYear == budget);
    if (Period == u"BS1" || Period == u"BD1")
        return (ColCode == u"BB" && FiscalYear == budget) ||
               (ColCode == u"BE" && FiscalYear == actuals);
    if (Period == u"BD2")
        return (ColCode == u"BB" && FiscalYear == budget) ||
               ((ColCode == u"BE" || ColCode == u"BA") && FiscalYear == actuals);
    if (Period == u"I1" || Period == u"I2" || Period == u"I3")
        return ColCode == u"IB" || ColCode == u"IA" || ColCode == u"IO" || ColCode == u"IP";
    return false;
}

void ExportSelection::Build()
{
    m_pairs = ExportPairs(m_app.CurrentPeriod, m_app.BudgetFY, m_app.ActualsFY, m_app.InterimFY);
    m_leas.clear();
    // The string starts and ends with a comma, so membership can be tested as ",id,"; readLEAs
    // adds the current LEA.
    m_selectedLEAs = QStringLiteral(",");
    readLEAs();
    for (const DataKind kind : Kinds)
        readDataSets(kind);
    SetupLists();
}

void ExportSelection::readLEAs()
{
    QStringList selects;
    QVariantList params;
    for (const DataKind kind : Kinds) {
        // Each table gets one select, and the selects are joined with union, so an LEA with data
        // in several tables appears once. Each select takes the current period as its own
        // parameter, hence one parameter per table; order by 2 sorts by LEA name.
        selects << QStringLiteral("Select a.LEAID, b.Name from %1%2 a, %1LEA b "
                                  "where a.LEAID = b.LEAID and a.Period = ? "
                                  "group by a.LEAID, b.Name")
                       .arg(m_app.DBOwner, tableOf(kind));
        params << m_app.CurrentPeriod;
    }
    const auto rows =
        openRows(m_db, selects.join(QStringLiteral(" union ")) + QStringLiteral(" order by 2"),
                 params, QStringLiteral("Export:Form_Load_all"));
    for (; !rows->Eof(); rows->MoveNext()) {
        LEARow row{trimmed(*rows, 0), trimmed(*rows, 1)};
        // Only the current LEA starts selected.
        if (row.leaid == m_app.CurrentLEA) {
            row.selected = true;
            m_selectedLEAs += row.leaid + QLatin1Char(',');
        }
        m_leas.append(row);
    }
}

void ExportSelection::readDataSets(DataKind kind)
{
    static const QStringList Titles = {QStringLiteral("Export:Form_Load_SQL_GL"),
                                       QStringLiteral("Export:Form_Load_SQL_Element"),
                                       QStringLiteral("Export:Form_Load_SQL_Explanation"),
                                       QStringLiteral("Export:Form_Load_SQL_TRCLog")};
    QList<DataSetRow>& list = m_dataSets[std::size_t(kind)];
    list.clear();
    // Unlike readLEAs, data sets are read for every period; SetupLists keeps only the current
    // period's.
    const auto rows = openRows(m_db,
                               QStringLiteral("Select LEAID, FiscalYear, Period, ColCode from %1%2 "
                                              "group by LEAID, FiscalYear, Period, ColCode "
                                              "order by LEAID, FiscalYear, Period, ColCode")
                                   .arg(m_app.DBOwner, tableOf(kind)),
                               {}, Titles[int(kind)]);
    for (; !rows->Eof(); rows->MoveNext())
        list.append({trimmed(*rows, 0), trimmed(*rows, 1), trimmed(*rows, 2), trimmed(*rows, 3)});
}

void ExportSelection::SelectionSettled()
{
    // Rebuilt from the rows' selected flags after the view changes them.
    m_selectedLEAs = QStringLiteral(",");
    for (const LEARow& row : std::as_const(m_leas)) {
        if (row.selected)
            m_selectedLEAs += row.leaid + QLatin1Char(',');
    }
    SetupLists();
}

QString ExportSelection::nameOf(const QString& leaid)
{
    for (const LEARow& row : std::as_const(m_leas)) {
        if (row.leaid == leaid)
            return row.name;
    }
    // An id not among the read LEAs falls back to a database lookup of its name.
    return m_db.GetLEA(Equal(leaid), QStringLiteral("Name")).trimmed();
}

void ExportSelection::SetupLists()
{
    m_listAll.clear();
    for (const DataKind kind : Kinds) {
        for (DataSetRow& row : m_dataSets[std::size_t(kind)]) {
            // The comma-bracketed test keeps id L1 from matching inside L10: ",L1," is sought, not
            // "L1".
            row.selected =
                m_selectedLEAs.contains(QLatin1Char(',') + row.leaid + QLatin1Char(',')) &&
                row.period == m_app.CurrentPeriod &&
                ValidPFC(row.period, row.fiscalYear, row.colCode);
            if (!row.selected)
                continue;
            // Fields 0 to 4 are what confirmationText reads; the raw fiscal year, period and
            // column code follow.
            m_listAll << QStringList{row.leaid,
                                     nameOf(row.leaid),
                                     submission::fiscalYearLabel(row.fiscalYear),
                                     WexoUtilities::PeriodDesc(row.period),
                                     WexoUtilities::ColCodeDesc(row.colCode),
                                     row.fiscalYear,
                                     row.period,
                                     row.colCode}
                             .join(QLatin1Char('\t'));
        }
    }
}

QStringList ExportSelection::selectedEntries() const
{
    QStringList entries;
    // Entries follow m_leas, which is in name order from the query.
    for (const LEARow& row : m_leas) {
        if (row.selected)
            entries << row.text();
    }
    return entries;
}

bool ExportSelection::anySelected() const
{
    return std::any_of(m_leas.begin(), m_leas.end(),
                       [](const LEARow& row) { return row.selected; });
}

} // namespace wexo::exporting
