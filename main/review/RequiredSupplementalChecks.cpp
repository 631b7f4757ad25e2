// Supplemental data the review depends on: the budget adoption cycle, and
// the forms that ledger amounts of special education, long-term debt,
// regional occupational programs and juvenile court schools require.
#include "RequiredSupplementalChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "util/WexodBU.h"

#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// A group of ledger amounts and the form element that shows its form was
// provided. The sum and the listing share the conditions after the data set.
struct LedgerRequiresForm
{
    // The id, severity ("F" fails, "W" warns in the groups below), requirement and message are
    // handed to BeginCheck as they stand; the message is shown only when the check fails.
    const char* TRCID;
    const char* severity;
    QString requirement;
    QString message;
    // Sums absolute amounts, so that debits and credits cannot cancel.
    bool absoluteSum;
    // The fragments are joined with nothing between them, so each carries its own parentheses and
    // its trailing " OR " or " AND ". Together they must form one condition that can follow the
    // data set's key after " AND ".
    std::vector<const char*> conditions;
    // Read through UserElement: any non-empty text counts as the form being provided, whatever its
    // value.
    const char* element;
};

// Eight alternatives over the pooled general fund (funds 01, 03 and 06). Their amounts are summed
// with their signs, so a credit can offset a debit.
const LedgerRequiresForm SpecialEducation{
    "SE-IMPORT",
    "F",
    QStringLiteral("If Special Education amounts are imported, the Special Education "
                   "supplemental data must be provided."),
    QStringLiteral("Because Special Education amounts were imported, Special Education "
                   "supplemental data must be provided."),
    false,
    {
        "((FUNDCODE IN ('01','03','06') AND RESOURCECODE = '6500' AND OBJECTCODE = '8091') OR ",
        "(FUNDCODE IN ('01','03','06') AND RESOURCECODE = '3310' AND OBJECTCODE = '8181') OR ",
        "(FUNDCODE IN ('01','03','06') AND OBJECTCODE = '8182') OR ",
        "(FUNDCODE IN ('01','03','06') AND RESOURCECODE = '6500' AND OBJECTCODE = '8311') OR ",
        "(FUNDCODE IN ('01','03','06') AND RESOURCECODE = '6500' AND OBJECTCODE = '8319') OR ",
        "(FUNDCODE IN ('01','03','06') AND RESOURCECODE = '6500' AND OBJECTCODE = '8791') OR ",
        "(FUNDCODE IN ('01','03','06') AND RESOURCECODE = '6500' AND OBJECTCODE = '8792') OR ",
        "(FUNDCODE IN ('01','03','06') AND RESOURCECODE = '6500' AND OBJECTCODE = '8793'))  ",
    },
    "SE.ENT.TOTAL.ALLOWANCE",
};

const LedgerRequiresForm LongTermDebt{
    "LTD-IMPORT",
    "F",
    QStringLiteral("If Long-Term Debt amounts are imported/keyed, the Long-Term Debt supplemental "
                   "data must be provided."),
    QStringLiteral("Because Long-Term Debt amounts were imported, Long-Term Debt supplemental "
                   "data (Form DEBT) must be provided."),
    true,
    {
        "((FUNDCODE = '51' AND OBJECTCODE IN "
        "('9711','9712','9713','9719','9730','9740','9770','9775','9780','9790')) OR ",
        "(FUNDCODE = '53' AND  OBJECTCODE IN "
        "('9711','9712','9713','9719','9730','9740','9770','9775','9780','9790')) OR ",
        "(FUNDCODE = '56' AND  OBJECTCODE IN "
        "('9711','9712','9713','9719','9730','9740','9770','9775','9780','9790')) OR ",
        "(FUNDCODE = '52' AND  OBJECTCODE IN "
        "('9711','9712','9713','9719','9730','9740','9770','9775','9780','9790')) OR ",
        "(FUNDCODE BETWEEN '01' and '56' AND  OBJECTCODE IN ('7438','7439')) OR ",
        "(FUNDCODE IN ('01','03','06') AND OBJECTCODE = '8931') OR ",
        "(FUNDCODE IN ('01','03','06','09','11','12','13','15','18','21','25','30','35','40','49') "
        "AND OBJECTCODE = '8971') OR ",
        "(FUNDCODE IN ('01','03','06','09','11','12','13','15','18','21','25','30','35','40','49') "
        "AND OBJECTCODE = '8972'))  ",
    },
    "DEBT.DATETIME.LAST.SAVED",
};

// The two fragments join into "GOALCODE = '6000' AND OBJECTCODE <> '7213'", which applies to every
// fund.
const LedgerRequiresForm RegionalOccupational{
    "ROP-IMPORT",
    "W",
    QStringLiteral("If Regional Occupational Center/Program (ROP) amounts are imported, the ROP "
                   "Fund Balance/Reserves supplemental data must be provided."),
    QStringLiteral("The Regional Occupational Center/Program (ROP) Fund Balance/Reserves "
                   "supplemental data has not been provided. Because ROP amounts  were imported, "
                   "the ROP Fund Balance/Reserves supplemental data must be provided."),
    false,
    {"GOALCODE = '6000' AND ", "OBJECTCODE <> '7213'"},
    "ROP.DATETIME.LAST.SAVED",
};

