// Tax relief, PERS reduction and ADA comparison checks.
#include "TaxReliefChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"

#include <functional>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Band of 100 that the tax relief readings and both PERS comparisons test their signed differences
// against, through WithinBand or PassOrGrade.
const Currency Tolerance = Currency::fromInteger(100);
// Narrower band of 2, used only by the K-12 ADA comparison in place of Tolerance.
const Currency ADATolerance = Currency::fromInteger(2);
// Shared by both tax relief check definitions, so the first and second readings report against the
// same pair of tabs.
const QList<int> TaxReliefTabs{5800, 7440};

// First reading: the three form amounts against ledger objects 8021-8089 only. It differs from
// TaxRelief2 in its ids, requirement and message, not in its tabs or severity.
const CheckStart TaxRelief1{
    QStringLiteral("SE-RL-TAX-RELIEF-1"),
    QStringLiteral(
        "The sum of Tax Relief Subventions, County and District Taxes, and Miscellaneous "
        "Funds (8021-8089) should agree with the sum of County Education Property "
        "Taxes (EDP 339) on the SE, plus Property Taxes Other than Special Education "
        "(EDP 916) and Receipts from County Board of Supervisors (EDP 926) on the RL."),
    QStringLiteral("WC"),
    QStringLiteral(
        "The sum of Tax Relief Subventions, County and District Taxes, and Miscellaneous "
        "Funds (8021-8089) does not agree with the sum of County Education Property "
        "Taxes (EDP 339) on the SE, plus Property Taxes Other than Special Education "
        "(EDP 916) and Receipts from County Board of Supervisors (EDP 926) on the RL."),
    QString(),
    QString(),
    TaxReliefTabs};

// Second reading, with object 8097 added to the ledger side. It is begun as a check of its own
// only when both readings fail; on a pass it is switched in with SetContext so that a second pass
// is recorded inside the first check.
const CheckStart TaxRelief2{
    QStringLiteral("SE-RL-TAX-RELIEF-2"),
    QStringLiteral(
        "The sum of Tax Relief Subventions, County and District Taxes, and Miscellaneous "
        "Funds plus Property Tax Transfers (8021-8089,8097) should agree with the sum "
        "of County Education Property Taxes (EDP 339) on the SE/RL."),
    QStringLiteral("WC"),
    QStringLiteral(
        "The sum of Tax Relief Subventions, County and District Taxes, and Miscellaneous "
        "Funds plus Property Tax Transfers (8021-8089,8097) does not agree with the sum "
        "of County Education Property Taxes (EDP 339) on the SE, plus Property Taxes "
        "Other than Special Education (EDP 916) and Receipts from County Board of "
        "Supervisors (EDP 926) on the RL."),
    QString(),
    QString(),
    TaxReliefTabs};

// A tax-relief exception, ungraded in its values: the form sum and the
// ledger amount, and the form sum minus the ledger amount.
void ReportTaxRelief(ReviewEngine& engine, const QString& detail, Currency sum, Currency ledger,
                     Currency difference)
{
    // Only the three amounts are filled in; the caller has already called Grade before this, so
    // this helper adds just the exception row.
    TRCArgs values;
    values.Value1 = sum.toString();
    values.Value2 = ledger.toString();
    // The caller passes sum minus ledger, so a ledger above the form sum gives a negative value
    // here, e.g. sum 900 and ledger 1,000 give -100.
    values.Difference = difference.toString();
    ReportException(engine, detail, values);
}

