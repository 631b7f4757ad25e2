#pragma once

#include "ReportWindow.h"

#include <array>

namespace wexo::reports {

// A report window for account-row forms: each row of the template carries a
// ledger account, one code segment per column, and the amount cells hold
// read directives that are evaluated with the segments of their own row.
// Before the engine's directive pass of every sheet, the window runs its
// account-row pass over the columns FirstCol to LastCol: it shades the cells
// a row marks as not applicable, evaluates the row's directives with the
// row's segments, and at the end hides the rows flagged "Y".
class AccountRowReport : public ReportWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE void LoadBookCustomMidSetup() override;

    // A ledger directive (without its brackets) with the row's segments
    // merged into its criteria. Segments come in the order of tokens 4 to 9:
    // object, function, goal, project year, resource, fund. The result has
    // sixteen tokens, those from the fourth on between double quotes.
    static QString MergeRowSegments(const QString& CallString,
                                    const std::array<QString, 6>& segments);

protected:
    AccountRowReport(shell::AppState& state, WexodBU& db, QWidget* parent);

    // The names a window reads for its shading; before the shared names
    // when ShadingNamesFirst.
    virtual bool ShadingNamesFirst() const = 0;
    virtual void ReadShadingNames() = 0;
    // Whether the pass visits a column, by its row-2 marker.
    virtual bool VisitsColumn(const QString& marker) const = 0;
    // The column whose "Z" shades a filled cell of a column with that marker;
    // 0 for none.
    virtual int ShadingFlagCol(const QString& marker) const = 0;

    // How a window shows the fund-balance designations of its data sets.
    struct DesignationStyle
    {
        // Budget and actuals headings in restricted or unrestricted columns.
        bool splitRestricted = false;
        // Interim headings indented by twelve blanks.
        bool indentInterim = false;
        // Headings of the current sheet (else of sheet 1), and no interim
        // split between the sheets.
        bool currentSheet = false;
    };
    virtual DesignationStyle Designations() const { return {}; }

    // Inserts one row per designation heading of the LEA and period into the
    // current sheet, its amount read into the column of its data set.
    void LoadCEFBRows();

    // A defined name's value as a whole number; 0 when the template does
    // not define it.
    int NameNumber(const QString& name);

    // Evaluates a directive for a row: ledger keywords with the row's
    // segments, others as written.
    QString GetRowParsedValue(int Row, const QString& CallString);

    // The text a cell of the current sheet shows; empty outside the sheet.
    QString Shown(int row, int col) const;

private:
    struct Pass
    {
        int firstCol = 0;
        int lastCol = 0;
        int col = 0;
        int lastRow = 0;
        QString header;
        QString marker;
    };

    bool RowStep(Pass& pass, int row);
    void Directive(int row, int col, const QString& header);
    void HideFlaggedRows(int hideRowFlagCol);

    shell::AppState& m_state;
    WexodBU& m_db;
    // Fund, resource, project year, goal, function and object columns.
    std::array<int, 6> m_segmentCols{};
};

} // namespace wexo::reports
