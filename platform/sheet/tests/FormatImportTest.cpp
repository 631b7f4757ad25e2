// Number formats as the reference spreadsheet shows them from the files it
// wrote: each cell of formats.ods and formats.xlsx (see
// data/formats/make_formats.py), of optionaldecimals.ods and
// optionaldecimals.xlsx (decimals shown only when there are any, see
// data/formats/make_optional_decimals.py) and of conditions.ods and
// conditions.xlsx (sections chosen by conditions, fractions that round up to
// a whole number or stand at a half, see data/formats/make_conditions.py)
// against the text it shows in each file and the colour it prints that text
// in, and each cell of firstletter.xlsx (see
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
#include <vector>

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

// A cell whose text is judged and kept where the reference spreadsheet
// shows another.
struct KeptText
{
    int row;
    const char* shown;
};
using KeptTexts = std::vector<KeptText>;

// Of conditions.ods and conditions.xlsx. A section only negative numbers
// reach shows the sign its author wrote, or none, and any other section a
// negative number's minus: the reference spreadsheet adds a second minus to
// the one written in a first section of three (row 6), drops the minus in a
// section without a condition that positive numbers reach too (rows 25, 28,
// 32, 37) and keeps it in a first section whose limit is below zero (rows
// 34, 38).
const KeptTexts conditionsKept{{6, "-1,235"},  {25, "-2.0"}, {28, "-5"},       {32, "-5"},
                               {34, "1,235K"}, {37, "-0.5"}, {38, "under 3.0"}};

struct FormatsBook
{
    const char* file;
    const char* table; // what the reference spreadsheet shows of it
    bool ods;
    int coloured; // cells at least whose text it prints in a colour
    const KeptTexts* kept = nullptr;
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
        QString shown = GetParam().ods ? cell.ods : cell.xlsx;
        if (const KeptTexts* kept = GetParam().kept) {
            const auto found = std::find_if(kept->begin(), kept->end(),
                                            [&](const KeptText& k) { return k.row == cell.row; });
            if (found != kept->end()) {
                EXPECT_NE(shown, QLatin1String(found->shown)) << "no longer a difference";
                shown = QLatin1String(found->shown);
            }
        }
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
                      FormatsBook{"optionaldecimals.xlsx", "optionaldecimals.tsv", false, 1},
                      FormatsBook{"conditions.ods", "conditions.tsv", true, 8, &conditionsKept},
                      FormatsBook{"conditions.xlsx", "conditions.tsv", false, 8, &conditionsKept}),
    [](const auto& info) {
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

} // namespace
