// Texts that formulas build stop at 32,767 characters, as REPT's always
// did: a longer one is "#VALUE!", refused before it is built, so that a book
// of a few kilobytes cannot make the program build texts of gigabytes.
#include "QStringPrinter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

TEST(TextBound, FormulasStopAtTheLongestText)
{
    const struct
    {
        const char* formula;
        const char* shown;
    } cases[] = {
        {R"(LEN(REPT("a",32767)))", "32767"},
        {R"(LEN(REPT("a",32768)))", "#VALUE!"},
        {R"(LEN(REPT("a",32766)&"b"))", "32767"},
        {R"(LEN(REPT("a",32767)&"b"))", "#VALUE!"},
        {R"(LEN(CONCATENATE(REPT("a",32767),"","b")))", "#VALUE!"},
        {R"(LEN(SUBSTITUTE(REPT("a",32767),"a",REPT("b",32767))))", "#VALUE!"},
        {R"(LEN(SUBSTITUTE(REPT("a",16384),"a","bb")))", "#VALUE!"},
        {R"(LEN(SUBSTITUTE(REPT("a",32767),"a","bb",7)))", "#VALUE!"},
        {R"(LEN(SUBSTITUTE(REPT("a",32767),"a","")))", "0"},
        {R"(LEN(SUBSTITUTE(REPT("a",20000),"aa","aaa")))", "30000"},
        {R"(LEN(REPLACE(REPT("a",32767),1,0,"b")))", "#VALUE!"},
        {R"(LEN(REPLACE(REPT("a",32767),1,1,"b")))", "32767"},
        {R"(LEN(TEXT(REPT("a",20000),"@@")))", "#VALUE!"},
        {R"(LEN(TEXT(REPT("a",32767),REPT("@",32767))))", "#VALUE!"},
        {R"(LEN(CONCAT(REPT("a",20000),REPT("b",20000))))", "#VALUE!"},
        {R"(LEN(TEXTJOIN(",",TRUE,REPT("a",16383),REPT("b",16383))))", "32767"},
        {R"(LEN(TEXTJOIN(",",TRUE,REPT("a",16384),REPT("b",16383))))", "#VALUE!"},
        // The bound counts characters, as LEN does: one past the 16-bit
        // range counts once.
        {R"(LEN(REPT("𐀀",32767)))", "32767"},
        {R"(LEN(REPT("𐀀",32767)&"x"))", "#VALUE!"},
        {R"(LEN(CONCATENATE(REPT("𐀀",16384),REPT("x",16383))))", "32767"},
        {R"(LEN(SUBSTITUTE(REPT("a",32767),"a","𐀀")))", "32767"},
        {R"(LEN(REPLACE(REPT("𐀀",32767),1,1,"ab")))", "#VALUE!"},
        {R"(LEN(TEXTJOIN("𐀀",TRUE,REPT("a",16383),REPT("b",16383))))", "32767"},
        {R"(LEN(TEXT(REPT("𐀀",16384),"@@")))", "#VALUE!"},
        // A sharp s has two capitals.
        {R"(UPPER(REPT("ß",16384)))", "#VALUE!"},
        {R"(LEN(UPPER(REPT("ß",16383))))", "32766"},
    };
    Book book;
    Sheet& sheet = book.current();
    for (const auto& c : cases) {
        sheet.setFormula(1, 1, QString::fromUtf8(c.formula));
        EXPECT_EQ(sheet.shownText(1, 1), QString::fromLatin1(c.shown)) << c.formula;
    }
}

// A 2 KB book whose 44 formulas each join the cell above with itself.
TEST(TextBound, ABookDoublingATextLoadsWithinTheBound)
{
    for (const char* file : {"doubling.xlsx", "doubling.ods"}) {
        SCOPED_TRACE(file);
        Book book;
        WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/") +
                                       QLatin1String(file));
        book.recalc();
        const Sheet& sheet = book.sheet(1);
        EXPECT_EQ(sheet.value(13, 3).textValue().size(), 16384);
        for (int row = 14; row <= 46; ++row)
            EXPECT_EQ(sheet.value(row, 3), CellValue::error(CellValue::Error::Value)) << row;
    }
}

