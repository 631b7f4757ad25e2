// Revenue-limit comparison checks: the general fund's revenue-limit revenue
// in the ledger against the amounts entered on the revenue-limit form.
#include "RevenueLimitChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Severity code handed to every check of the file. By the legend the report writes, "WC" is a
// warning with calculation, so an exception must be corrected or explained.
const QString Severity = QStringLiteral("WC");
// Shared by all five comparisons. Sources of 250,000 against a subtotal of 249,920 differ by 80,
// within it, while 250,150 against 250,000 gives 150, outside it.
const Currency Tolerance = Currency::fromInteger(100);

// Keys of amounts entered on the revenue-limit form, read through UserAmount. The property,
// miscellaneous and redevelopment keys make up the local revenues of three checks.
const QString PropertyTaxes = QStringLiteral("RL.PROP.TAX");
const QString MiscellaneousTaxes = QStringLiteral("RL.MISC.TAX");
const QString CommunityRedevelopment = QStringLiteral("RL.COMMREDEV");
const QString NetStateAid = QStringLiteral("RL.ST.AID.NET.REV.LIMIT");

// The first block of the detail of the revenue-limit calculations: the
// ledger's sources, then an empty line.
QString SourcesBlock(Currency sources)
{
    // The amount sits after two tabs so that it lines up with the Subtotal and Difference rows the
    // callers append. The trailing CRLF pair ends the line and adds the empty one.
    return QStringLiteral("Revenue Limit Sources Less State Aid - PY") + CRLF +
           QStringLiteral("   Less Charter Schools General Purpose       ") + CRLF +
           QStringLiteral("     Entitlement - State Aid                  ") + CRLF +
           QStringLiteral("     (Objects 8011,8020-8089)      ") + TAB + TAB + F(sources) + CRLF +
           CRLF;
}

} // namespace

// Adds four form amounts and subtracts them from the ledger's revenue-limit sources; the
// comparison is made only when a basic aid entitlement was entered.
void TRC_BasicAidCalc(ReviewEngine& engine)
{
    BeginCheck(engine,
               {QStringLiteral("RL-CALC-BASIC-AID"),
                QStringLiteral("For Basic Aid Districts (if value in line 37 of RL), "
                               "Revenue Limit Sources (8010-8089) minus Charter Schools "
                               "General Purpose Entitlement - State Aid (8015), "
                               "minus State Aid - Prior Years (8019) should agree "
                               "with Property Taxes (EDP 117), plus Miscellaneous Taxes (EDP 118), "
                               "plus Community Redevelopment Funds (EDP 125), "
                               "plus Basic Aid Entitlement (line 37), on the RL."),
                Severity,
                QStringLiteral("Revenue Limit Sources minus Charter Schools "
                               "General Purpose Entitlement - State Aid (Object 8015), "
                               "minus State Aid - Prior Years (Object 8019) "
                               "do not agree with the sum of Property Taxes plus "
                               "Miscellaneous Taxes, plus Community Redevelopment Funds, "
                               "plus Basic Aid Entitlement, on the RL."),
                QString(),
                QString(),
                {5500, 7000}});
    // Kept as text: FormatAmountText shows it in the detail as entered, and BasicAidEntered
    // decides from it whether the check applies. ElementAmount below draws the number used in the
    // sum.
    const QString entitlement = BasicAidEntitlement(engine);
    const Currency basicAid = ElementAmount(entitlement, BasicAidEntitlementElement);
    const Currency propertyTaxes = UserAmount(engine, PropertyTaxes);
    const Currency miscTaxes = UserAmount(engine, MiscellaneousTaxes);
    const Currency redevelopment = UserAmount(engine, CommunityRedevelopment);
    // The left side of the comparison, taken from the engine rather than summed here.
    const Currency sources = AmountOf(engine.GetRevenueLimitSources());
    // For example, 600,000 property taxes, 20,000 miscellaneous taxes, 30,000 redevelopment funds
    // and 100,000 basic aid give 750,000. Sources of 749,800 then leave a difference of -200,
    // outside the tolerance.
    const Currency subtotal = propertyTaxes + miscTaxes + redevelopment + basicAid;
    const Currency difference = sources - subtotal;

    // Each label and its amount share one line, with the sources label split over three lines. The
    // difference is shown without its sign, so the detail alone does not tell which side is
    // larger.
    const QString detail =
        QStringLiteral("Revenue Limit Sources Less State Aid - PY, Less ") + CRLF +
        QStringLiteral(" Charter Schools General Purpose Entitlement-State Aid ") + CRLF +
        QStringLiteral("     (Objects 8011,8020-8089)               ") + TAB + TAB + F(sources) +
        CRLF + QStringLiteral("                    Property Taxes (EDP 117)") + TAB +
        F(propertyTaxes) + CRLF + QStringLiteral("                  Plus Misc. Taxes (EDP 118)") +
        TAB + F(miscTaxes) + CRLF + QStringLiteral("Plus Community Redevelopment Funds (EDP 125)") +
        TAB + F(redevelopment) + CRLF +
        QStringLiteral("  Plus Basic Aid Entitlement (Line 37 on RL)") + TAB +
        FormatAmountText(entitlement) + CRLF +
        QStringLiteral("                                    Subtotal") + TAB + TAB + F(subtotal) +
        CRLF + QStringLiteral("                                  Difference") + TAB + TAB +
        F(Absolute(difference));
    // Without a basic aid entitlement the district is no basic aid district.
    PassOrGrade(engine, BasicAidEntered(entitlement), difference, Tolerance, detail,
                sources.toString(), subtotal.toString());
    // Reached only when nothing above throws; a check that throws is ended by the engine's handler
    // instead.
    EndCheck(engine);
}

