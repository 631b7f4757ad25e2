#include "EngineFixture.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// A form of the sample data set (2003 "BB" is its header data set) with
// room for inserted columns before F (template column H, headings in row 3)
// and inserted rows before row 12 (template row 14, headings in column 3),
// and a two-row block group over rows 5 and 6 with its counter in C2 and
// its base row 20 in C3.
class Reload : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped())
            return;
        book.defineName(QStringLiteral("HeaderFY"), QStringLiteral("2003"));
        book.defineName(QStringLiteral("HeaderColCode"), QStringLiteral("\"BB\""));
        engine->RetrieveWorkbookValues();
        put(1, 8, QStringLiteral("template column"));
        put(14, 1, QStringLiteral("template row"));
        put(2, 3, QStringLiteral("0"));
        put(3, 3, QStringLiteral("20"));
        put(5, 5, QStringLiteral("L.{LINE}"));
        book.defineName(QStringLiteral("Pair"), QStringLiteral("\"x;C2;C3;5;PAIR.COUNT;2;2\""));
        book.defineName(QStringLiteral("Single"), QStringLiteral("\"x;C2;C3;5;ONE.COUNT;2\""));
    }
    void columnNames()
    {
        book.defineName(QStringLiteral("InsertColBeforeNum"),
                        QStringLiteral("COLUMN(Sheet1!$F$1)"));
        book.defineName(QStringLiteral("InsertColCopyNum"), QStringLiteral("COLUMN(Sheet1!$H$1)"));
        book.defineName(QStringLiteral("InsertColHeadRowNum"), QStringLiteral("3"));
    }
    void rowNames()
    {
        book.defineName(QStringLiteral("InsertRowBeforeNum"), QStringLiteral("ROW(Sheet1!$A$12)"));
        book.defineName(QStringLiteral("InsertRowCopyNum"), QStringLiteral("ROW(Sheet1!$A$14)"));
        book.defineName(QStringLiteral("InsertRowHeadColNum"), QStringLiteral("3"));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, Reload, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

TEST_P(Reload, SavedColumnsComeBackInNumberOrderWithTheirGaps)
{
    columnNames();
    for (const char* n : {"010", "001", "1000", "003"})
        addElement(QStringLiteral("01CS.1.C.%1.HEADING").arg(QString::fromUtf8(n)),
                   QStringLiteral("Heading %1").arg(QString::fromUtf8(n)));
    addElement(QStringLiteral("01CS.2.C.002.HEADING"), QStringLiteral("other sheet"));
    engine->LoadInsertedColumns();
    const char* numbers[] = {"001", "003", "010", "1000"};
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::fromUtf8(numbers[k]);
        EXPECT_EQ(shown(1, 6 + k), QStringLiteral(".C.%1,2003,BB]").arg(n));
        EXPECT_EQ(shown(3, 6 + k), QStringLiteral("Heading %1").arg(n));
    }
    EXPECT_EQ(shown(1, 12), QStringLiteral("template column"));
    EXPECT_TRUE(sheet().isColHidden(12));
}

TEST_P(Reload, FirstColumnAndMissingNames)
{
    struct Case
    {
        const char* name;
        bool before, copy;
        const char* firstCol;
        const char* tail; // of column 6; null: the sheet is untouched
    };
    book.defineName(QStringLiteral("InsertColHeadRowNum"), QStringLiteral("3"));
    const Case cases[] = {
        {"first column with none saved", true, true, "TRUE", ".C.001,2003,BB]"},
        {"no first column", true, true, nullptr, nullptr},
        {"no copy column", true, false, "TRUE", nullptr},
        {"no insertion column", false, true, "TRUE", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int col = 6; col <= 9; ++col)
            sheet().clearCell(1, col);
        put(1, 8, QStringLiteral("template column"));
        sheet().setColHidden(8, false);
        for (const char* name : {"InsertColBeforeNum", "InsertColCopyNum", "InsertFirstCol"})
            if (book.hasName(QString::fromUtf8(name)))
                book.removeName(QString::fromUtf8(name));
        if (c.before)
            book.defineName(QStringLiteral("InsertColBeforeNum"),
                            QStringLiteral("COLUMN(Sheet1!$F$1)"));
        if (c.copy)
            book.defineName(QStringLiteral("InsertColCopyNum"),
                            QStringLiteral("COLUMN(Sheet1!$H$1)"));
        if (c.firstCol)
            book.defineName(QStringLiteral("InsertFirstCol"), QString::fromUtf8(c.firstCol));
        engine->LoadInsertedColumns();
        if (c.tail) {
            EXPECT_EQ(shown(1, 6).toStdString(), c.tail);
            EXPECT_EQ(sheet().entry(3, 6), QString());
            EXPECT_TRUE(sheet().isColHidden(9));
        } else {
            EXPECT_EQ(shown(1, 8), QStringLiteral("template column"));
            EXPECT_EQ(shown(1, 6), QString());
            EXPECT_EQ(sheet().isColHidden(8), c.before && c.copy);
        }
    }
}

