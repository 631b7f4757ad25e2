// Transfer and contribution objects that must net to zero inside a fund,
// with the accounts of every fund that does not.
#include "NetByFundChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

// One object netted fund by fund, the general fund's three funds together.
struct ObjectNet
{
    // The identifier passed to BeginCheck.
    const char* TRCID;
    // A single four-digit object, matched exactly, not as a prefix.
    const char* object;
    const char* requirement;
    const char* message;
};

// Each of the three ObjectNet entries is run by RunObjectNet, fatal or warning as SeverityByPeriod
// decides.
const ObjectNet CatTransfer{
    "CAT-TRANSFER",
    "8998",
    "Transfer of Flexibility Provision Transfers (8998) must net to -0- in all funds "
    "individually.",
    "Transfer of Flexibility Provision Transfers (8998) do not net to -0- by fund.",
};

const ObjectNet UnrestrictedContributions{
    "CONTRIB-UNREST-REV",
    "8980",
    "Contributions from Unrestricted Revenues (Object 8980) must net to -0- by fund.",
    "Contributions from Unrestricted Revenues do not net to -0- by fund.",
};

const ObjectNet RestrictedContributions{
    "CONTRIB-RESTR-REV",
    "8990",
    "Contributions from Restricted Revenues (Object 8990) must net to -0- by fund.",
    "Contributions from Restricted Revenues do not net to -0- by fund.",
};

// Objects 8980 to 8999 of funds 01, 03 and 06.
const QString GeneralFundContributions =
    QStringLiteral("  AND OBJECTCODE BETWEEN   '8980' AND '8999' ");

// The database selects a net only when it lies outside 10.00 of zero.
const QString OutsideTolerance =
    QStringLiteral("HAVING (SUM(VALUEDATA) > 10 or SUM(VALUEDATA) < -10) ");

// The owner prefix joined to the ledger table, with a trailing space so it can be followed
// directly by WHERE.
QString Ledger(ReviewEngine& engine)
{
    return engine.app().DBOwner + QStringLiteral("USERGL ");
}

// Opens a check with the account and amount headings that all four checks share, so each listing
// line is an account mask, a tab and an amount.
void Begin(ReviewEngine& engine, const char* TRCID, const char* requirement,
           const QString& severity, const char* message)
{
    BeginCheck(engine, {QString::fromLatin1(TRCID),
                        QString::fromLatin1(requirement),
                        severity,
                        QString::fromLatin1(message),
                        QStringLiteral("         ACCOUNT"),
                        QStringLiteral("FD - RS -PY- GO - FN - OB ") + TAB +
                            QStringLiteral("     AMOUNT_____"),
                        {1440, 3000}});
}

// One line of a failing fund's listing; every line carries the fund's net.
void ReportLine(ReviewEngine& engine, const QString& detail, Currency net)
{
    // The detail line is kept in the state as well as passed in the arguments.
    ReviewState& s = engine.state();
    s.DetailLine = detail;
    TRCArgs args;
    args.DetailErrorMsg = s.DetailLine;
    args.ErrorMessage = s.CheckMessage;
    args.Value1 = net.toString();
    args.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckException, args);
}

// The accounts of the statement, each with its amount, then the net line.
void ListAccounts(ReviewEngine& engine, const QString& statement, const QVariantList& values,
                  Currency net, const QString& netLine)
{
    // The values are bound to the statement's placeholders; the pooled general fund needs three of
    // them, a single fund one.
    const auto accounts = engine.OpenQuery(statement, values);
    for (; !accounts->Eof(); accounts->MoveNext()) {
        const QVariant amount = accounts->Value(1);
        ReportLine(
            engine,
            FormatMask(accounts->Value(0).toString(), AccountMask) + TAB + AmountText(amount), net);
    }
    ReportLine(engine, netLine, net);
}

