// Number formats as the reference spreadsheet shows them from the files it
// wrote: each cell of formats.ods and formats.xlsx (see
// data/formats/make_formats.py) and of optionaldecimals.ods and
// optionaldecimals.xlsx (decimals shown only when there are any, see
// data/formats/make_optional_decimals.py) against the text it shows in each
// file and the colour it prints that text in, and each cell of
// firstletter.xlsx (see
// data/formats/make_first_letter.py), an .xlsx it saved with codes no .ods
// holds, against the text it shows.
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QColor>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

using namespace wexo::sheet;

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/formats/") + name;
}

struct ShownCell
{
    int row = 0;
    QString code;
    QString content;
    QString ods;
    QString xlsx;
    QColor odsColor;
    QColor xlsxColor;
};

// A table as data/formats/expected.tsv: one line per row of the sheet.
QList<ShownCell> expectedCells(const QString& table)
{
    QFile file(dataFile(table));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    in.readLine(); // header
    QList<ShownCell> cells;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (f.size() == 7)
            cells.append({f[0].toInt(), f[1], f[2], f[3], f[4], QColor::fromString(f[5]),
                          QColor::fromString(f[6])});
    }
    return cells;
}

struct FormatsBook
{
    const char* file;
    const char* table; // what the reference spreadsheet shows of it
    bool ods;
    int coloured; // cells at least whose text it prints in a colour
};

void PrintTo(const FormatsBook& book, std::ostream* out)
{
    *out << book.file;
}

class FormatImportTest : public ::testing::TestWithParam<FormatsBook>
{
protected:
    void SetUp() override
    {
        WorkbookImport::read(book, dataFile(QLatin1String(GetParam().file)));
        book.recalc();
    }

    static QList<ShownCell> expected() { return expectedCells(QLatin1String(GetParam().table)); }

    Book book;
};

TEST_P(FormatImportTest, CellsShowWhatTheReferenceSpreadsheetShows)
{
    const QList<ShownCell> cells = expected();
    ASSERT_FALSE(cells.isEmpty()) << "reference table missing";
    const Sheet& sheet = book.sheet(1);
    for (const ShownCell& cell : cells) {
        SCOPED_TRACE((QStringLiteral("row %1 format %2 content %3")
                          .arg(cell.row)
                          .arg(cell.code, cell.content))
                         .toStdString());
        const QString& shown = GetParam().ods ? cell.ods : cell.xlsx;
        EXPECT_EQ(sheet.shownText(cell.row, 1).toStdString(), shown.toStdString());
    }
}

TEST_P(FormatImportTest, TextsTakeTheColourTheirFormatNames)
{
    const Sheet& sheet = book.sheet(1);
    int coloured = 0;
    for (const ShownCell& cell : expected()) {
        const QColor& printed = GetParam().ods ? cell.odsColor : cell.xlsxColor;
        SCOPED_TRACE((QStringLiteral("row %1 format %2 content %3 printed %4")
                          .arg(cell.row)
                          .arg(cell.code, cell.content, printed.name()))
                         .toStdString());
        coloured += printed != QColor(Qt::black) ? 1 : 0;
        EXPECT_EQ(sheet.shownColor(cell.row, 1).name().toStdString(), printed.name().toStdString());
    }
    EXPECT_GE(coloured, GetParam().coloured);
}

// A month by its first letter and a/p stay as the .xlsx writes them: the
// reference spreadsheet shows "M" and "6:00 p" from such a file, and turns
// them into "mmm" and AM/PM only when it saves an .ods, which has neither.
TEST(FirstLetterFormatTest, AnXlsxShowsTheCodesAnOdsCannotHold)
{
    QFile file(dataFile(QStringLiteral("firstletter.tsv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << "reference table missing";
    Book book;
    WorkbookImport::read(book, dataFile(QStringLiteral("firstletter.xlsx")));
    book.recalc();
    QTextStream in(&file);
    in.readLine(); // header
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 4);
        SCOPED_TRACE((QStringLiteral("format %1 content %2").arg(f[1], f[2])).toStdString());
        EXPECT_EQ(book.sheet(1).shownText(f[0].toInt(), 1).toStdString(), f[3].toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothFormats, FormatImportTest,
    ::testing::Values(FormatsBook{"formats.ods", "expected.tsv", true, 7},
                      FormatsBook{"formats.xlsx", "expected.tsv", false, 7},
                      FormatsBook{"optionaldecimals.ods", "optionaldecimals.tsv", true, 1},
                      FormatsBook{"optionaldecimals.xlsx", "optionaldecimals.tsv", false, 1}),
    [](const auto& info) {
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

} // namespace
