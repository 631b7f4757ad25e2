// The code validity checks: single codes and code pairs of the ledger under
// review against the valid codes of the LEA type in its fiscal year.
#include "CheckSupport.h"
#include "ImportChecks.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/RowStream.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Codes that are never tested: they are valid in every combination.
const QString ObjectExemption =
    QStringLiteral(" AND OBJECTCODE NOT IN ('979Z','731A','731C','PCRA') ");
// Each exemption starts with AND so it can follow another condition directly. Goal codes in this
// list are left out of the single-code GOAL check and of the goal-by-function and fund-by-goal
// combinations below.
const QString GoalExemption = QStringLiteral(" AND GOALCODE NOT IN ('ADLT','CHLD','CAFE') ");

// Within the validity window of the year: a null bound is open.
const QString ValidityWindow =
    QStringLiteral("(BEGINUSE <= ? OR BEGINUSE is null) AND (ENDUSE >= ? OR ENDUSE is null)");

// Matches the column pair in the given order only, so FUNCTIONCODE with OBJECTCODE does not match
// a rule written for OBJECTCODE with FUNCTIONCODE.
bool IsPair(const QString& column1, const QString& column2, const char* first, const char* second)
{
    return column1 == QLatin1String(first) && column2 == QLatin1String(second);
}

// The rows a combination check tests, beyond the data set.
QString CombinationConditions(const QString& column1, const QString& column2,
                              const QString& colCode)
{
    // Every rule adds text that begins with AND, so the result is appended straight after the
    // data-set key. An empty result tests every row of the key.
    QString conditions;
    // Any pair whose second column is OBJECTCODE leaves out the exempt objects, whatever the first
    // column is.
    if (column2 == QLatin1String("OBJECTCODE"))
        conditions += ObjectExemption;
    // Resource by object tests only objects 8000-9999 whose amount lies outside -10 to 10. For
    // example, a line of 5.00 on object 8011 is not tested, but a line of 12.00 is.
    if (IsPair(column1, column2, "RESOURCECODE", "OBJECTCODE")) {
        // Column codes IP and IA take the else branch, which also leaves out objects 9700-9790 and
        // 9792-9799. Object 9791 falls between those ranges and is still tested.
        if (colCode != QLatin1String("IP") && colCode != QLatin1String("IA")) {
            conditions += QStringLiteral(" AND OBJECTCODE BETWEEN '8000' AND '9999' and "
                                         "(VALUEDATA NOT BETWEEN -10 and 10) ");
        } else {
            conditions += QStringLiteral(" AND (OBJECTCODE BETWEEN '8000' AND '9999') "
                                         " AND (OBJECTCODE NOT Between '9700' and '9790') "
                                         " AND (OBJECTCODE NOT Between '9792' and '9799') "
                                         " and (VALUEDATA NOT BETWEEN -10 and 10) ");
        }
    }
    // Function by object tests only objects 1000-7999.
    if (IsPair(column1, column2, "FUNCTIONCODE", "OBJECTCODE"))
        conditions += QStringLiteral(" AND OBJECTCODE BETWEEN '1000' AND '7999' ");
    // Goal by function tests lines with function 1000-1999 or 4000-5999 and object 1000-7999, less
    // the exempt goals. A line with function 2100, for example, is not tested.
    if (IsPair(column1, column2, "GOALCODE", "FUNCTIONCODE")) {
        conditions += QStringLiteral(" AND ((FUNCTIONCODE BETWEEN '1000' AND '1999') "
                                     " OR (FUNCTIONCODE BETWEEN '4000' and '5999')) "
                                     " AND OBJECTCODE BETWEEN '1000' AND '7999' ") +
                      GoalExemption;
    }
    // Fund by goal narrows the rows only by the exempt goals.
    if (IsPair(column1, column2, "FUNDCODE", "GOALCODE"))
        conditions += GoalExemption;
    return conditions;
}

// An invalid pair in one of these three column orders is fatal (F). Every other pair, such as
// resource by object, is reported as a warning.
bool FatalCombination(const QString& column1, const QString& column2)
{
    return IsPair(column1, column2, "FUNDCODE", "OBJECTCODE") ||
           IsPair(column1, column2, "GOALCODE", "FUNCTIONCODE") ||
           IsPair(column1, column2, "FUNCTIONCODE", "OBJECTCODE");
}

} // namespace