void TRC_RL_CALC(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("RL-CALC"),
                        QStringLiteral("Revenue Limit Sources (Objects 8010-8089) "
                                       "minus Charter Schools General Purpose Entitlement "
                                       "- State Aid (Object 8015) "
                                       "minus State Aid - Prior Years (Object 8019) "
                                       "should agree with "
                                       "Property Taxes (EDP 117), "
                                       "plus Miscellaneous Taxes (EDP 118), "
                                       "plus Community Redevelopment Funds (EDP 125), "
                                       "plus Net State Aid - Revenue Limit (line 38) "
                                       "on the RL."),
                        Severity,
                        QStringLiteral("Revenue Limit Sources minus Charter Schools General "
                                       "Purpose Entitlement - State Aid (object 8015) minus "
                                       "State Aid - Prior Years (object 8019) "
                                       "do not agree with the sum of Property Taxes plus "
                                       "Miscellaneous Taxes, plus Community Redevelopment "
                                       "Funds, plus Net State Aid - Revenue Limit (Line 38) on "
                                       "the RL."),
                        QString(),
                        QString(),
                        {5500, 7000}});
    const Currency netStateAid = UserAmount(engine, NetStateAid);
    const Currency propertyTaxes = UserAmount(engine, PropertyTaxes);
    const Currency miscTaxes = UserAmount(engine, MiscellaneousTaxes);
    const Currency redevelopment = UserAmount(engine, CommunityRedevelopment);
    const Currency sources = AmountOf(engine.GetRevenueLimitSources());
    // With 600,000, 20,000 and 30,000 of local revenues and 1,350,000 of net state aid, the
    // subtotal is 2,000,000. Ledger sources of 2,000,050 leave 50 and pass.
    const Currency subtotal = propertyTaxes + miscTaxes + redevelopment + netStateAid;
    const Currency difference = sources - subtotal;

    // SourcesBlock supplies the first four lines and an empty line. The rest follows the basic aid
    // layout, with the net state aid label split over two lines.
    const QString detail =
        SourcesBlock(sources) + QStringLiteral("                    Property Taxes (EDP 117)") +
        TAB + F(propertyTaxes) + CRLF +
        QStringLiteral("                  Plus Misc. Taxes (EDP 118)") + TAB + F(miscTaxes) + CRLF +
        QStringLiteral("Plus Community Redevelopment Funds (EDP 125)") + TAB + F(redevelopment) +
        CRLF + QStringLiteral("  Plus Net State Aid - Revenue ") + CRLF +
        QStringLiteral("                       Limit (Line 38 on RL)") + TAB + F(netStateAid) +
        CRLF + QStringLiteral("                                    Subtotal") + TAB + TAB +
        F(subtotal) + CRLF + QStringLiteral("                                  Difference ") + TAB +
        TAB + F(Absolute(difference));
    // Always applicable; both sides are also passed as text.
    PassOrGrade(engine, true, difference, Tolerance, detail, sources.toString(),
                subtotal.toString());
    EndCheck(engine);
}