TEST_P(Reload, SavedRowsComeBackWithTheirHeads)
{
    rowNames();
    addElement(QStringLiteral("01CS.1.R.002.HEADING"), QStringLiteral("Two"));
    addElement(QStringLiteral("01CS.1.R.001.HEADING"), QStringLiteral("One"));
    engine->LoadInsertedRows();
    EXPECT_EQ(shown(12, 1), QStringLiteral("[RW,,USEL,01CS.1.R.001"));
    EXPECT_EQ(shown(12, 3), QStringLiteral("One"));
    EXPECT_EQ(shown(13, 1), QStringLiteral("[RW,,USEL,01CS.1.R.002"));
    EXPECT_EQ(shown(13, 3), QStringLiteral("Two"));
    EXPECT_TRUE(sheet().isRowHidden(16));
}

TEST_P(Reload, BlocksComeBackFromTheirSavedCount)
{
    addElement(QStringLiteral("PAIR.COUNT"), QStringLiteral("2"));
    addElement(QStringLiteral("ONE.COUNT"), QStringLiteral("0"));
    book.defineName(QStringLiteral("InsertFormRow1_1"), QStringLiteral("Pair"));
    book.defineName(QStringLiteral("InsertFormRow1_3"), QStringLiteral("Pair"));
    engine->LoadFormInsertedRows();
    // Two blocks of two rows after row 20, numbered 001 to 004; the third
    // name is past the end of the list.
    EXPECT_EQ(shown(2, 3), QStringLiteral("2"));
    for (int k = 0; k < 4; ++k) {
        const int row = 21 + k;
        EXPECT_EQ(shown(row, 5),
                  k % 2 == 0 ? QStringLiteral("L.%1").arg(k + 1, 3, 10, QChar(u'0')) : QString())
            << row;
    }
    EXPECT_EQ(shown(25, 5), QString());

    // A count of 0 or no count element re-creates nothing and leaves the
    // counter alone.
    for (const char* group : {"Single", "None"}) {
        put(2, 3, QStringLiteral("7"));
        if (QString::fromUtf8(group) == QLatin1String("None"))
            book.defineName(QStringLiteral("None"), QStringLiteral("\"x;C2;C3;5;NO.COUNT;2\""));
        book.defineName(QStringLiteral("InsertFormRow1_1"), QString::fromUtf8(group));
        const int lastRow = sheet().lastRow();
        engine->LoadFormInsertedRows();
        EXPECT_EQ(shown(2, 3), QStringLiteral("7")) << group;
        EXPECT_EQ(sheet().lastRow(), lastRow) << group;
    }
}

// Saved blocks of a group whose fields 6 and 7 hold text come back as the
// sheet buttons appended them (field 7 "2rows": two rows a block), where
// the load gave up and closed the form.
TEST_P(Reload, BlockFieldsReadTheNumberTheyBeginWith)
{
    ScopedDialogScript dialogs;
    addElement(QStringLiteral("PAIR.COUNT"), QStringLiteral("2"));
    book.defineName(QStringLiteral("Loose"), QStringLiteral("\"x;C2;C3;5;PAIR.COUNT;x;2rows\""));
    book.defineName(QStringLiteral("InsertFormRow1_1"), QStringLiteral("Loose"));
    engine->LoadFormInsertedRows();
    dialogs.verify();
    EXPECT_FALSE(engine->LoadCancelled());
    EXPECT_EQ(shown(2, 3), QStringLiteral("2"));
    EXPECT_EQ(shown(21, 5), QStringLiteral("L.001"));
    EXPECT_EQ(shown(23, 5), QStringLiteral("L.003"));
}

// Field 4 is read by its leading number too: a saved block of a group whose
// template row is "5x" comes back, where the load was cancelled and the form
// could not open. A group that still cannot be placed (no number where the
// template row belongs) is refused once, naming the list entry, and the load
// goes on with the next group.
TEST_P(Reload, TemplateRowReadsItsLeadingNumberAndARefusedGroupLetsTheLoadGoOn)
{
    addElement(QStringLiteral("ONE.COUNT"), QStringLiteral("1"));
    book.defineName(QStringLiteral("Loose"), QStringLiteral("\"x;C2;C3;5x;ONE.COUNT;2\""));
    book.defineName(QStringLiteral("Bad"), QStringLiteral("\"x;C2;C3;five;ONE.COUNT;2\""));
    {
        ScopedDialogScript dialogs;
        book.defineName(QStringLiteral("InsertFormRow1_1"), QStringLiteral("Loose"));
        engine->LoadFormInsertedRows();
        dialogs.verify();
        EXPECT_FALSE(engine->LoadCancelled());
        EXPECT_EQ(shown(2, 3), QStringLiteral("1"));
        EXPECT_EQ(shown(21, 5), QStringLiteral("L.001"));
    }
    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Form Inserted Rows...")),
                           TextMatch::contains(QStringLiteral(
                               "Name InsertFormRow1_1: Block group \"Bad\": field 4 (the "
                               "template row) is \"five\", not a number")));
    put(2, 3, QStringLiteral("0"));
    put(3, 3, QStringLiteral("30"));
    book.defineName(QStringLiteral("InsertFormRow1_1"), QStringLiteral("Bad"));
    book.defineName(QStringLiteral("InsertFormRow1_2"), QStringLiteral("Single"));
    engine->LoadFormInsertedRows();
    dialogs.verify();
    EXPECT_FALSE(engine->LoadCancelled());
    EXPECT_EQ(shown(2, 3), QStringLiteral("1"));
    EXPECT_EQ(shown(31, 5), QStringLiteral("L.001"));
}

} // namespace
