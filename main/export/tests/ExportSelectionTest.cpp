/*
 * Tests for ExportSelection, which works out which period, fiscal year and column-code data sets
 * may be exported and which of them are chosen for the LEAs the user picks. The static ExportPairs
 * and ValidPFC are checked against fixed years. The fixture tests fill a database, call Build, and
 * read the results back through ListLEA, SelectedLEAs, dataSets and listAll. Changes to the LEA
 * rows' flags reach the data sets only after SelectionSettled runs.
 */
#include "main/export/ExportSelection.h"

#include "ExportFixture.h"

using wexo::exporting::ExportPair;
using wexo::exporting::ExportSelection;
using wexo::submission::DataKind;

namespace {

TEST(ExportPairs, PerPeriod)
{
    // Every case passes the same three years, so only the period varies.
    const auto pairs = [](const char* period) {
        return ExportSelection::ExportPairs(QString::fromLatin1(period), QStringLiteral("2003"),
                                            QStringLiteral("2002"), QStringLiteral("2003"));
    };
    // The two pairs come back in a set order, with 2002 BA first.
    EXPECT_EQ(pairs("A"), (QList<ExportPair>{{"2002", "BA"}, {"2003", "BB"}}));
    EXPECT_EQ(pairs("BD1"), (QList<ExportPair>{{"2003", "BB"}, {"2002", "BE"}}));
    EXPECT_EQ(pairs("BD2"), (QList<ExportPair>{{"2003", "BB"}, {"2002", "BE"}, {"2002", "BA"}}));
    // An unknown period yields no pairs, not an error.
    EXPECT_TRUE(pairs("X9").isEmpty());

    const QList<ExportPair> interim = pairs("I2");
    // 44 = 11 years × 4 column codes, grouped by code. Index 10 is the last year of IA (2013) and
    // index 11 starts IB at 2003.
    ASSERT_EQ(interim.size(), 44);
    EXPECT_EQ(interim.first(), (ExportPair{"2003", "IA"}));
    EXPECT_EQ(interim[10], (ExportPair{"2013", "IA"}));
    EXPECT_EQ(interim[11], (ExportPair{"2003", "IB"}));
    EXPECT_EQ(interim.last(), (ExportPair{"2013", "IP"}));
}

// For period A, a year is admitted only with its own column code. 2002 BA and 2003 BB pass, but a
// crossed pair such as 2003 BA fails.
TEST(ValidPFC, AdmitsThePeriodsDataSets)
{
    wexo::shell::AppState app;
    app.BudgetFY = QStringLiteral("2003");
    app.ActualsFY = QStringLiteral("2002");
    wexo::WexodBU db;
    const ExportSelection selection(app, db);
    struct Case
    {
        const char* period;
        const char* year;
        const char* colCode;
        bool valid;
    };
    // I1 2015 and I3 1990 pass even though neither year is among I2's pairs from 2003 to 2013. The
    // last three rows show that the period, year and code are compared exactly, with no change of
    // case and no trimming.
    const Case cases[] = {
        {"A", "2002", "BA", true},   {"A", "2003", "BB", true},    {"A", "2003", "BA", false},
        {"A", "2002", "BB", false},  {"A", "2002", "BE", false},   {"BS1", "2003", "BB", true},
        {"BD1", "2002", "BE", true}, {"BD1", "2002", "BA", false}, {"BD2", "2002", "BA", true},
        {"BD2", "2002", "BE", true}, {"BD2", "2003", "BE", false}, {"I1", "2015", "IB", true},
        {"I3", "1990", "IP", true},  {"I2", "2003", "BB", false},  {"X", "2003", "BB", false},
        {"a", "2002", "BA", false},  {"A", " 2002", "BA", false},  {"A", "2002", "ba", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selection.ValidPFC(QString::fromLatin1(c.period), QString::fromLatin1(c.year),
                                     QString::fromLatin1(c.colCode)),
                  c.valid)
            << c.period << ' ' << c.year << ' ' << c.colCode;
    }
}

class ExportSelectionTest : public ExportFixture
{
};

TEST_P(ExportSelectionTest, ListsTheLEAsOfThePeriodWithTheCurrentOneSelected)
{
    // 12346 has only a check log row, yet it is still listed.
    addLine(QStringLiteral("12345"), QStringLiteral("2002"), QStringLiteral("BA"),
            QStringLiteral("0100000000000008011"), QStringLiteral("10"));
    addCheckLog(QStringLiteral("12346"), 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"),
                QStringLiteral("01"), QStringLiteral("x"));
    // Data of another period, and of an LEA without an LEA row.
    addLine(QStringLiteral("12347"), QStringLiteral("2003"), QStringLiteral("BB"),
            QStringLiteral("0100000000000008011"), QStringLiteral("10"), QStringLiteral("'I'"),
            QStringLiteral("BD1"));
    // 99999 has data but no LEA row, so it is left out.
    addLine(QStringLiteral("99999"), QStringLiteral("2002"), QStringLiteral("BA"),
            QStringLiteral("0100000000000008011"), QStringLiteral("10"));

    ExportSelection selection(data->state, *data->db);
    selection.Build();
    QStringList rows;
    for (const auto& row : selection.ListLEA())
        rows << row.text() + (row.selected ? QStringLiteral(" *") : QString());
    // Ordered by name.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("12345\tBrightwater Unified School District *"),
                                 QStringLiteral("12346\tFernhollow Elementary School District")}));
    // SelectedLEAs wraps each chosen LEA in commas, so ",12345," holds one LEA.
    EXPECT_EQ(selection.SelectedLEAs(), QStringLiteral(",12345,"));
}