// A single condition on the resource code, with no fund or object limit.
const LedgerRequiresForm JuvenileCourt{
    "JUV-IMPORT",
    "W",
    QStringLiteral("If Juvenile Court & County Community Schools (JUV) amounts are imported, the "
                   "JUV Fund Balance/Reserves supplemental data must be provided."),
    QStringLiteral("The Juvenile Court & County Community Schools Fund Balance/Reserves "
                   "supplemental data has not been provided. Because JUV amounts were imported, "
                   "the JUV Fund Balance/Reserves supplemental data must be provided."),
    false,
    {"RESOURCECODE IN ('2400','2410','2420')"},
    "JUV.DATETIME.LAST.SAVED",
};

// The group's ledger rows of the data set under review, behind a select list.
QString GroupStatement(const QString& selectList, const LedgerRequiresForm& check,
                       const QString& owner, const QString& key)
{
    // For example, select list "SELECT SUM(VALUEDATA) " and key K give "SELECT SUM(VALUEDATA) FROM
    // <owner>USERGL WHERE K AND ((FUNDCODE ...". The select list must end in a space because
    // "FROM" follows it directly.
    QString sql = selectList + QStringLiteral("FROM ") + owner + QStringLiteral("USERGL WHERE ") +
                  key + QStringLiteral(" AND ");
    // The conditions come last, so the caller can append an ORDER BY.
    for (const char* condition : check.conditions)
        sql += QLatin1String(condition);
    return sql;
}

// Passes when the group's sum lies within -100.00 to 100.00 or the form's
// element holds any text ("0" included); otherwise one exception lists the
// group's rows, each as its account, a tab and its amount.
void RunLedgerRequiresForm(ReviewEngine& engine, const LedgerRequiresForm& check)
{
    // The key string limits both statements to the data set under review, so the sum and the
    // listing cover the same rows.
    ReviewState& s = engine.state();
    const QString owner = engine.app().DBOwner;
    BeginCheck(engine, {QString::fromLatin1(check.TRCID),
                        check.requirement,
                        QString::fromLatin1(check.severity),
                        check.message,
                        AccountHeading1,
                        AccountHeading2,
                        {2880}});

    // absoluteSum picks which sum the statement takes; the row conditions stay the same.
    const QString sumList = check.absoluteSum ? QStringLiteral("SELECT SUM(ABS(VALUEDATA)) ")
                                              : QStringLiteral("SELECT SUM(VALUEDATA) ");
    const Currency sum =
        AmountOf(engine.db().GetValue(GroupStatement(sumList, check, owner, s.TRCKeyString)));
    // The form element is read only when the sum is out of range. A sum of 99.99 passes without
    // reading it; a sum of 150.00 with an empty element fails.
    if (WithinHundred(sum) || !UserElement(engine, QString::fromLatin1(check.element)).isEmpty()) {
        ReportPass(engine);
    } else {
        // The listing repeats the sum's conditions and orders the rows by account, so the
        // exception shows the rows that made the sum.
        const QString listing =
            AccountListing(engine, GroupStatement(QStringLiteral("SELECT ACCOUNT, VALUEDATA "),
                                                  check, owner, s.TRCKeyString) +
                                       QStringLiteral(" ORDER BY ACCOUNT"));
        ReportException(engine, listing);
    }
    // EndCheck runs after either result.
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC_BudgetAdoptionProvided(ReviewEngine& engine)
{
    ReviewState& s = engine.state();
    // LEA type "C" cites E.C. 1622(e); every other type cites E.C. 42127(i).
    const QString statute = s.TRCLEAType == QLatin1String("C") ? QStringLiteral("E.C. 1622(e)")
                                                               : QStringLiteral("E.C. 42127(i)");
    // The check's fields are set on the shared state before TRCManager is called with BeginCheck.
    // Both headings are cleared so none left by an earlier check remain.
    s.CheckTRCID = QStringLiteral("BDGT-ADOPTION-PRVDED");
    s.CheckRequirement = QStringLiteral("In compliance with ") + statute +
                         QStringLiteral(", selection of Budget Adoption cycle must be provided. "
                                        "Check for \"single\" or \"dual\".");
    s.CheckSeverity = QStringLiteral("F");
    s.CheckMessage =
        QStringLiteral("Selection of the Budget Adoption Cycle has not been provided.");
    s.CheckHeading1.clear();
    s.CheckHeading2.clear();
    engine.TRCManager(ReviewEngine::BeginCheck);

    // The value is upper-cased, so "s" and "d" also pass. Empty text, or a word such as "single",
    // fails.
    const QString cycle = UserElement(engine, QStringLiteral("CA.ADOPTION.CYCLE")).toUpper();
    if (cycle == QLatin1String("S") || cycle == QLatin1String("D"))
        ReportPass(engine);
    else
        ReportException(engine, QString());
    engine.TRCManager(ReviewEngine::EndCheck);
}

// Each of these four checks runs one ledger group through the same routine, differing only in the
// group passed.
void TRC_SpecialEducationProvided(ReviewEngine& engine)
{
    RunLedgerRequiresForm(engine, SpecialEducation);
}

void TRC_GenLongTermDebtProvided(ReviewEngine& engine)
{
    RunLedgerRequiresForm(engine, LongTermDebt);
}

void TRC_ROPAmounts(ReviewEngine& engine)
{
    RunLedgerRequiresForm(engine, RegionalOccupational);
}

void TRC_JUVAmounts(ReviewEngine& engine)
{
    RunLedgerRequiresForm(engine, JuvenileCourt);
}

} // namespace wexo::review
