/*
 * Builds the SQL text and directive strings behind the designation heading rows. Heading codes in
 * the owner's UserElement table have the form "CEFB:ff:rrrr.sheet.R.….HEADING": fund at characters
 * 6 and 7, resource at 9 to 12. The budget query unions four selects, restricted and unrestricted
 * for each of budget and actuals, while the interim query is a single select with an optional
 * restricted split. ColumnName maps a heading's column code to a defined name, and Directive turns
 * a heading code into the read directive that is inserted on the form. Literal values go through
 * db::QuoteLiteral; the owner is prefixed to the table name as given.
 */
#include "DesignationRows.h"

#include "platform/db/SqlText.h"

#include <QStringList>

namespace wexo::reports {

namespace {

// One select of the budget union; head supplies the columns and the two seq markers that tell its
// branch.
QString select(const QString& head, const QString& owner, const QString& lea, const QString& period,
               const QString& colCodeCondition, const QString& resourceCondition,
               const QString& fiscalYear, const QString& fundList, const QString& sheet)
{
    // Fund of two and resource of four characters: the sheet number stands
    // in its own place, so sheet 11 is not sheet 1.
    return head + QStringLiteral(" from ") + owner + QStringLiteral("UserElement  where LEAID = ") +
           db::QuoteLiteral(lea) + QStringLiteral(" and ltrim(rtrim(Period)) = ") +
           db::QuoteLiteral(period) + u' ' + colCodeCondition + resourceCondition +
           QStringLiteral(" and FiscalYear = ") + db::QuoteLiteral(fiscalYear) +
           QStringLiteral(" and elementCODES like ") +
           db::QuoteLiteral(QStringLiteral("CEFB:__:____.") + sheet +
                            QStringLiteral(".R.%.HEADING")) +
           QStringLiteral("  and substring(elementCODES,6,2) in (") + fundList +
           QStringLiteral(") ");
}

// The resource is compared as four characters of text, which matches numeric order for four-digit
// resources.
const QString kRestricted = QStringLiteral(" and substring(elementCODES,9,4) > '1999' ");
const QString kUnrestricted = QStringLiteral(" and substring(elementCODES,9,4) < '2000' ");

} // namespace

QString DesignationRows::FundList(const QString& fund)
{
    // Any other fund becomes a single quoted literal.
    if (fund == u"01")
        return QStringLiteral("'01','03','06'");
    return db::QuoteLiteral(fund);
}

QString DesignationRows::BudgetQuery(const QString& owner, const QString& lea,
                                     const QString& period, const QString& budgetFY,
                                     const QString& actualsFY, const QString& fund,
                                     const QString& sheet)
{
    const QString funds = FundList(fund);
    // Budget rows carry column code BB and the budget year; every other code is read against the
    // actuals year.
    const QString budget = QStringLiteral(" and ltrim(rtrim(colcode))='BB' ");
    const QString actuals = QStringLiteral(" and ltrim(rtrim(colcode))<>'BB' ");
    // The seq values differ in each select, so UNION's duplicate removal cannot merge rows from
    // two branches.
    const QStringList selects = {
        select(QStringLiteral("select *, '2' as seq1, '1' as seq2 "), owner, lea, period, budget,
               kRestricted, budgetFY, funds, sheet),
        select(QStringLiteral("select *, '2' as seq1, '0' as seq2 "), owner, lea, period, budget,
               kUnrestricted, budgetFY, funds, sheet),
        select(QStringLiteral("select *, '0' as seq1, '1' as seq2 "), owner, lea, period, actuals,
               kRestricted, actualsFY, funds, sheet),
        select(QStringLiteral("select *, '0' as seq1, '0' as seq2 "), owner, lea, period, actuals,
               kUnrestricted, actualsFY, funds, sheet),
    };
    // The order refers to result columns 7, 8 and 5 by position, so it depends on the column
    // layout of UserElement.
    return selects.join(QStringLiteral("  UNION ")) + QStringLiteral("  order by 7, 8, 5 ");
}

QString DesignationRows::InterimQuery(const QString& owner, const QString& lea,
                                      const QString& period, const QString& interimFY,
                                      const QString& fund, int sheetCondition)
{
    QString sql = QStringLiteral("select * from ") + owner +
                  QStringLiteral("UserElement where LEAID = ") + db::QuoteLiteral(lea) +
                  QStringLiteral(" and ltrim(rtrim(Period)) = ") + db::QuoteLiteral(period) +
                  QStringLiteral("  and FiscalYear = ") + db::QuoteLiteral(interimFY) + u' ';
    // For the general fund, three patterns are joined by or. Unlike the budget query, no pattern
    // here matches a sheet number.
    if (fund == u"01")
        sql += QStringLiteral(" and (   (elementCODES like 'CEFB:01:%.R.%.HEADING')  or "
                              "(elementCODES like 'CEFB:03:%.R.%.HEADING')  or (elementCODES "
                              "like 'CEFB:06:%.R.%.HEADING')  ) ");
    else
        sql += QStringLiteral(" and elementCODES like ") +
               db::QuoteLiteral(QStringLiteral("CEFB:") + fund + QStringLiteral(":%.R.%.HEADING")) +
               u' ';
    // 1 adds the unrestricted and 2 the restricted condition; any other value adds none.
    if (sheetCondition == 1)
        sql += kUnrestricted;
    else if (sheetCondition == 2)
        sql += kRestricted;
    return sql + QStringLiteral(" order by colcode, elementCODES ");
}

QString DesignationRows::ColumnName(const QString& colCode, bool splitRestricted, bool restricted)
{
    const QString col = colCode.trimmed();
    // The code is trimmed first, so padded column codes still match.
    if (col == u"BB")
        return !splitRestricted ? QStringLiteral("BudgetColNum")
               : restricted     ? QStringLiteral("BudgetRestColNum")
                                : QStringLiteral("BudgetUnRestColNum");
    if (col == u"BE" || col == u"BA")
        return !splitRestricted ? QStringLiteral("ActualsColNum")
               : restricted     ? QStringLiteral("ActualsRestColNum")
                                : QStringLiteral("ActualsUnRestColNum");
    // Interim codes build their name directly: "IA" gives "IAColNum".
    if (col == u"IA" || col == u"IB" || col == u"IO" || col == u"IP")
        return col + QStringLiteral("ColNum");
    // Any other code gives an empty name, which the caller treats as no column.
    return {};
}

QString DesignationRows::Directive(const QString& column, const QString& headingCode,
                                   const QString& fiscalYear, const QString& colCode)
{
    // Keeps the first four dot-separated parts. With column "9", code
    // "CEFB:01:0000.1.R.12.HEADING" and column code "BB", the result is
    // "[R,9,USEL,CEFB:01:0000.1.R.12,FY,BB]", where FY is the fiscal year passed in.
    const QString amountCode = headingCode.section(u'.', 0, 3);
    return QStringLiteral("[R,") + column + QStringLiteral(",USEL,") + amountCode + u',' +
           fiscalYear + u',' + colCode.trimmed() + u']';
}

QString DesignationRows::Resource(const QString& headingCode)
{
    // The first dot part "CEFB:01:2100" is split at its colons, and the third piece, "2100", is
    // the resource.
    return headingCode.section(u'.', 0, 0).section(u':', 2, 2);
}

} // namespace wexo::reports
