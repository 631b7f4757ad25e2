/*
 * Loads the sample template workbooks for one fixed agency through the engine's load steps, once
 * for each database engine, and checks the text, formats and print settings that result. The
 * fixture's load sets the agency in the shared state and reads the template file into the book. It
 * then runs the engine steps in a fixed order: application values, workbook values, defined names,
 * each sheet's values, and a scan of every sheet. expectShown compares the shown text of each
 * listed A1 cell. A separate test reads the sample form rows and checks that they name existing
 * template files and that their account codes split into their segment columns.
 */
#include "EngineFixture.h"
#include "db/SampleData.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/io/WorkbookImport.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QColor>
#include <QFileInfo>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// The sample templates filled for the sample agency of the sample data,
// through the engine's steps in the order a load takes them.
class SampleTemplates : public DatabaseFixture
{
protected:
    // Set in the constructor so the option is already on when gtest later calls SetUp.
    SampleTemplates() { options.sampleForms = true; }

    // The agency code and name set here are the ones the expected texts below carry, such as the
    // page header "Fernhollow Elementary School District (12346)".
    void load(const QString& file, const QString& formAbbr)
    {
        state.CurrentLEA = QStringLiteral("12346");
        state.CurrentLEAName = QStringLiteral("Fernhollow Elementary School District");
        sheet::WorkbookImport::read(book, QStringLiteral(WEXO_TEMPLATES_DIR "/") + file);
        engine->setFormAbbr(formAbbr);
        engine->setFundName(QStringLiteral("General Fund"));
        engine->LoadAppValues();
        engine->RetrieveWorkbookValues();
        engine->LoadDefinedNameValues();
        // Sheets are numbered from 1, and each is made current first because LoadSheetValues takes
        // no sheet argument.
        for (int i = 1; i <= book.sheetCount(); ++i) {
            book.setCurrentSheet(i);
            engine->LoadSheetValues();
        }
        // Scanning starts only after every sheet has loaded its values. A failing ASSERT_TRUE here
        // returns from load only, so the calling test still runs its checks afterwards.
        for (int i = 1; i <= book.sheetCount(); ++i) {
            book.setCurrentSheet(i);
            ASSERT_TRUE(engine->ScanSheet(i, book.sheetCount()));
        }
        // Leaves sheet 1 current for the checks that follow.
        book.setCurrentSheet(1);
    }

    // Cells by reference and the text they should show.
    void expectShown(const std::vector<std::pair<const char*, const char*>>& cells)
    {
        for (const auto& [reference, text] : cells) {
            // Only the top-left cell of the parsed area is compared, so "C6" checks row 6, column
            // 3. A reference that does not parse stops this helper.
            const auto area = sheet::A1Reference::parseArea(QString::fromUtf8(reference));
            ASSERT_TRUE(area) << reference;
            EXPECT_EQ(shown(area->r1, area->c1), QString::fromUtf8(text)) << reference;
        }
    }
};

// Runs every SampleTemplates test once for each engine from allEngines, naming each run with
// engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, SampleTemplates, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

TEST_P(SampleTemplates, BudgetSummaryShowsTheSampleFigures)
{
    // The form abbreviation passed here appears again in the page header checked below, as "-
    // 01SUM -".
    load(QStringLiteral("01SUM.xlsx"), QStringLiteral("01SUM"));
    expectShown({
        {"B3", "Fernhollow Elementary School District, Marrow County (School District)"},
        {"C5", "Budget 2003-04"},
        {"C6", "6,412,350.00"}, // 4c
        {"D6", "6,201,880.00"},
        {"C10", "100,300.00"}, // a like pattern
        {"C11", "9,698,850.00"},
        {"C12", "5,591,340.00"}, // 4a
        {"D12", "5,452,000.00"},
        {"C13", "967,050.00"}, // 4b
        {"C14", "5,102,440.00"},
        {"D14", "4,980,700.00"},
        {"E15", "24"},
        {"C16", "1842"},    // row directive
        {"E17", "1771.45"}, // column directive
        {"C18", "96.5"},
        {"C19", "5,987,310.00"},
        {"C20", "8,247,990.50"},
        {"C21", "1,748.92"},
        {"C23", "Dana Whitcomb"}, // bc_1
        {"C24", "Fernhollow Elementary School District"},
        {"C25", "Dana Whitcomb"},
        {"C26", "General Fund Budget Summary"},
        {"C27", "General Fund"},
    });
    // "&C" is the spreadsheet header code for centred text. It is followed by agency name, code,
    // form abbreviation and title.
    EXPECT_EQ(sheet().printSettings().header,
              QStringLiteral("&CFernhollow Elementary School District (12346) - 01SUM - July 1 "
                             "Budget (Single Adoption)"));
    EXPECT_EQ(engine->HeaderFY(), QStringLiteral("2003"));
}