void TRC_RL_CALC_C(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("RL-CALC-C"),
                        QStringLiteral("Revenue Limit Sources (8010-8089) "
                                       "minus Charter Schools General Purpose Entitlement "
                                       "- State Aid (8015) "
                                       "minus State Aid - Prior Years (8019), of Fund 01, "
                                       "should agree with "
                                       "Property Taxes Revenues (Line 31) "
                                       "plus Receipts from County Board of Supervisors (Line 34) "
                                       "plus Net State Aid - Revenue Limit (Line 38) "
                                       "on Form RL."),
                        Severity,
                        QStringLiteral("Revenue Limit Sources (8010 to 8089) "
                                       "minus Charter Schools General "
                                       "Purpose Entitlement - State Aid (object 8015) minus "
                                       "State Aid - Prior Years (object 8019), of Fund 01, "
                                       "do not agree with "
                                       "Total Property Taxes Revenues (Line 31) "
                                       "plus Receipts from County Board of Supervisors (Line 34) "
                                       "plus Net State Aid - Revenue Limit (Line 38) "
                                       "on Form RL."),
                        QString(),
                        QString(),
                        {5500, 7000}});
    const QString entitlement = BasicAidEntitlement(engine);
    const Currency totalPropertyTaxes = UserAmount(engine, QStringLiteral("RL.PROP.TAX.TOTAL"));
    const Currency supervisors = UserAmount(engine, QStringLiteral("RL.CO.BOS"));
    const Currency netStateAid = UserAmount(engine, NetStateAid);
    const Currency sources = AmountOf(engine.GetRevenueLimitSources());
    // With 900,000 total property taxes, 50,000 receipts and 1,050,000 net state aid, the subtotal
    // is 2,000,000. Sources of 2,000,120 leave 120, outside the tolerance.
    const Currency subtotal = totalPropertyTaxes + supervisors + netStateAid;
    const Currency difference = sources - subtotal;

    const QString detail =
        SourcesBlock(sources) + QStringLiteral("              Total Property Taxes (Line 31)") +
        TAB + F(totalPropertyTaxes) + CRLF + QStringLiteral("Plus Receipts from County Board ") +
        CRLF + QStringLiteral("                    of Supervisors (Line 34)") + TAB +
        F(supervisors) + CRLF + QStringLiteral("Plus Net State Aid - Revenue Limit (Line 38)") +
        TAB + F(netStateAid) + CRLF +
        QStringLiteral("                                    Subtotal") + TAB + TAB + F(subtotal) +
        CRLF + QStringLiteral("                                  Difference ") + TAB + TAB +
        F(Absolute(difference));
    // A county office with a basic aid entitlement is compared elsewhere.
    PassOrGrade(engine, !BasicAidEntered(entitlement), difference, Tolerance, detail,
                sources.toString(), subtotal.toString());
    EndCheck(engine);
}

