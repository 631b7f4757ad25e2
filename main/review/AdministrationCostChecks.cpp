// Administration-cost checks: other general administration and board and
// superintendent costs of the general fund.
#include "AdministrationCostChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

#include <functional>
#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Each fragment ending in " AND " is a prefix joined in front of another fragment, and an object
// fragment closes the clause. For example, GeneralFund + OtherAdministration + CostObjects gives
// "FUNDCODE IN (...) AND FUNCTIONCODE BETWEEN '7200' AND '7600' AND ((OBJECTCODE ...))". An object
// fragment therefore has to come last.
const QString GeneralFund = QStringLiteral("FUNDCODE IN ('01','03','06') AND ");
const QString CostObjects = QStringLiteral("((OBJECTCODE BETWEEN '1100' AND '5900') OR "
                                           "(OBJECTCODE IN ('6400','6500')))");
// Codes compare as text, so BETWEEN acts as a numeric range only because every code has the same
// four-digit width. '7250' falls inside this range and '7180' does not.
const QString OtherAdministration = QStringLiteral("FUNCTIONCODE BETWEEN '7200' AND '7600' AND ");
// Both ends are inclusive, so '7100' and '7180' match and '7190' does not. The range stays clear
// of the other-administration range, which starts at '7200'.
const QString BoardAndSuperintendent =
    QStringLiteral("FUNCTIONCODE BETWEEN '7100' AND '7180' AND ");
// County offices count goals 0000 to 8500 and 9000, and the indirect-cost
// transfers.
const QString CountyGoals =
    QStringLiteral("((GOALCODE BETWEEN '0000' AND '8500') OR (GOALCODE = '9000')) AND ");
// The same objects as CostObjects plus '7310' to '7350', so county-office sums also take in those
// rows.
const QString CountyCostObjects =
    QStringLiteral("((OBJECTCODE BETWEEN '1100' AND '5900') OR (OBJECTCODE IN ('6400','6500')) "
                   "or (OBJECTCODE BETWEEN '7310' AND '7350'))");

// One not-zero check: its TRCID and texts, the WHERE conditions of the rows it sums, and the text
// placed around the sum in the exception.
struct NotZero
{
    // Converted with fromLatin1 when the check begins, so it has to hold Latin-1 text.
    const char* TRCID;
    QString requirement;
    QString message;
    // Passed to LedgerSum as the filter of the rows to add up.
    QString conditions;
    // Written before the formatted sum, with lineEnd after it, so the exception line reads like
    // "Board and Superintendent " + F(sum) + CRLF.
    QString label;
    QString lineEnd;
};

// Shared by both other-administration checks, which differ only in TRCID, conditions and label.
const QString OtherAdminRequirement = QStringLiteral(
    "Other General Administration (Part III, ITEM A1) in form ICR should not be zero.");
const QString OtherAdminMessage =
    QStringLiteral("There are no Other General Administration costs reported. Please review your "
                   "records and make any neccesary corrections.");

// The costs sum to something other than zero (a negative sum too);
// otherwise one exception shows the zero sum.
void RunNotZero(ReviewEngine& engine, const NotZero& check)
{
    // Starts the check with severity "W", empty headings and an empty last field, before the sum
    // is read.
    BeginCheck(engine, {QString::fromLatin1(check.TRCID),
                        check.requirement,
                        QStringLiteral("W"),
                        check.message,
                        QString(),
                        QString(),
                        {}});
    const Currency sum = LedgerSum(engine, check.conditions);
    // A default-built Currency is the zero tested here. Sums of -150.00 and 150.00 both pass; only
    // an exact zero reports.
    if (sum != Currency()) {
        ReportPass(engine);
    } else {
        // Value1 carries the zero sum as text alongside the exception line.
        TRCArgs values;
        values.Value1 = sum.toString();
        ReportException(engine, check.label + F(sum) + check.lineEnd, values);
    }
    // Reached on both paths, so every started check is ended.
    EndCheck(engine);
}

// The rows and total of one query. They are kept so that, after the totals are compared, the
// exception can list every row.
struct Ledger
{
    // Each row's account and amount as read, a null too.
    std::vector<std::pair<QString, QVariant>> rows;
    // Sum of AmountOf over all rows, built in query order.
    Currency total;
};