// Lists every ledger line of the data set whose CodeColumn value is not an element1 of a
// VALIDATION row for the LEA type and ValidationType within the year's window. It reports one
// exception per line, or a single pass when no line is found. CodeColumn is pasted into the SQL
// text, so it must be a column name of USERGL.
void TRC1A_ValidCode(ReviewEngine& engine, const QString& CodeColumn, const QString& ValidationType,
                     const QString& ElementName)
{
    ReviewState& s = engine.state();
    s.CheckTRCID = QStringLiteral("CHECK") + ElementName;
    s.CheckRequirement =
        QStringLiteral("All ") + ElementName + QStringLiteral(" codes must be valid.");
    s.CheckHeading1 = QStringLiteral("          ACCOUNT");
    s.CheckHeading2 = QStringLiteral("FD - RS - PY - GO - FN - OB ") + TAB + ElementName + TAB +
                      QStringLiteral("      VALUE_____") + CRLF;
    s.CheckMessage = QStringLiteral("The following codes for ") + ElementName +
                     QStringLiteral(" are not valid.");
    // Only the RESOURCE check is a warning that asks for narrative. Every other element is fatal
    // and asks for a corrected reimport.
    if (ElementName != QLatin1String("RESOURCE")) {
        s.CheckSeverity = QStringLiteral("F");
        s.CheckMessage += QStringLiteral(" If you believe these account codes are valid, please "
                                         "contact the DVH for assistance. Your general ledger "
                                         "data must be corrected and the data reimported.");
    } else {
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage += QStringLiteral(" Data should be corrected or narrative must be provided "
                                         "explaining why the exception(s) should be considered "
                                         "appropriate.");
    }
    // The tab stops are set and the report is cleared before BeginCheck is signalled, after every
    // check text above is already in the state.
    engine.SetTabStops({1500, 4000});
    s.CheckReport.clear();
    engine.TRCManager(ReviewEngine::BeginCheck);

    // Only OBJECT and GOAL have exempt codes; any other element tests every code it finds.
    QString exemptions;
    if (ElementName == QLatin1String("OBJECT"))
        exemptions = ObjectExemption;
    else if (ElementName == QLatin1String("GOAL"))
        exemptions = GoalExemption;
    const QString o = engine.app().DBOwner;
    // The four ? markers are bound in order: LEA type, validation type, then the fiscal year twice
    // for the window's begin and end bounds.
    const QString sql = QStringLiteral("SELECT Account, ") + CodeColumn +
                        QStringLiteral(",ValueDATA From ") + o + QStringLiteral("USERGL WHERE ") +
                        s.TRCKeyString + QStringLiteral(" AND ") + CodeColumn +
                        QStringLiteral(" NOT IN (SELECT element1 FROM ") + o +
                        QStringLiteral("VALIDATION WHERE leatype = ? and validationtype = ? AND ") +
                        ValidityWindow + QStringLiteral(")") + exemptions +
                        // One order on every engine: a code's accounts
                        // together, as the combination checks list them.
                        QStringLiteral(" ORDER BY ") + CodeColumn + QStringLiteral(", ACCOUNT");
    const QVariant year = ReviewEngine::YearValue(s.TRCFiscalYear);
    // A ledger whose codes are not valid lists every line: its rows are
    // read as they come.
    const auto rows = engine.StreamQuery(sql, {s.TRCLEAType, ValidationType, year, year});
    // Becomes true on the first row read. With no row, the check reports one pass carrying its
    // requirement text.
    bool listed = false;
    while (engine.NextRow(*rows)) {
        listed = true;
        const QString code = rows->Value(1).toString();
        // Each detail line holds the masked account, the code and the amount, separated by the two
        // tabs that match the two tab stops.
        s.DetailLine = FormatMask(rows->Value(0).toString(), AccountMask) + TAB + code +
                       QStringLiteral("  ") + TAB + AmountText(rows->Value(2));
        TRCArgs args;
        args.DetailErrorMsg = s.DetailLine;
        args.Parm1 = code;
        args.Parm1Description = ElementName;
        args.ErrorMessage = s.CheckMessage;
        // Every exception of this check carries the same CheckSequence, because the sequence is
        // not advanced here.
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckException, args);
    }
    if (!listed)
        ReportPass(engine, s.CheckRequirement);
    engine.TRCManager(ReviewEngine::EndCheck);
}

