// Indirect-cost-rate worksheet checks.
#include "IndirectCostRateChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The data-processing costs (function 7700) of the general fund: salaries
// to services, the indirect-cost transfers and equipment.
const QString DataProcessing =
    QStringLiteral("FUNCTIONCODE = '7700'  AND "
                   "((OBJECTCODE BETWEEN '1100' AND '5900') or (OBJECTCODE BETWEEN '7310' AND "
                   "'7350') or (OBJECTCODE = '6400') OR (OBJECTCODE = '6500'))");

// Part II, Item C of the worksheet: the data-processing costs redistributed.
Currency Redistributed(ReviewEngine& engine)
{
    // The item is the sum of two user amounts, so 100 and -100 sum to zero and read as no data to
    // redistribute.
    return UserAmount(engine, QStringLiteral("ICR.SUPPORT.TOTAL")) +
           UserAmount(engine, QStringLiteral("ICR.SUPPORT.FACILITIES"));
}

// A ratio outside (0, limit] is an exception; a negative one passes.
bool RatioAllowed(Currency ratio, Currency limit)
{
    // With limit 0.25: zero fails, -0.05 passes, 0.25 passes and 0.26 fails.
    return ratio != Currency() && ratio <= limit;
}

} // namespace

// An optional-severity check that lists each matching ledger row as its own exception: the account
// formatted through AccountMask, then its amount at the 5000 stop.
void REDISTRIBUTEDPS(ReviewEngine& engine)
{
    BeginCheck(
        engine,
        {QStringLiteral("DP-REDISTRIBUTE"),
         QStringLiteral("If no data exists in Part II, Item C of form ICR, and Data Processing "
                        "Services amounts exist in Undistributed Goal 0000, data may be provided "
                        "to redistribute those amounts from indirect costs to base costs for use "
                        "in the indirect cost rate calculation."),
         QStringLiteral("O"),
         QStringLiteral("Data to redistribute Data Processing Services costs has not been "
                        "provided. Because Data Processing Services Amounts in Undistributed Goal "
                        "0000 were imported, please review to determine if data should be "
                        "provided in Part II of the Indirect Cost Rate worksheet and make any "
                        "necessary corrections."),
         QStringLiteral("          ACCOUNT"),
         QStringLiteral("FD - RS - PY - GO - FN - OB ") + TAB + QStringLiteral("     VALUE______") +
             CRLF,
         {5000}});
    // Rows of the pooled general fund (01, 03, 06) in goal 0000 that meet the data-processing
    // condition, for the data set named by TRCKeyString. The owner text is joined directly to
    // USERGL.
    const auto rows = engine.OpenQuery(
        QStringLiteral("SELECT ACCOUNT, VALUEDATA FROM ") + engine.app().DBOwner +
        QStringLiteral("USERGL WHERE ") + engine.state().TRCKeyString +
        QStringLiteral(" AND FUNDCODE IN('01','03','06') AND GOALCODE = '0000' AND ") +
        DataProcessing + QStringLiteral(" ORDER BY ACCOUNT"));
    // An exception is raised only when the ledger has such rows and the two worksheet amounts sum
    // to exactly zero; either a nonzero sum or no rows passes.
    if (Redistributed(engine) != Currency() || rows->Eof()) {
        ReportPass(engine);
    } else {
        // Each undistributed row is listed, zero amounts too.
        for (; !rows->Eof(); rows->MoveNext())
            ReportException(engine, FormatMask(rows->Value(0).toString(), AccountMask) + TAB +
                                        AmountText(rows->Value(1)));
    }
    EndCheck(engine);
}

void TRC_ExceedDPS(ReviewEngine& engine)
{
    // No column titles and no tab stops, because the exception detail is the three labelled lines
    // built below rather than a table.
    BeginCheck(engine, {QStringLiteral("DP-OVERDISTRIBUTED"),
                        QStringLiteral("If a value exists in Part II , Item C of form ICR, it must "
                                       "not exceed the total Data Processing Services in "
                                       "Undistributed goals 0000 and 9000."),
                        QStringLiteral("F"),
                        QStringLiteral("The amount of Data Processing Services being redistributed "
                                       "exceeds the amount of Data Processing Services in "
                                       "Undistributed goals 0000 and 9000. Please adjust your "
                                       "entries in Part II of the Indirect Cost Rate worksheet."),
                        QString(),
                        QString(),
                        {}});
    const Currency redistributed = Redistributed(engine);
    // Goals 0000 and 9000 both count here, while REDISTRIBUTEDPS lists only goal 0000.
    const Currency ledger = LedgerSum(
        engine, QStringLiteral("FUNDCODE IN('01','03','06') AND GOALCODE IN ('0000','9000') AND ") +
                    DataProcessing);
    // Equality passes. For example, 12,000 redistributed against 10,000 in the ledger fails with a
    // difference of 2,000.
    if (ledger >= redistributed) {
        ReportPass(engine);
    } else {
        // In this branch redistributed exceeds ledger, so the difference is positive.
        const Currency difference = redistributed - ledger;
        TRCArgs values;
        values.Value1 = redistributed.toString();
        values.Value2 = ledger.toString();
        values.Difference = difference.toString();
        // The arguments carry the two amounts and their difference, and the detail prints each
        // amount through F on its own labelled line, with a blank line at the end.
        ReportException(
            engine,
            QStringLiteral("Total Redistributed Data Processing Costs (Part II, Item C)") +
                F(redistributed) + CRLF +
                QStringLiteral("                             Total Data Processing Services") +
                F(ledger) + CRLF +
                QStringLiteral("                                                 Difference") +
                F(Absolute(difference)) + CRLF + CRLF,
            values);
    }
    EndCheck(engine);
}