TEST_P(ExportSelectionTest, SelectsOnlyTheAdmittedDataSetsOfSelectedLEAs)
{
    const QString lea = QStringLiteral("12345");
    const QString account = QStringLiteral("0100000000000008011");
    addLine(lea, QStringLiteral("2002"), QStringLiteral("BA"), account, QStringLiteral("1"));
    addLine(lea, QStringLiteral("2003"), QStringLiteral("BA"), account, QStringLiteral("1"));
    addLine(lea, QStringLiteral("2003"), QStringLiteral("BB"), account, QStringLiteral("1"),
            QStringLiteral("'I'"), QStringLiteral("BD1"));
    addCheckLog(lea, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                QStringLiteral("x"));
    addLine(QStringLiteral("12346"), QStringLiteral("2002"), QStringLiteral("BA"), account,
            QStringLiteral("1"));

    ExportSelection selection(data->state, *data->db);
    selection.Build();
    QStringList flags;
    // The ledger lists every data set of every LEA. Only those of selected LEAs that ValidPFC
    // admits for period A are flagged. 2003 BA fails that check, and BD1 belongs to another
    // period.
    for (const auto& row : selection.dataSets(DataKind::Ledger))
        flags << row.leaid + u' ' + row.fiscalYear + u' ' + row.period + u' ' + row.colCode +
                     (row.selected ? QStringLiteral(" *") : QString());
    EXPECT_EQ(flags, (QStringList{
                         QStringLiteral("12345 2002 A BA *"), QStringLiteral("12345 2003 A BA"),
                         QStringLiteral("12345 2003 BD1 BB"), QStringLiteral("12346 2002 A BA")}));
    // The data set is listed once for each table that holds it, the ledger's
    // row first.
    const QString line = QStringLiteral("12345\tBrightwater Unified School District\t2002/03\t"
                                        "Unaudited Actuals\tUnaudited Actuals\t2002\tA\tBA");
    // listAll gives one line for each flagged data set in each table. Here the ledger and the
    // check log both hold 2002 BA.
    EXPECT_EQ(selection.listAll(), (QStringList{line, line}));

    // Clicks change the rows' flags; the data sets follow once the
    // selection is settled.
    selection.ListLEA()[0].selected = false;
    selection.ListLEA()[1].selected = true;
    // Before SelectionSettled, listAll still reflects the old flags.
    EXPECT_EQ(selection.listAll().size(), 2);
    selection.SelectionSettled();
    EXPECT_EQ(selection.SelectedLEAs(), QStringLiteral(",12346,"));
    ASSERT_EQ(selection.listAll().size(), 1);
    EXPECT_TRUE(selection.listAll().first().startsWith(QStringLiteral("12346\t")));
}

TEST_P(ExportSelectionTest, CurrentLEAWithoutDataSelectsNothing)
{
    addLine(QStringLiteral("12346"), QStringLiteral("2002"), QStringLiteral("BA"),
            QStringLiteral("0100000000000008011"), QStringLiteral("1"));
    ExportSelection selection(data->state, *data->db);
    selection.Build();
    EXPECT_FALSE(selection.anySelected());
    // With no LEA selected, SelectedLEAs is just one comma.
    EXPECT_EQ(selection.SelectedLEAs(), QStringLiteral(","));
    EXPECT_TRUE(selection.listAll().isEmpty());
}

// Runs each ExportSelectionTest case once for every database engine parameter.
EXPORT_ENGINES(ExportSelectionTest);

} // namespace