// Lists the ledger lines, after CombinationConditions has narrowed them, whose CodeColumn1 and
// CodeColumn2 pair has no VALIDATION row for the LEA type and ValidationType within the year's
// window. It reports one exception per distinct pair, carrying all of that pair's lines.
void TRC1B_ValidCombination(ReviewEngine& engine, const QString& CodeColumn1,
                            const QString& CodeColumn2, const QString& ValidationType,
                            const QString& ElementName1, const QString& ElementName2)
{
    ReviewState& s = engine.state();
    // For example, ElementName1 FUND and ElementName2 OBJECT give the ID CHK-FUNDxOBJECT.
    s.CheckTRCID = QStringLiteral("CHK-") + ElementName1 + QLatin1Char('x') + ElementName2;
    s.CheckRequirement = QStringLiteral("All Account code combinations should be valid.") + CRLF +
                         QStringLiteral("Combination Validation Check for ") + ElementName1 +
                         QStringLiteral(" and ") + ElementName2;
    s.CheckMessage = QStringLiteral("The following combinations for ") + ElementName1 +
                     QStringLiteral(" and ") + ElementName2 + QStringLiteral(" are invalid. ");
    s.CheckHeading1 = QStringLiteral("           ACCOUNT");
    s.CheckHeading2 = QStringLiteral("FD - RS - PY - GO - FN - OB ") + TAB + ElementName1 + TAB +
                      ElementName2 + TAB + QStringLiteral("      VALUE_____") + CRLF;
    // Severity is chosen from the column names, not from the element names shown to the user.
    if (FatalCombination(CodeColumn1, CodeColumn2)) {
        s.CheckSeverity = QStringLiteral("F");
        s.CheckMessage += QStringLiteral(" If you believe these account code combinations are "
                                         "valid, please contact the DVH for assistance.  Your "
                                         "general ledger data must be corrected and the data "
                                         "reimported. ");
    } else {
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage += QStringLiteral(" Data should be corrected or narrative must be provided "
                                         "explaining why the exception(s) should be considered "
                                         "appropriate. ");
    }
    engine.SetTabStops({1440, 2880, 4320, 5760, 7260});
    engine.TRCManager(ReviewEngine::BeginCheck);

    const QString o = engine.app().DBOwner;
    // The NOT EXISTS ties each ledger row D to VALIDATION V on both columns. The ORDER BY puts
    // equal pairs next to each other, and the grouping loop depends on that order.
    const QString sql =
        QStringLiteral("SELECT ACCOUNT,") + CodeColumn1 + QLatin1Char(',') + CodeColumn2 +
        QStringLiteral(",VALUEDATA  FROM ") + o + QStringLiteral("USERGL D  WHERE ") +
        s.TRCKeyString + CombinationConditions(CodeColumn1, CodeColumn2, s.TRCColCode) +
        QStringLiteral(" AND NOT EXISTS   (SELECT 'FOUND' FROM ") + o +
        QStringLiteral("VALIDATION V   WHERE LEATYPE = ? AND   VALIDATIONTYPE = ? AND   "
                       "V.ELEMENT1 = D.") +
        CodeColumn1 + QStringLiteral(" AND   V.ELEMENT2 = D.") + CodeColumn2 +
        QStringLiteral(" AND   (V.BEGINUSE <= ? or V.BEGINUSE IS NULL) AND   (V.ENDUSE >= ? OR "
                       "V.ENDUSE is null)) ORDER BY ") +
        CodeColumn1 + QLatin1Char(',') + CodeColumn2 + QStringLiteral(", ACCOUNT ");
    // Bound in the same order as in the single-code check: LEA type, validation type, year, year.
    const QVariant year = ReviewEngine::YearValue(s.TRCFiscalYear);
    const auto rows = engine.StreamQuery(sql, {s.TRCLEAType, ValidationType, year, year});

    // The order brings each pair's accounts together: one result per pair.
    QString code1;
    QString code2;
    QStringList lines;
    // Reports the gathered lines as one exception under the current code1 and code2, then empties
    // the list so the next pair starts fresh.
    const auto reportGroup = [&] {
        TRCArgs args;
        args.DetailErrorMsg = lines.join(CRLF);
        args.Parm1 = code1;
        args.Parm2 = code2;
        args.Parm1Description = ElementName1;
        args.Parm2Description = ElementName2;
        args.ErrorMessage = s.CheckMessage;
        args.Sequence = QString::number(s.CheckSequence);
        engine.TRCManager(ReviewEngine::CheckException, args);
        lines.clear();
    };
    while (engine.NextRow(*rows)) {
        const QString rowCode1 = rows->Value(1).toString();
        const QString rowCode2 = rows->Value(2).toString();
        // A new pair flushes the previous group before code1 and code2 are overwritten. For
        // example, rows with pairs (01,8011), (01,8011), (01,8012) give one exception with two
        // lines for 8011, and the 8012 row starts the next group.
        if (!lines.isEmpty() && (rowCode1 != code1 || rowCode2 != code2))
            reportGroup();
        code1 = rowCode1;
        code2 = rowCode2;
        lines << FormatMask(rows->Value(0).toString(), AccountMask) + TAB + rowCode1 + TAB +
                     rowCode2 + TAB + AmountText(rows->Value(3));
    }
    // Any lines left here belong to the last pair and have not been reported yet. An empty list
    // means no row was read at all, so the check passes.
    if (lines.isEmpty())
        ReportPass(engine);
    else
        reportGroup();
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace wexo::review