// The PERS reduction transfer of the general fund against the form's PERS
// reduction; detail lays out the ledger amount, the form amount and the
// absolute difference.
void ComparePERSReduction(ReviewEngine& engine, bool applies,
                          const std::function<QString(Currency, Currency, Currency)>& detail)
{
    // RL.PERS.REDUCT is read the same way for the district and the county-office checks; only the
    // applies flag and the detail layout differ between them.
    const Currency reduction = UserAmount(engine, QStringLiteral("RL.PERS.REDUCT"));
    // Object 8092 across funds 01, 03 and 06, the same fund set used by the tax relief sums.
    const Currency transfer =
        LedgerSum(engine, QStringLiteral("FUNDCODE IN ('01','03','06') AND OBJECTCODE = '8092' "));
    // Signed ledger minus form, e.g. transfer 5,000 and reduction 5,150 give -150; the detail
    // builder receives the absolute value, 150, while PassOrGrade receives the signed -150.
    const Currency difference = transfer - reduction;
    // The applies flag goes to PassOrGrade together with the difference, the band, the formatted
    // detail and both amounts as strings, transfer first. The call is made whatever the flag, so
    // the caller's BeginCheck and EndCheck always pair up.
    PassOrGrade(engine, applies, difference, Tolerance,
                detail(transfer, reduction, Absolute(difference)), transfer.toString(),
                reduction.toString());
}

// Exception message shared by both PERS checks; only their ids and requirement texts differ.
const QString PERSMessage =
    QStringLiteral("PERS Reduction Transfer does not equal PERS Reduction reported on the RL.");

} // namespace

void TRC_TaxReliefCalc(ReviewEngine& engine)
{
    // Only the first check is opened here; TaxRelief2 is begun separately only after both readings
    // fail.
    BeginCheck(engine, TaxRelief1);
    // Fund filter prefix ending in AND, so each object clause can be appended to it directly.
    const QString funds = QStringLiteral("FUNDCODE IN ('01','03','06') AND ");
    // Ledger without the transfers, objects 8021-8089 only.
    const Currency ledger1 =
        LedgerSum(engine, funds + QStringLiteral("OBJECTCODE BETWEEN '8021' AND '8089'"));
    const Currency countyTaxes = UserAmount(engine, QStringLiteral("SE.CO.SE.PROP.TAX.ALLOWANCE"));
    const Currency propertyTaxes = UserAmount(engine, QStringLiteral("RL.PROP.TAX"));
    const Currency supervisors = UserAmount(engine, QStringLiteral("RL.CO.BOS"));
    // Both readings compare against this one form total, e.g. 600 + 300 + 100 = 1,000.
    const Currency sum = countyTaxes + propertyTaxes + supervisors;
    // Form sum minus ledger, e.g. sum 1,000 and ledger1 1,050 give -50.
    const Currency difference1 = sum - ledger1;
    const Currency ledger2 = LedgerSum(
        engine,
        funds + QStringLiteral("((OBJECTCODE BETWEEN '8021' AND '8089') OR OBJECTCODE = '8097')"));
    // If object 8097 holds 200 in that example, ledger2 is 1,250 and difference2 is -250, so the
    // two readings can disagree.
    const Currency difference2 = sum - ledger2;

    // Either reading of the ledger, with or without the transfers, agrees.
    if (WithinBand(difference2, Tolerance) || WithinBand(difference1, Tolerance)) {
        // On a pass both check ids are recorded inside the single check begun above: the first
        // pass goes to TaxRelief1, then the context switches and the second goes to TaxRelief2,
        // and one EndCheck closes both.
        ReportPass(engine);
        SetContext(engine, TaxRelief2);
        ReportPass(engine);
        EndCheck(engine);
        return;
    }

    // Both readings are reported, each as a check of its own.
    Grade(engine, difference1);
    // The report records sum, ledger1 and difference1, matching the difference just passed to
    // Grade.
    ReportTaxRelief(
        engine,
        QStringLiteral("Revenue Limit Taxes (8021-8089) ") + TAB + TAB + F(ledger1) + CRLF +
            QStringLiteral("Sum of County Education Property Taxes (SE)") + TAB + F(countyTaxes) +
            CRLF + QStringLiteral("Property Tax Other Than Special Education ") + TAB +
            F(propertyTaxes) + CRLF + QStringLiteral("Receipts from County Board of Supervisors ") +
            TAB + F(supervisors) + CRLF +
            QStringLiteral("                                 Subtotal ") + TAB + TAB + F(sum) +
            CRLF + QStringLiteral("                               Difference ") + TAB + TAB +
            F(Absolute(difference1)) + CRLF,
        sum, ledger1, difference1);
    // The first check is closed with EndExtraCheck and only the last with EndCheck, the same
    // pairing the state special-education check uses for its extra conditions.
    EndExtraCheck(engine);

    // The second reading gets its own Grade from difference2, so its status can differ from the
    // first's.
    BeginCheck(engine, TaxRelief2);
    Grade(engine, difference2);
    ReportTaxRelief(
        engine,
        QStringLiteral("Revenue Limit Taxes plus ") + CRLF +
            QStringLiteral("        Property Tax Transfers (8021-8092,8097)") + TAB + TAB +
            F(ledger2) + CRLF + QStringLiteral("Sum of County Education Property Taxes (SE) ") +
            TAB + F(countyTaxes) + CRLF +
            QStringLiteral("Property Tax Other Than Special Education (RL) ") + TAB +
            F(propertyTaxes) + CRLF +
            QStringLiteral("Receipts from County Board of Supervisors (RL) ") + TAB +
            F(supervisors) + CRLF +
            QStringLiteral("                                      Subtotal ") + TAB + TAB + F(sum) +
            CRLF + QStringLiteral("                                    Difference ") + TAB + TAB +
            F(difference2) + CRLF,
        sum, ledger2, difference2);
    // Closes the second check, the last one begun in this function.
    EndCheck(engine);
}

