// A ledger row without an amount, as every listing of a failing check shows
// it: "(NO VALUE)" in the amount column, never 0.00.
#include "ReviewFixture.h"

namespace wexo::review::test {

class ListingAmountsTest : public ReviewTest
{
public:
    void clear()
    {
        // USERELEMENT is cleared along with the ledger, log and catalogue tables.
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    void gl(const QString& account, const QString& value)
    {
        // Every row goes to year 2003, period BD1, column BB.
        addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"), account,
                  value);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, ListingAmountsTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

TEST_P(ListingAmountsTest, MissingAmountShowsNoValue)
{
    // "(NO VALUE)" has 10 characters. Padding six spaces on the left fills the same 16-character
    // field as an amount like "           25.00".
    const QString noValue = QStringLiteral("(NO VALUE)").rightJustified(16, u' ');
    struct Case
    {
        const char* TRCID;
        PhaseOption phase;
        // Account and amount; "null" for none. The first row makes the
        // check fail.
        std::vector<std::pair<QString, const char*>> rows;
        // Fragment the report must contain. Most end in CRLF; CHECKOBJECT's is only the padded
        // marker, and DP-REDISTRIBUTE's has no line end.
        QString line;
    };
    // INTERFD-IN-OUT lists fund, object, a 16-dash column and then the amount. The other listings
    // show the full account with dashes.
    const Case cases[] = {
        {"SE-IMPORT",
         PhaseOption::Supplemental,
         {{Account("01", "6500", "0000", "0000", "8091"), "1500"},
          {Account("06", "3310", "0000", "0000", "8181"), "null"}},
         "06-3310-0-0000-0000-8181\t" + noValue + "\r\n"},
        {"INTERFD-IN-OUT",
         PhaseOption::GeneralLedger,
         {{Account("13", "0000", "0000", "0000", "8910"), "1000"},
          {Account("01", "0000", "0000", "0000", "7620"), "null"}},
         "01\t7620\t" + QString(16, u'-') + "\t" + noValue + "\r\n"},
        {"CAT-TRANSFER",
         PhaseOption::GeneralLedger,
         {{Account("12", "0000", "0000", "0000", "8998"), "500"},
          {Account("12", "0001", "0000", "0000", "8998"), "null"}},
         "12-0001-0-0000-0000-8998\t" + noValue + "\r\n"},
        {"CHECKOBJECT",
         PhaseOption::Import,
         {{Account("01", "0000", "0000", "0000", "1234"), "null"}},
         noValue},
        {"DP-REDISTRIBUTE",
         PhaseOption::Supplemental,
         {{Account("01", "0000", "0000", "7700", "1100"), "null"}},
         "01-0000-0-0000-7700-1100\t" + noValue},
        {"BD-SUPT-VS-ADMIN",
         PhaseOption::Supplemental,
         {{Account("01", "0000", "0000", "7200", "1100"), "1000"},
          {Account("01", "0000", "0000", "7100", "1100"), "null"}},
         "01-0000-0-0000-7100-1100\t" + noValue + "\r\n"},
        {"BD-SUPT-VS-ADMIN-C",
         PhaseOption::Supplemental,
         {{Account("01", "0000", "0000", "7200", "1100"), "1000"},
          {Account("01", "0000", "0000", "7100", "1100"), "null"}},
         "01-0000-0-0000-7100-1100\t" + noValue + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TRCID);
        // Each case starts from empty tables.
        clear();
        // Rows of the data set that no check lists.
        gl(Account("01", "0000", "0000", "1000", "1100"), "5");
        for (const auto& [account, value] : c.rows)
            gl(account, QLatin1String(value));
        // Only the case's phase is run, with one check.
        runStandardChecks(c.phase, {QLatin1String(c.TRCID)});
        const QString report = engine->report().plainText();
        EXPECT_TRUE(report.contains(c.line)) << report.toStdString();
    }
}

} // namespace wexo::review::test
