#pragma once

#include "import/submission/SubmissionFormat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace wexo {
class WexodBU;
namespace shell {
class AppState;
}
} // namespace wexo

namespace wexo::exporting {

// A (fiscal year, column code) pair the current period lets leave the system.
struct ExportPair
{
    QString fiscalYear;
    QString colCode;

    friend bool operator==(const ExportPair&, const ExportPair&) = default;
};

// Which data sets an export may write, without any widget: the LEAs that
// have data in the current period (the one list the user selects in), for
// each of the four exported tables every data set it holds with a flag that
// says whether it will be exported, the lines that announce the export to
// the user, and the pairs of the period that the export's queries ask for.
// Built once from the period, years, LEA and owner prefix of the moment; the
// export window shows it.
class ExportSelection
{
public:
    // One row of the LEA list: identifier and name, both trimmed.
    struct LEARow
    {
        QString leaid;
        QString name;
        bool selected = false;
        // The list's text: identifier, a tab and the name.
        QString text() const { return leaid + QLatin1Char('\t') + name; }
    };

    // One data set of a table, with the flag SetupLists sets.
    struct DataSetRow
    {
        QString leaid;
        QString fiscalYear;
        QString period;
        QString colCode;
        bool selected = false;
    };

    ExportSelection(const shell::AppState& app, WexodBU& db);

    // The pairs of a period, in their fixed order: the budget periods the
    // budget year with BB and the actuals year with BE (and BA in BD2), the
    // unaudited actuals the actuals year with BA and the budget year with BB,
    // the interims each of IA, IB, IO and IP with the eleven years from the
    // interim year on; none for any other period.
    static QList<ExportPair> ExportPairs(const QString& period, const QString& budgetFY,
                                         const QString& actualsFY, const QString& interimFY);
    // Whether a data set may be exported in the current period (exact
    // comparisons; an interim data set of any year passes).
    bool ValidPFC(const QString& Period, const QString& FiscalYear, const QString& ColCode) const;

    // Reads the LEA list (the current LEA selected) and the four data-set
    // lists, then runs SetupLists. A query that cannot be read throws
    // RuntimeError after the database's own error boxes; the lists keep what
    // was read.
    void Build();
    // The selection is settled (the list lost the focus): SelectedLEAs is
    // taken from the rows' flags and the data sets are chosen again.
    void SelectionSettled();
    // Recomputes listAll and the data-set flags from SelectedLEAs.
    void SetupLists();

    QList<LEARow>& ListLEA() { return m_leas; }
    const QList<LEARow>& ListLEA() const { return m_leas; }
    // ",id1,id2," of the selected LEAs as last settled; "," for none.
    QString SelectedLEAs() const { return m_selectedLEAs; }
    // The selected rows' texts, in list order.
    QStringList selectedEntries() const;
    bool anySelected() const;
    const QList<DataSetRow>& dataSets(submission::DataKind kind) const
    {
        return m_dataSets[std::size_t(kind)];
    }
    // One line per data set to be exported, eight tab-separated fields:
    // LEA, name, "2002/03", period text, column text, year, period, column.
    const QStringList& listAll() const { return m_listAll; }
    const QList<ExportPair>& pairs() const { return m_pairs; }

    // True while the load fills and selects the lists.
    bool Loading = false;
    QString LoadedPeriod;

private:
    void readLEAs();
    void readDataSets(submission::DataKind kind);
    QString nameOf(const QString& leaid);

    const shell::AppState& m_app;
    WexodBU& m_db;
    QList<ExportPair> m_pairs;
    QList<LEARow> m_leas;
    QString m_selectedLEAs = QStringLiteral(",");
    std::array<QList<DataSetRow>, 4> m_dataSets;
    QStringList m_listAll;
};

// The table of a data kind (USERGL, USERELEMENT, EXPLANATION, TRCLOG).
QString tableOf(submission::DataKind kind);

} // namespace wexo::exporting