void TRC_K12_ADA_Agree_With_RL(ReviewEngine& engine)
{
    // One check on tab 4500 whose only outcomes are a pass with values or an exception; there is
    // no Grade call anywhere in this function.
    BeginCheck(engine,
               {QStringLiteral("ADA-RL-COMPARISON"),
                QStringLiteral("On the A, Total Revenue Limit - K-12 ADA (Line 10) minus ADA "
                               "from Necessary Small Schools (Line 11) "
                               "plus ADA for Block Grant Funded Charters Sponsored by "
                               "a Unified District, pupils residing in the Unified "
                               "District (Line 24a), plus ADA for Revenue Limit Funded "
                               "Charters (Line 25) "
                               "should agree with the ADA reported on the RL, Line 5b."),
                QStringLiteral("W"),
                QStringLiteral("K-12 ADA reported on the A does not agree with the ADA "
                               "reported on the RL."),
                QString(),
                QString(),
                {4500}});
    const Currency k12 = UserAmount(engine, QStringLiteral("A.K12.TOTAL.RL"));
    const Currency smallSchools = UserAmount(engine, QStringLiteral("A.NEC.RL"));
    const Currency nonGrowth = UserAmount(engine, QStringLiteral("RL.NONGROWTH.ADA"));
    const Currency growth = UserAmount(engine, QStringLiteral("RL.GROWTH.ADA"));
    const Currency blockGrant = UserAmount(engine, QStringLiteral("A.CH.BG.UNIFIED.SPONSOR.RL"));
    const Currency revenueLimitFunded = UserAmount(engine, QStringLiteral("A.CH.RL.FUNDED.RL"));
    // RL side: non-growth plus growth ADA, e.g. 980.50 + 19.50 = 1,000.
    const Currency revenueLimitADA = nonGrowth + growth;
    // Form A side, e.g. (1,010 - 15) + 4 + 2 = 1,001, which against an RL side of 1,000 gives a
    // difference of 1.
    const Currency attendanceADA = ((k12 - smallSchools) + blockGrant) + revenueLimitFunded;
    const Currency difference = attendanceADA - revenueLimitADA;

    // The passing row logs the same amounts as an exception would.
    TRCArgs values;
    values.Value1 = attendanceADA.toString();
    values.Value2 = revenueLimitADA.toString();
    values.Difference = difference.toString();
    // Tested against ADATolerance of 2, not the 100 used by the other checks in this file.
    if (WithinBand(difference, ADATolerance)) {
        // The same values object serves both branches, so a pass and an exception log identical
        // amounts.
        ReportPassWithValues(engine, values);
    } else {
        ReportException(
            engine,
            QStringLiteral("              Total Rev. Limit - K-12 ADA (line 10)") + TAB + F(k12) +
                CRLF + QStringLiteral("   minus ADA from Necessary Small Schools (line 11)") + TAB +
                F(smallSchools) + CRLF +
                QStringLiteral("       plus ADA for Block Grant Funded Charters    ") + CRLF +
                QStringLiteral(" Sponsored by a Unified District, pupils residing  ") + CRLF +
                QStringLiteral("                 in the Unified District (line 24a)") + TAB +
                F(blockGrant) + CRLF +
                QStringLiteral("                plus ADA for Revenue Limit Funded  ") + CRLF +
                QStringLiteral("                                 Charters (line 25)") + TAB +
                F(revenueLimitFunded) + CRLF +
                QStringLiteral("                                             equals") + TAB +
                F(attendanceADA) + CRLF + CRLF +
                QStringLiteral("                Compared to ADA on the RL (Line 5b)") + TAB +
                F(revenueLimitADA) + CRLF +
                QStringLiteral("                                         Difference") + TAB +
                F(Absolute(difference)) + CRLF,
            values);
    }
    // Closes the one check begun at the top of the function.
    EndCheck(engine);
}