// Compares the ledger's current-year state aid with net state aid on the form; the only check here
// that reads the form before it opens itself.
void TRC_RLStateAidNetStateAid(ReviewEngine& engine)
{
    const Currency netStateAid = UserAmount(engine, NetStateAid);
    BeginCheck(engine, {QStringLiteral("RL-STATE-AID"),
                        QStringLiteral("RL State Aid-Current Year (8011) should agree with Net "
                                       "State Aid calculated on the RL (Line 38)."),
                        Severity,
                        QStringLiteral("RL State Aid-Current Year (8011) does not agree with Net "
                                       "State Aid calculated on the RL (Line 38)."),
                        QString(),
                        QString(),
                        {3500}});
    // LedgerSum adds the ledger amounts matching this condition: object 8011 in funds 01, 03 and
    // 06.
    const Currency stateAid =
        LedgerSum(engine, QStringLiteral("FUNDCODE IN ('01','03','06') AND OBJECTCODE = '8011'"));
    // Positive when the ledger holds more than the form: 1,000,000 against 999,940 gives 60,
    // within the tolerance.
    const Currency difference = stateAid - netStateAid;
    // Unlike the calculation checks, this detail ends with a line break.
    const QString detail =
        QStringLiteral("                  RL State Aid") + TAB + F(stateAid) + CRLF +
        QStringLiteral("Net State Aid Calculated on RL") + TAB + F(netStateAid) + CRLF +
        QStringLiteral("                    Difference") + TAB + F(Absolute(difference)) + CRLF;
    // Ledger amount first and form amount second, the same order as the difference.
    PassOrGrade(engine, true, difference, Tolerance, detail, stateAid.toString(),
                netStateAid.toString());
    EndCheck(engine);
}

// Compares the ledger's local revenues with the three local amounts entered on the form.
void TRC_RLLocalRevenues(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("RL-LOCAL-REVENUES"),
                        QStringLiteral("The sum of RL Local Revenues (8020-8089) should agree with "
                                       "the sum of Local Revenues (EDP 117,118,125)."),
                        Severity,
                        QStringLiteral("Revenue Limit Local Revenues do not agree with the Local "
                                       "Revenues on the RL."),
                        QString(),
                        QString(),
                        {5000, 7000}});
    // The codes are compared as text. For four-digit codes this matches the numeric range, so 8035
    // falls inside and 8090 outside.
    const Currency localRevenues = LedgerSum(
        engine,
        QStringLiteral("FUNDCODE IN ('01','03','06') AND OBJECTCODE BETWEEN '8020' AND '8089'"));
    const Currency propertyTaxes = UserAmount(engine, PropertyTaxes);
    const Currency miscTaxes = UserAmount(engine, MiscellaneousTaxes);
    const Currency redevelopment = UserAmount(engine, CommunityRedevelopment);
    // No state aid here: 600,000, 20,000 and 30,000 sum to 650,000, and a ledger total of 650,080
    // leaves 80, within the tolerance.
    const Currency sum = propertyTaxes + miscTaxes + redevelopment;
    const Currency difference = localRevenues - sum;
    const QString detail =
        QStringLiteral("RL Local Revenues (Object 8020-8089)") + TAB + TAB + F(localRevenues) +
        CRLF + QStringLiteral("            Property Taxes (EDP 117)") + TAB + F(propertyTaxes) +
        CRLF + QStringLiteral("               Misc. Taxes (EDP 118)") + TAB + F(miscTaxes) + CRLF +
        QStringLiteral("  Comm. Redevelopment Fund (EDP 125)") + TAB + F(redevelopment) + CRLF +
        QStringLiteral("       Total Local Revenue on the RL") + TAB + TAB + F(sum) + CRLF +
        QStringLiteral("                          Difference") + TAB + TAB +
        F(Absolute(difference)) + CRLF;
    PassOrGrade(engine, true, difference, Tolerance, detail, localRevenues.toString(),
                sum.toString());
    EndCheck(engine);
}

} // namespace wexo::review
