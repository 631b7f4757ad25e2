#pragma once

#include <QString>

namespace wexo::reports {

// The queries and column choice behind the fund-balance designation rows
// that the account-row windows insert: one row per designation heading of
// the LEA and period, in the column of the heading's data set.
class DesignationRows
{
public:
    // The funds a form's fund stands for, as an SQL list: the general fund
    // "01" stands for 01, 03 and 06 together.
    static QString FundList(const QString& fund);

    // The budget and actuals years' headings of a sheet (the sheet number
    // matched exactly), ordered: actuals year unrestricted, restricted, then
    // budget unrestricted, restricted, each by element code.
    static QString BudgetQuery(const QString& owner, const QString& lea, const QString& period,
                               const QString& budgetFY, const QString& actualsFY,
                               const QString& fund, const QString& sheet);
    // The interim year's headings, by column code and element code; with a
    // sheet condition, sheet 1 of a book of several gets the unrestricted
    // and sheet 2 the restricted headings.
    static QString InterimQuery(const QString& owner, const QString& lea, const QString& period,
                                const QString& interimFY, const QString& fund, int sheetCondition);

    // The defined name of the column for a heading's column code; empty for
    // a column code of no such column. With splitRestricted, budget and
    // actuals headings go to restricted or unrestricted columns.
    static QString ColumnName(const QString& colCode, bool splitRestricted, bool restricted);

    // The read directive of a heading's amount into a column.
    static QString Directive(const QString& column, const QString& headingCode,
                             const QString& fiscalYear, const QString& colCode);

    // The resource of a heading's element code ("CEFB:fund:resource.…").
    static QString Resource(const QString& headingCode);
};

} // namespace wexo::reports