// A text a file holds that is longer than a cell holds refuses the file,
// whichever door of the readers it comes through (make_long_texts.py: a
// text kept in its cell, a shared string, an .ods paragraph, its value
// attribute, runs of blanks), naming the file, the sheet and the cell;
// one just as long as a cell holds, counted as LEN counts, reads whole.
TEST(TextBound, AFileTextLongerThanACellRefusesTheFile)
{
    const auto path = [](const char* file) {
        return QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/") + QLatin1String(file);
    };
    for (const char* file : {"longtext-inline.xlsx", "longtext.xlsx", "longtext.ods",
                             "longtext-value.ods", "longtext-spaces.ods"}) {
        SCOPED_TRACE(file);
        Book book;
        try {
            WorkbookImport::read(book, path(file));
            ADD_FAILURE() << "read";
        } catch (const SheetError& e) {
            for (const char* part : {file, "sheet Texts", "cell C3", "32767 characters"})
                EXPECT_TRUE(e.description().contains(QLatin1String(part)))
                    << e.description().toStdString();
        }
    }
    for (const char* file : {"fittext.xlsx", "fittext.ods"}) {
        SCOPED_TRACE(file);
        Book book;
        WorkbookImport::read(book, path(file));
        Sheet& sheet = book.sheet(1);
        EXPECT_EQ(sheet.value(1, 1).textValue().size(), 32777);
        sheet.setFormula(1, 2, QStringLiteral("LEN(A1)"));
        EXPECT_EQ(sheet.value(1, 2), CellValue::number(32767));
    }
}

// A text counts as the reader delivers it, however a file writes where it
// lies (make_reader_tricks.py): a shared string's index with a blank, a
// sign or a line break, a cell type of another namespace, line ends written
// as CR LF in a paragraph; each refuses the file naming the sheet and the
// cell. A phonetic guide and a note are no part of their cell's text.
TEST(TextBound, TextsCountAsTheReaderDeliversThem)
{
    const QString lines = QStringLiteral("a\n").repeated(16383);
    const struct
    {
        const char* file;
        std::optional<QString> text; // none: refused
    } cases[] = {
        {"trick-index-blank.xlsx", std::nullopt},
        {"trick-index-sign.xlsx", std::nullopt},
        {"trick-index-break.xlsx", std::nullopt},
        {"trick-foreign-type.xlsx", std::nullopt},
        {"trick-crlf.ods", std::nullopt},
        {"trick-annotation.ods", std::nullopt},
        // The .xlsx reader reads a CR LF as one line end.
        {"trick-crlf.xlsx", lines},
        {"trick-phonetic.xlsx", QStringLiteral("short")},
        {"trick-annotation-short.ods", QStringLiteral("short")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Book book;
        const QString path =
            QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/") + QLatin1String(c.file);
        try {
            WorkbookImport::read(book, path);
            if (!c.text) {
                ADD_FAILURE() << "read";
                continue;
            }
            EXPECT_EQ(book.sheet(1).value(3, 3).textValue(), *c.text);
        } catch (const SheetError& e) {
            EXPECT_FALSE(c.text) << e.description().toStdString();
            for (const char* part : {c.file, "sheet Texts", "cell C3", "32767 characters"})
                EXPECT_TRUE(e.description().contains(QLatin1String(part)))
                    << e.description().toStdString();
        }
    }
}

// A number format that repeats a cell's text ("@@@"; make_repeated_text.py)
// shows at most what a cell holds, counted before it is built: a longer
// shown text is "###", however long its format or the text.
TEST(TextBound, AFormatRepeatingATextShowsAtMostWhatACellHolds)
{
    Book book;
    WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/repeatedtext.xlsx"));
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    const struct
    {
        int row;
        int col;
        QString shown;
    } cases[] = {
        {1, 1, QStringLiteral("###")},            // 32,767 characters, 20,000 times
        {1, 2, QStringLiteral("###")},            // the same through a formula, 255 times
        {60, 1, QStringLiteral("###")},           // and set to wrap
        {1, 3, QStringLiteral("ababab")},         // short texts repeat as before
        {1, 4, QString(32766, QLatin1Char('d'))}, // as long as a cell holds, whole
        {1, 5, QStringLiteral("###")},            // one character past it
        {1, 6, QStringLiteral("###")},            // a literal past it
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet.shownText(c.row, c.col), c.shown) << c.row << "," << c.col;
}