// Passes only when no fund failed; EndCheck is called either way.
void End(ReviewEngine& engine, bool failed)
{
    if (!failed)
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

// Lets the database pick the failing funds, then lists the accounts of each one, followed by its
// net line.
void RunObjectNet(ReviewEngine& engine, const ObjectNet& check)
{
    Begin(engine, check.TRCID, check.requirement, SeverityByPeriod(engine.app().CurrentPeriod),
          check.message);

    const QString& key = engine.state().TRCKeyString;
    const QString object = QLatin1String(check.object);
    const QString objectCondition =
        QStringLiteral("  AND OBJECTCODE = '") + object + QStringLiteral("' ");
    const QString pooledObjectCondition =
        QStringLiteral("    AND OBJECTCODE = '") + object + QStringLiteral("' ");
    // Each fund other than 01, 03 and 06 gets its own group, and the three general funds form one
    // aggregate row labeled "01". Because HAVING also filters that ungrouped row, a general fund
    // with no amounts (a null sum) or a balanced one yields no row at all.
    const QString funds =
        QStringLiteral("SELECT fundCODE, SUM(VALUEDATA) AS TOTAL  FROM ") + Ledger(engine) +
        QStringLiteral("  WHERE ") + key + objectCondition +
        QStringLiteral("   AND FUNDCODE NOT IN ('01','03','06')   GROUP BY FUNDCODE   ") +
        OutsideTolerance + QStringLiteral(" UNION  SELECT '01', SUM(VALUEDATA) as TOTAL    FROM ") +
        Ledger(engine) + QStringLiteral("   WHERE ") + key + pooledObjectCondition +
        QStringLiteral("    AND FUNDCODE IN ('01','03','06')    ") + OutsideTolerance +
        QStringLiteral("   ORDER by 1 ");
    const auto failing = engine.OpenQuery(funds);
    // Any returned row is a failing fund, since the HAVING clause already dropped every balanced
    // one.
    const bool failed = failing->RecordCount() > 0;
    for (; !failing->Eof(); failing->MoveNext()) {
        const QString fund = failing->Value(0).toString();
        const Currency net = AmountOf(failing->Value(1));
        // The pooled fund lists the accounts of all three funds.
        const ReviewEngine::FundList funds = ReviewEngine::GetFundString(fund);
        // Uses objectCondition, not the pooled one; the two differ only in spacing.
        const QString accounts = QStringLiteral("SELECT Account, VALUEDATA  FROM ") +
                                 Ledger(engine) + QStringLiteral("  WHERE ") + key +
                                 objectCondition + QStringLiteral("  and FUNDCODE IN ") +
                                 funds.text + QStringLiteral(" ORDER BY Account ");
        // For a fund 02 net of 25.00 the closing line reads "Net Fund 02", two tabs, then the
        // formatted 25.00.
        ListAccounts(engine, accounts, funds.values, net,
                     QStringLiteral("Net Fund ") + fund + TAB + TAB +
                         ReviewEngine::FormatAmount(net) + CRLF);
    }
    End(engine, failed);
}

} // namespace

void TRC_Cat_Transfer(ReviewEngine& engine)
{
    RunObjectNet(engine, CatTransfer);
}

void TRC_Contrib_Unrest_Rev(ReviewEngine& engine)
{
    RunObjectNet(engine, UnrestrictedContributions);
}

void TRC_Contrib_Restr_Rev(ReviewEngine& engine)
{
    RunObjectNet(engine, RestrictedContributions);
}

// Nets objects 8980 through 8999 together in the general fund only, and is always fatal, whatever
// the period.
void TRC3c_Unrestricted_Restricted_Revenues_01_8980_8999(ReviewEngine& engine)
{
    Begin(engine, "CONTRIBUTIONS",
          "Contributions from Unrestricted and Restricted Revenues (8980-8999) must net to -0- "
          "in the General Fund.",
          QStringLiteral("F"),
          "Contributions from Unrestricted and Restricted Revenues do not net to -0- in the "
          "General Fund.");

    const QString& key = engine.state().TRCKeyString;
    // The general fund's three funds net as one, as in every pooled check.
    const QString funds = QStringLiteral("SELECT '01', SUM(VALUEDATA) AS TOTAL  FROM ") +
                          Ledger(engine) + QStringLiteral("  WHERE ") + key +
                          GeneralFundContributions +
                          QStringLiteral("  aND FUNDCODE IN ('01','03','06')  ") + OutsideTolerance;
    const auto failing = engine.OpenQuery(funds);
    const bool failed = failing->RecordCount() > 0;
    // At most one row comes back, so the net is read from the current record without a loop.
    if (failed) {
        const Currency net = AmountOf(failing->Value(1));
        const QString accounts = QStringLiteral("SELECT Account, VALUEDATA  FROM ") +
                                 Ledger(engine) + QStringLiteral("  WHERE ") + key +
                                 GeneralFundContributions +
                                 QStringLiteral("and FUNDCODE IN ('01','03','06')  ORDER BY "
                                                "Account ");
        // No values are bound, since the fund list is written into the statement, and the net line
        // names no fund.
        ListAccounts(engine, accounts, {}, net,
                     QStringLiteral("Net:") + TAB + TAB + ReviewEngine::FormatAmount(net));
    }
    // A balanced general fund passes here.
    End(engine, failed);
}

} // namespace wexo::review