void TRC_PERSReduction8092_PERSReductionRL33(ReviewEngine& engine)
{
    // District variant of the PERS comparison; its requirement text cites EDP 085.
    BeginCheck(engine, {QStringLiteral("RL-PERS-REDUCTION"),
                        QStringLiteral("If no value on line 37 of RL, the PERS Reduction Transfer "
                                       "(8092) should equal PERS Reduction (EDP 085) in the RL."),
                        QStringLiteral("WC"),
                        PERSMessage,
                        QString(),
                        QString(),
                        {4500}});
    // A basic aid district receives no PERS reduction.
    const bool applies = !BasicAidEntered(BasicAidEntitlement(engine));
    // The lambda only formats the text; ComparePERSReduction supplies transfer, reduction and the
    // absolute difference, in that order.
    ComparePERSReduction(engine, applies, [](Currency transfer, Currency reduction, Currency off) {
        return QStringLiteral("      PERS Reduction Tsf. (Object 8092) ") + TAB + F(transfer) +
               CRLF + QStringLiteral("         PERS Reduction (EDP 085) on RL ") + TAB +
               F(reduction) + CRLF + QStringLiteral("                             Difference ") +
               TAB + F(off) + CRLF;
    });
    EndCheck(engine);
}

void TRC_PERSReduction8092_PERSReductionRL33COE(ReviewEngine& engine)
{
    // County-office variant; its requirement cites EDP 935 and it shares PERSMessage with the
    // district check.
    BeginCheck(engine, {QStringLiteral("RL-PERS-REDUCTION-C"),
                        QStringLiteral("PERS Reduction Transfer (8092) should equal PERS Reduction "
                                       "(EDP 935) in the RL."),
                        QStringLiteral("WC"),
                        PERSMessage,
                        QString(),
                        QString(),
                        {4500}});
    // applies is fixed to true, so no basic aid entitlement is looked up for this variant.
    ComparePERSReduction(engine, true, [](Currency transfer, Currency reduction, Currency off) {
        return QStringLiteral("PERS Reduction Tsf. (Object 8092)") + TAB + F(transfer) + CRLF +
               QStringLiteral("   PERS Reduction (EDP 935) on RL") + TAB + F(reduction) + CRLF +
               QStringLiteral("                       Difference") + TAB + F(off) + CRLF;
    });
    // Closes the check begun at the top of the function.
    EndCheck(engine);
}

} // namespace wexo::review
