#include "UpdateTestDatabase.h"
#include "platform/ui/ScopedDialogScript.h"
#include "update/UpdateDB.h"
#include "update/UpdateFiles.h"

using namespace wexo;
using namespace wexo::update;
using namespace wexo::update::test;

namespace {

class SampleUpdateTest : public UpdateTest
{
protected:
    bool sampleRows() const override { return true; }
};

// The single codes of every LEA type with their names: as the sample
// database holds them in use in the budget year 2003 (or the year before),
// and as an update gives them.
const QString SampleCodesInUse = QStringLiteral(
    "SELECT leatype, validationtype, element1, name FROM {P}VALIDATION WHERE validationtype IN "
    "('FU', 'RS', 'GO', 'FN', 'OB') AND (beginuse <= 2003 OR beginuse IS NULL) AND (enduse >= "
    "2002 OR enduse IS NULL) ORDER BY leatype, validationtype, element1");

TEST_P(SampleUpdateTest, TheSampleFolderGivesTheSampleDatabasesCodesAndNames)
{
    const QString folder = QStringLiteral(WEXO_SAMPLE_UPDATE_DIR);
    ASSERT_FALSE(UpdateFiles::List(folder).isEmpty());
    const QList<QStringList> sample = database->rows(SampleCodesInUse);
    const QList<QStringList> samplePairs = database->rows(QStringLiteral(
        "SELECT leatype, validationtype, element1, element2 FROM {P}VALIDATION WHERE "
        "LENGTH(validationtype) = 4 ORDER BY leatype, validationtype, element1, element2"));

    UpdateDB update;
    database->login(update);
    ui::ScopedDialogScript dialogs;
    dialogs->expectMessage("Completed", "The validation table has been updated.");
    ASSERT_EQ(update.BeginUpdate(folder, database->dataSourceIn(), QStringLiteral("2003")), 0);

    // Every code and name the update gives is one of the sample database.
    const QList<QStringList> updated = database->rows(SampleCodesInUse);
    ASSERT_FALSE(updated.isEmpty());
    for (const QStringList& row : updated)
        EXPECT_TRUE(sample.contains(row)) << row.join(u' ').toStdString();
    // Every pair of the sample database is one of the update's.
    const QList<QStringList> pairs = database->rows(QStringLiteral(
        "SELECT leatype, validationtype, element1, element2 FROM {P}VALIDATION WHERE "
        "LENGTH(validationtype) = 4 ORDER BY leatype, validationtype, element1, element2"));
    for (const QStringList& row : samplePairs)
        EXPECT_TRUE(pairs.contains(row)) << row.join(u' ').toStdString();
}

// An update from the sample folder gives the sample table back, every row
// with every column: the folder and the table agree row for row.
TEST_P(SampleUpdateTest, TheSampleFolderGivesTheSampleTableBackRowForRow)
{
    const QList<QStringList> sample = database->validation();
    ASSERT_FALSE(sample.isEmpty());

    UpdateDB update;
    database->login(update);
    ui::ScopedDialogScript dialogs;
    dialogs->expectMessage("Completed", "The validation table has been updated.");
    ASSERT_EQ(update.BeginUpdate(QStringLiteral(WEXO_SAMPLE_UPDATE_DIR), database->dataSourceIn(),
                                 QStringLiteral("2003")),
              0);

    const QList<QStringList> updated = database->validation();
    for (const QStringList& row : sample)
        EXPECT_TRUE(updated.contains(row)) << "lost or changed: " << row.join(u',').toStdString();
    for (const QStringList& row : updated)
        EXPECT_TRUE(sample.contains(row)) << "added or changed: " << row.join(u',').toStdString();
    EXPECT_EQ(updated.size(), sample.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, SampleUpdateTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

} // namespace