TEST_P(SampleTemplates, AgencyListLoadsRecordSetsAndInstructions)
{
    // The script answers the one input prompt for the preparer's name, and that answer is the text
    // expected in C5.
    ScopedDialogScript dialogs;
    dialogs
        ->expectInput(TextMatch::exact(QStringLiteral("Preparer")),
                      TextMatch::exact(QStringLiteral("Name of the person preparing this list")))
        .answer(QStringLiteral("Dana Whitcomb"));
    load(QStringLiteral("AGYLIST.ods"), QStringLiteral("AGYLIST"));
    expectShown({
        {"C4", "Agencies of Marrow County"},
        {"C5", "Dana Whitcomb"},
        {"C6", "17"},
        {"K9", "Form 001"},
        {"K10", "01"},
        {"L10", "01ENT"},
        {"L11", "General Fund Figures Entered by the Agency"},
        {"C7", "4"},
        {"B14", "001"},
        {"C14", "12100"},
        {"D15", "Brightwater Unified School District"},
        {"B17", "004"},
        {"E17", "D"},
    });
    EXPECT_TRUE(sheet().isRowHidden(13));
    EXPECT_TRUE(sheet().isColHidden(8));
    EXPECT_TRUE(sheet().isColHidden(10));
    // Each column keeps its own width: the agency's name gets the wide one.
    for (const auto& [col, points] : {std::pair{2, 70.0}, {3, 72.0}, {4, 260.0}, {5, 50.0}})
        EXPECT_NEAR(sheet().colWidth(col), points, 1.0) << col;
    EXPECT_FALSE(sheet().format(5, 3).locked);
    // The title and the labels are bold; what was loaded beside them is not.
    for (const auto& [row, col, bold] : {std::tuple{2, 2, true},
                                         {2, 5, true},
                                         {9, 7, true},
                                         {12, 2, true},
                                         {4, 3, false},
                                         {14, 3, false}})
        EXPECT_EQ(sheet().format(row, col).bold, bold) << row << "," << col;
    EXPECT_EQ(sheet().format(12, 4).patternStyle, 1);
    // The heading row is shaded light yellow, not filled black.
    EXPECT_EQ(sheet().format(12, 4).patternForeground, QColor(255, 255, 204));
    EXPECT_EQ(sheet().format(12, 4).borders[sheet::CellFormat::Bottom].style,
              sheet::CellFormat::Medium);
    // The title's red double underline runs under the whole title.
    for (int col = 2; col <= 5; ++col) {
        EXPECT_EQ(sheet().format(2, col).borders[sheet::CellFormat::Bottom].style,
                  sheet::CellFormat::Double)
            << col;
        EXPECT_EQ(sheet().format(2, col).borders[sheet::CellFormat::Bottom].color,
                  QColor(255, 0, 0))
            << col;
    }
    // The forms stand right of the agency list and print on the pages after
    // it, their labels in column G at the left of every such page.
    EXPECT_EQ(sheet().printSettings().colBreaks, QList<int>{7});
    // The print title range is the single column G (7), the same column the break list holds.
    EXPECT_EQ(sheet().printSettings().titleColFirst, 7);
    EXPECT_EQ(sheet().printSettings().titleColLast, 7);
    // Column F, just left of the forms' label column, is hidden.
    EXPECT_TRUE(sheet().isColHidden(6));
}

// The sample forms' rows agree with the templates and with themselves.
TEST(SampleFormRows, NameTheTemplatesAndKeepAccountsWhole)
{
    // Counts FORM rows over the whole sample form set; 17 are expected at the end.
    int forms = 0;
    for (const schema::SampleTable& t :
         schema::SampleData::load(true, schema::SampleData::Set::Forms)) {
        // Each FORM row must name a county, a district and a JPA template that exists under the
        // templates directory.
        if (t.table == u"FORM") {
            for (const QVariantList& row : t.rows) {
                for (const char* column : {"CountyFile", "DistrictFile", "JPAFile"}) {
                    // Columns are found by name, so their order in the table does not matter.
                    const QString file = row[t.columns.indexOf(QLatin1String(column))].toString();
                    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(WEXO_TEMPLATES_DIR "/") + file))
                        << file.toStdString();
                }
                ++forms;
            }
        }
        // Every table with an account column is checked, FORM included; tables without one are
        // skipped.
        const qsizetype account = t.columns.indexOf(QStringLiteral("account"));
        if (account < 0)
            continue;
        // Start and length of the six segments of the 19-character code. 2+4+1+4+4+4 = 19, so the
        // segments cover the whole code with no gap. For example, the third segment is the one
        // character at index 6.
        const std::pair<qsizetype, qsizetype> segments[] = {{0, 2}, {2, 4},  {6, 1},
                                                            {7, 4}, {11, 4}, {15, 4}};
        for (const QVariantList& row : t.rows) {
            const QString code = row[account].toString();
            // Stops the whole test at the first code that is not 19 characters long.
            ASSERT_EQ(code.size(), 19);
            // The six segment columns are expected right after the account column, in segment
            // order. account+1 holds characters 0–1, and account+6 holds characters 15–18.
            for (qsizetype s = 0; s < 6; ++s)
                EXPECT_EQ(row[account + 1 + s].toString(),
                          code.mid(segments[s].first, segments[s].second))
                    << code.toStdString();
        }
    }
    EXPECT_EQ(forms, 17);
}

} // namespace