// The general fund's rows that meet conditions, in account order, with
// their total.
Ledger ReadLedger(ReviewEngine& engine, const QString& conditions)
{
    // DBOwner is joined to USERGL with no separator, so it carries its own trailing separator or
    // is empty. TRCKeyString limits the rows to the engine's current key, and conditions follow it
    // after AND.
    const auto rs = engine.OpenQuery(QStringLiteral("SELECT ACCOUNT, VALUEDATA FROM ") +
                                     engine.app().DBOwner + QStringLiteral("USERGL WHERE ") +
                                     engine.state().TRCKeyString + QStringLiteral(" AND ") +
                                     conditions + QStringLiteral(" ORDER BY ACCOUNT"));
    Ledger ledger;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant amount = rs->Value(1);
        ledger.rows.emplace_back(rs->Value(0).toString(), amount);
        // The row keeps the raw QVariant for the listing, while the total adds AmountOf of that
        // same value.
        ledger.total += AmountOf(amount);
    }
    return ledger;
}

// Builds one line per row: the account through AccountMask, a tab, AmountText of the amount, then
// CRLF. An empty ledger gives an empty string.
QString Listing(const Ledger& ledger)
{
    QString text;
    for (const auto& [account, amount] : ledger.rows)
        text += FormatMask(account, AccountMask) + TAB + AmountText(amount) + CRLF;
    return text;
}

// One ratio check: its CheckStart, the WHERE conditions of the board and administration groups,
// and two callbacks that write the text after each listing.
struct BoardRatio
{
    CheckStart start;
    QString board;
    QString administration;
    // The lines after each listing, from the totals and the ratio.
    std::function<QString(Currency)> boardTotal;
    // Receives the administration total and the ratio, so each caller chooses how the ratio
    // prints.
    std::function<QString(Currency, Currency)> closing;
};

const QString RatioRequirement =
    QStringLiteral("The Ratio of Board and Superintendent Costs to Other General Administration "
                   "Costs should not be less than 5%.");

// Board and superintendent costs of at least 5% of other general
// administration pass, and so do two empty groups; otherwise one exception
// lists both groups, their totals and the ratio.
void RunBoardRatio(ReviewEngine& engine, const BoardRatio& check)
{
    // Both groups are read before the check begins, and each takes the same key filter in
    // ReadLedger.
    const Ledger board = ReadLedger(engine, check.board);
    const Ledger administration = ReadLedger(engine, check.administration);
    BeginCheck(engine, check.start);
    // Ratio is handed both totals as double, board first.
    const Currency ratio = Ratio(board.total.toDouble(), administration.total.toDouble());
    // Passes when the ratio reaches 0.05, or when neither query returned a row. A group whose rows
    // are all zero or null still counts as having rows, so it goes to the ratio test. For example,
    // a ratio of 0.049 reports and 0.05 passes.
    if (ratio >= Currency::parse(u"0.05") || (board.rows.empty() && administration.rows.empty())) {
        ReportPass(engine);
    } else {
        // Value1 holds the board total, Value2 the administration total and Percentage the ratio,
        // all as text.
        TRCArgs values;
        values.Value1 = board.total.toString();
        values.Value2 = administration.total.toString();
        values.Percentage = ratio.toString();
        // The exception text runs: board rows, board total line, administration rows, then the
        // administration total and the ratio.
        ReportException(engine,
                        Listing(board) + check.boardTotal(board.total) + Listing(administration) +
                            check.closing(administration.total, ratio),
                        values);
    }
    EndCheck(engine);
}

} // namespace

void TRC_OtherGenAdminDJPA(ReviewEngine& engine)
{
    // District and joint powers agency version: general fund, functions 7200 to 7600 and
    // CostObjects, with no goal filter. Its exception line ends in a blank line.
    RunNotZero(engine, {"OTHER-ADMIN-NOT-ZERO", OtherAdminRequirement, OtherAdminMessage,
                        GeneralFund + OtherAdministration + CostObjects,
                        QStringLiteral("Other General Administration "), CRLF + CRLF});
}