void TRC_ClassroomUnits(ReviewEngine& engine)
{
    // The texts are gathered into a CheckStart so that BeginCheck can follow the reads of the
    // worksheet amounts.
    const CheckStart start{
        QStringLiteral("CU-CENTRAL-ADMIN"),
        QStringLiteral("Percentage of total classroom units attributable to Other General "
                       "Administration, Data Processing Services, and Plant Maintenance & "
                       "Operations should not be zero or exceed 25%."),
        QStringLiteral("W"),
        QStringLiteral("Percentage of total classroom units attributable to Other General "
                       "Administration, Data Processing Services, and Plant Maintenance & "
                       "Operations is either zero or exceeds 25%. Please adjust your entries in "
                       "Part I of the Indirect Cost Rate worksheet as necessary."),
        QString(),
        QString(),
        {}};
    // Both counts are read before the check begins.
    const double administration =
        UserAmount(engine, QStringLiteral("ICR.CLASS.UNITS.ADMIN")).toDouble();
    // Both counts are taken as doubles for Ratio, and the result is kept as a Currency for the
    // comparison with the limit.
    const double total = UserAmount(engine, QStringLiteral("ICR.CLASS.UNITS.TOTAL")).toDouble();
    const Currency share = Ratio(administration, total);
    BeginCheck(engine, start);
    // A warning-level check: a share of zero fails, and so does any share above 0.25.
    if (RatioAllowed(share, Currency::parse(u"0.25"))) {
        ReportPass(engine);
    } else {
        TRCArgs values;
        // Only the share is passed on, not the two unit counts it comes from.
        values.Percentage = share.toString();
        ReportException(engine,
                        QStringLiteral("Percentage of Classroom Units for Other General "
                                       "Administration, Data Processing Services, and Plant "
                                       "Maintenance & Operations (Part I, Item D) is ") +
                            FormatPercent(share.toDouble(), true) + CRLF + CRLF,
                        values);
    }
    // EndCheck follows either outcome and closes the check that BeginCheck opened.
    EndCheck(engine);
}

// The report's type is fixed-pitch, wider than the proportional type the
// worksheet's labels were first laid out in: the amounts stand at the second
// stop, past the longest label, which the percentage line's two tabs reach
// by way of the first stop, between its label and the base costs' one.
const QList<int> IndirectCostTabStops{5760, 6600};

void TRC_IndirectCostRate(ReviewEngine& engine)
{
    // The same pass rule as TRC_ClassroomUnits applies here, with a limit of 10%.
    // IndirectCostTabStops places the amounts of the three detail lines.
    BeginCheck(engine, {QStringLiteral("IC-PCT"),
                        QStringLiteral("The percentage of indirect costs before the carry forward "
                                       "adjustment (ICR Part III, Item C) should not be zero or "
                                       "exceed 10%."),
                        QStringLiteral("W"),
                        QStringLiteral("The percentage of indirect costs before the carry forward "
                                       "adjustment (ICR Part III, Item C) is either zero or "
                                       "exceeds 10%. Please review the Indirect Cost Rate "
                                       "worksheet and make any necessary corrections."),
                        QString(), QString(), IndirectCostTabStops});
    const Currency indirect = UserAmount(engine, QStringLiteral("ICR.TOTAL"));
    const Currency base = UserAmount(engine, QStringLiteral("ICR.BASE.COSTS.TOTAL"));
    // The indirect total is set against the base total, both taken as doubles for Ratio.
    const Currency rate = Ratio(indirect.toDouble(), base.toDouble());
    // With limit 0.1: a rate of 0.08 or 0.1 passes, while 0.12 and zero fail.
    if (RatioAllowed(rate, Currency::parse(u"0.1"))) {
        ReportPass(engine);
    } else {
        TRCArgs values;
        // Value1 and Value2 keep the worksheet amounts as read, and Percentage keeps the rate as a
        // Currency text.
        values.Value1 = indirect.toString();
        values.Value2 = base.toString();
        values.Percentage = rate.toString();
        // The percentage line needs two tabs to reach the second stop. Its text is padded on the
        // left to 16 characters and cut to 16 if it is longer.
        ReportException(
            engine,
            QStringLiteral("Total Indirect Costs (Part III, Item A5 on Form ICR)") + TAB +
                F(indirect) + CRLF +
                QStringLiteral("Total Base Costs (Part III, Item B14 on Form ICR)") + TAB +
                F(base) + CRLF + QStringLiteral("Percentage of Indirect Costs (Item A5/Item B14)") +
                TAB + TAB +
                FormatPercent(rate.toDouble(), true).rightJustified(16, QLatin1Char(' '), true) +
                CRLF + CRLF,
            values);
    }
    // The check is closed whether it passed or reported the exception.
    EndCheck(engine);
}

} // namespace wexo::review