void TRC_OtherGenAdminCOE(ReviewEngine& engine)
{
    // Adds CountyGoals and swaps in CountyCostObjects, so county offices also count goal 9000 and
    // objects 7310 to 7350.
    RunNotZero(engine, {"OTHER-ADMN-NT-ZERO-C", OtherAdminRequirement, OtherAdminMessage,
                        GeneralFund + CountyGoals + OtherAdministration + CountyCostObjects,
                        QStringLiteral("Other General Adiministration "), CRLF + CRLF});
}

void TRC_BoardAndSuperintendent(ReviewEngine& engine)
{
    // Functions 7100 to 7180 with CostObjects. Its exception line ends with a single CRLF.
    RunNotZero(engine,
               {"BD-SUPT-NOT-ZERO",
                QStringLiteral("Board and Superintendent (Part III, ITEM B6) in form ICR should "
                               "not be zero."),
                QStringLiteral("There are no Board and Superintendent costs reported. Please "
                               "review your records and make any neccesary corrections."),
                GeneralFund + BoardAndSuperintendent + CostObjects,
                QStringLiteral("Board and Superintendent "), CRLF});
}

void TRC_BoardCostsRatio(ReviewEngine& engine)
{
    // Equipment objects 6400 to 6500 count whole here, 6450 too.
    const QString objects = QStringLiteral("((OBJECTCODE BETWEEN '1100' AND '5900') OR "
                                           "(OBJECTCODE BETWEEN '6400' AND '6500'))");
    // Both groups share one object filter here, and the CheckStart supplies account headings for
    // the two listings.
    RunBoardRatio(
        engine,
        {{QStringLiteral("BD-SUPT-VS-ADMIN"),
          RatioRequirement,
          QStringLiteral("W"),
          QStringLiteral("The Ratio of Board and Superintendent Costs to Other General "
                         "Administration Costs is less than 5%. Please review your records and "
                         "make any necessary corrections."),
          QStringLiteral("         ACCOUNT"),
          QStringLiteral("FD - RS -PY- GO - FN - OB ") + TAB + QStringLiteral("     AMOUNT_____"),
          {2880}},
         GeneralFund + BoardAndSuperintendent + objects,
         GeneralFund + OtherAdministration + objects,
         [](Currency board) {
             // Writes the label followed directly by F(board), then a blank line before the
             // administration rows.
             return CRLF + QStringLiteral("Total for Board and Superintendent Costs") + F(board) +
                    CRLF + CRLF;
         },
         [](Currency administration, Currency ratio) {
             // The ratio prints through FormatPercent with true as its second argument.
             return CRLF + QStringLiteral("The Total for Other General Administration is ") +
                    F(administration) + CRLF + CRLF +
                    QStringLiteral("                                     Ratio is ") +
                    FormatPercent(ratio.toDouble(), true) + CRLF + CRLF;
         }});
}

void TRC_BoardCostsRatioCOE(ReviewEngine& engine)
{
    // The board group uses CostObjects, while administration uses the county goals and county
    // objects. This CheckStart has empty headings.
    RunBoardRatio(
        engine,
        {{QStringLiteral("BD-SUPT-VS-ADMIN-C"),
          RatioRequirement,
          QStringLiteral("W"),
          QStringLiteral("The Ratio of Board and Superintendent Costs to Other General "
                         "Administration Costs is less than 5%. Please review your records make "
                         "the necessary corrections."),
          QString(),
          QString(),
          {4000, 6000}},
         GeneralFund + BoardAndSuperintendent + CostObjects,
         GeneralFund + CountyGoals + OtherAdministration + CountyCostObjects,
         [](Currency board) {
             return CRLF + QStringLiteral("The Total for Board and Superintendent Costs is ") +
                    TAB + TAB + F(board) + CRLF + CRLF;
         },
         [](Currency administration, Currency ratio) {
             // Unlike TRC_BoardCostsRatio, the ratio is multiplied by 100 and printed through F
             // with "%" appended, after two tabs. For example, a ratio of 0.04 prints F(4)
             // followed by "%".
             return CRLF + QStringLiteral("The Total for Other General Administration is ") + TAB +
                    TAB + F(administration) + CRLF +
                    QStringLiteral("                                     Ratio is ") + TAB + TAB +
                    F(ratio * 100) + QStringLiteral("%") + CRLF + CRLF;
         }});
}

} // namespace wexo::review
