/*
 * Tests for Book and Sheet: defined names and their scope and lookup, typed text becoming numbers,
 * formulas or text, entry versus shown text, finding cells across edits, the modified flag,
 * selections, protection, print texts, buttons made from names, evaluating outside a cell, the
 * used area and range formats. Each test builds its own Book and works on it through the public
 * calls alone. errorNumber lets a test compare the number of the SheetError an action throws, or 0
 * when the action throws nothing.
 */
#include "platform/sheet/Book.h"

#include "QStringPrinter.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetError.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace wexo::sheet;

namespace {

// Runs the action and returns the number of the SheetError it throws, or 0 if it returns normally,
// so an expected error that never comes fails the comparison instead of passing. Exceptions of any
// other type are not caught.
int errorNumber(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SheetError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Book, NamesKeepTheirOrderScopeAndDefinitions)
{
    Book book;
    book.addSheet("Two");
    // No scope argument means book scope; the later "Rate" with scope 2 is a second name, not a
    // replacement, which is why four names are counted.
    book.defineName("Rate", "Sheet1!$B$1");
    // The leading "=" is not kept: the definition reads back as "Sheet1!$A$1:$B$5".
    book.defineName("Block", "=Sheet1!$A$1:$B$5");
    book.defineName("Rate", "Two!$C$3", 2);
    // A quoted text with doubled quotes. nameTextAt(4) gives it unquoted, with each "" reduced to
    // ", while nameTextAt(2) is empty because Block defines a range, not a text.
    book.defineName("Title", "\"Budget \"\"A\"\"\"");

    // Names keep the order they were defined in, counted from 1: Rate, Block, the sheet-2 Rate,
    // Title; so the third carries scope 2.
    ASSERT_EQ(book.nameCount(), 4);
    EXPECT_EQ(book.nameAt(2), QStringLiteral("Block"));
    EXPECT_EQ(book.nameScope(3), 2);
    EXPECT_EQ(book.nameDefinition("block"), QStringLiteral("Sheet1!$A$1:$B$5"));
    EXPECT_EQ(book.nameDefinition("Title"), QStringLiteral("\"Budget \"\"A\"\"\""));
    // With sheet 1 current, "Rate" finds the book-scoped definition; once sheet 2 is current, the
    // sheet-2 one is found first.
    EXPECT_EQ(book.nameDefinition("Rate"), QStringLiteral("Sheet1!$B$1"));
    EXPECT_EQ(book.nameTextAt(4), std::optional(QStringLiteral("Budget \"A\"")));
    EXPECT_EQ(book.nameTextAt(2), std::nullopt);
    book.setCurrentSheet(2);
    EXPECT_EQ(book.nameDefinition("Rate"), QStringLiteral("Two!$C$3"));

    // With sheet 2 current this changes the sheet-scoped Rate only, so sheet 1 still sees
    // Sheet1!$B$1.
    book.setNameDefinition("Rate", "Two!$D$4");
    book.setCurrentSheet(1);
    EXPECT_EQ(book.nameDefinition("Rate"), QStringLiteral("Sheet1!$B$1"));

    // An unknown name throws the same error number whether it is read or removed.
    EXPECT_EQ(errorNumber([&] { book.nameDefinition("Missing"); }), 20006);
    EXPECT_EQ(errorNumber([&] { book.removeName("Missing"); }), 20006);
    // Setting the definition of a name not yet defined adds it, taking the count from 4 to 5.
    book.setNameDefinition("Sheet", "1");
    EXPECT_EQ(book.nameCount(), 5);
    EXPECT_EQ(book.evaluate("Title").textValue(), QStringLiteral("Budget \"A\""));
}

// Names are found without regard to case (letters beyond ASCII and beyond
// the basic plane too) among thousands, and after others were removed.
TEST(Book, NamesAreFoundWithoutRegardToCaseAmongMany)
{
    Book book;
    book.addSheet("Two");
    // Three thousand names, so the case-blind lookup is checked among many entries and not just a
    // handful.
    for (int i = 1; i <= 3000; ++i)
        book.defineName(QStringLiteral("R%1__C2__S1").arg(i), QStringLiteral("\"%1\"").arg(i));
    book.defineName(QStringLiteral("Größe"), "1");
    // ÉTÉ is scoped to sheet 2, so it stays hidden until sheet 2 is made current further down.
    book.defineName(QStringLiteral("ÉTÉ"), "2", 2);
    book.defineName(QStringLiteral("\U00010400x"), "3"); // DESERET CAPITAL LONG I
    book.defineName("Rate", "4");
    book.defineName("rate", "5", 2);

    EXPECT_EQ(book.nameDefinition(QStringLiteral("r2999__c2__s1")), QStringLiteral("\"2999\""));
    // Capital ẞ and ß match one another, but "SS" does not match ß and "ss" does not match ö: case
    // is folded letter by letter, never by expanding one letter into two.
    EXPECT_EQ(book.nameDefinition(QStringLiteral("GRÖẞE")), QStringLiteral("1"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("gRÖße")), QStringLiteral("1"));
    EXPECT_FALSE(book.hasName(QStringLiteral("GRÖSSE")));
    EXPECT_FALSE(book.hasName(QStringLiteral("Grösse")));
    EXPECT_FALSE(book.hasName(QStringLiteral("été")));
    // U+10428 is the lower-case form of U+10400 in Unicode, a letter outside the basic plane, so
    // the lookup has to fold surrogate pairs as well as the plain "X" and "x".
    EXPECT_EQ(book.nameDefinition(QStringLiteral("\U00010428X")), QStringLiteral("3"));
    // Sheet 1 sees the book-scoped Rate (4); on sheet 2 the sheet-scoped "rate" (5) wins.
    EXPECT_EQ(book.evaluate("RATE").toNumber(), 4);
    book.setCurrentSheet(2);
    EXPECT_EQ(book.nameDefinition(QStringLiteral("été")), QStringLiteral("2"));
    EXPECT_EQ(book.evaluate("RATE").toNumber(), 5);

    // With sheet 2 current, removal takes the sheet-scoped name, so the book-scoped value 4 shows
    // through again.
    book.removeName("RATE");
    EXPECT_EQ(book.evaluate("RATE").toNumber(), 4);
    book.setCurrentSheet(1);
    // Removing one of the many names, given in another case, must leave the lookup of the others
    // working.
    book.removeName(QStringLiteral("r1__C2__S1"));
    EXPECT_FALSE(book.hasName(QStringLiteral("R1__C2__S1")));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("R3000__C2__S1")), QStringLiteral("\"3000\""));
    book.defineName(QStringLiteral("R1__C2__S1"), "6");
    // A name defined again after removal goes to the end of the order, at index nameCount().
    EXPECT_EQ(book.nameAt(book.nameCount()), QStringLiteral("R1__C2__S1"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("r1__c2__s1")), QStringLiteral("6"));
    book.clear();
    EXPECT_FALSE(book.hasName(QStringLiteral("Rate")));
}

TEST(Book, MultiAreaNames)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setNumber(1, 1, 4);
    sheet.setNumber(3, 3, 6);
    book.defineName("Both", "Sheet1!$A$1,Sheet1!$C$3:$D$4");

    const QList<SheetArea> areas = book.nameAreas("Both");
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[1].range, (CellRange{3, 3, 4, 4}));
    EXPECT_EQ(book.nameDefinition("Both"), QStringLiteral("Sheet1!$A$1,Sheet1!$C$3:$D$4"));
    // A1 holds 4 and C3 holds 6, so the sum over both areas is 10; ROW gives the first area's row,
    // 1.
    EXPECT_EQ(book.evaluate("SUM(Both)").toNumber(), 10);
    EXPECT_EQ(book.evaluate("ROW(Both)").toNumber(), 1);
    // The fourth argument picks area 2, C3:D4; its first cell C3 holds 6.
    EXPECT_EQ(book.evaluate("INDEX(Both,1,1,2)").toNumber(), 6);
    // A multi-area name cannot stand as a single operand, so the arithmetic yields an error value.
    EXPECT_TRUE(book.evaluate("Both+1").isError());
}

TEST(Book, TypedTextBecomesNumberFormulaOrText)
{
    Book book;
    Sheet& sheet = book.current();
    struct Case
    {
        const char* typed;
        CellValue::Type type;
        double number;
    };
    // Thousands separators, parentheses meaning minus and surrounding spaces still read as
    // numbers; a leading zero before a digit ("0100", "01-0000") keeps the entry as text, and a
    // formula that does not parse ("=1+") is kept as text, with 0 as its number.
    const Case cases[] = {
        {"123", CellValue::Type::Number, 123}, {"1,234.50", CellValue::Type::Number, 1234.5},
        {"(5)", CellValue::Type::Number, -5},  {" -7.25 ", CellValue::Type::Number, -7.25},
        {"0100", CellValue::Type::Text, 0},    {"01-0000", CellValue::Type::Text, 0},
        {"abc", CellValue::Type::Text, 0},     {"=2*3", CellValue::Type::Number, 6},
        {"=1+", CellValue::Type::Text, 0},     {"0.5", CellValue::Type::Number, 0.5},
    };
    for (const Case& c : cases) {
        sheet.setText(2, 2, c.typed);
        const CellValue v = sheet.value(2, 2);
        EXPECT_EQ(v.type(), c.type) << c.typed;
        EXPECT_EQ(v.toNumber(), c.number) << c.typed;
    }
    sheet.setText(2, 2, "=1+");
    // The bad formula is kept exactly as typed, including its "=".
    EXPECT_EQ(sheet.entry(2, 2), QStringLiteral("=1+"));
    // Empty text empties the cell, so its value becomes empty.
    sheet.setText(2, 2, "");
    EXPECT_TRUE(sheet.value(2, 2).isEmpty());
}

// Plain decimals are read without the general pattern; whatever is typed,
// the value is the one the shown-text reading gives, to the sign of zero.
TEST(Book, TypedDecimalsReadAsTheShownTextReadingReadsThem)
{
    Book book;
    Sheet& sheet = book.current();
    const char* const typed[] = {
        "1234.5",
        "-0.25",
        "7.",
        ".5",
        "-.5",
        "0",
        "-0",
        "0.0",
        "-0.000",
        "0.1",
        "9007199254740993",
        "12345678901234567890",
        "123456789012345678901",
        "1.7976931348623157",
        "00.5",
        "0100",
        "-",
        ".",
        "1.2.3",
        "--1",
        "5-",
        "+5",
        "1e5",
        "1,234",
        " 42 ",
        "$5",
        "(5)",
        "5%",
        "1 2",
    };
    for (const char* text : typed) {
        sheet.setText(2, 2, QString::fromLatin1(text));
        const CellValue v = sheet.value(2, 2);
        const QString trimmed = QString::fromLatin1(text).trimmed();
        // A leading zero followed by a digit ("0100", "00.5") marks an entry that stays text
        // whatever the reading would give; "0.5" and "-0" are not caught, since their second
        // character is not a digit or their first is not a zero.
        const bool code = trimmed.size() > 1 && trimmed.startsWith(u'0') && trimmed[1].isDigit();
        const auto reading = wexo::NumberFormat::parseShownText(trimmed);
        // Entries the shown-text reading rejects ("-", "1.2.3", "5-") must stay text as well.
        if (code || !reading) {
            EXPECT_TRUE(v.isText()) << text;
            continue;
        }
        ASSERT_TRUE(v.isNumber()) << text;
        const double expected = reading->toDouble();
        EXPECT_EQ(v.toNumber(), expected) << text;
        // EXPECT_EQ treats -0 and 0 as equal, so the sign bit is compared separately; "-0" and
        // "-0.000" must give a negative zero if the reading does.
        EXPECT_EQ(std::signbit(v.toNumber()), std::signbit(expected)) << text;
    }
}

// The shown text of a cell that may show a bracket is its shown text; only a
// number whose format has no bracket in its literal text is passed over.
TEST(Book, ShownTextHoldingPassesOverPlainFigures)
{
    Book book;
    Sheet& sheet = book.current();
    struct Case
    {
        const char* format;
        const char* entry;
        bool passedOver;
    };
    const Case cases[] = {
        {"General", "1234.5", true},
        {"#,##0.00;[Red](#,##0.00)", "-7", true}, // a colour shows nothing
        {"[>=100]0;0.0", "5", true},
        {"m/d/yyyy", "40000", true},
        {"0\\]", "7", false},
        {"\"[\"0", "7", false},
        {"[$[-409]0", "7", false},
        {"0;0;0;\\[@", "7", false}, // a bracket in the text section counts too
        {"\"BB]\"", "1", false},
        {"General", "[R,,USEL,A]", false}, // text is never passed over
        {"0.00", "=\"[x\"", false},        // nor a formula's text
        {"General", "=1+2", true},         // a formula's figure is
        {"General", "=1/0", false},        // errors and truth values show
        {"General", "=1=1", false},
    };
    for (const Case& c : cases) {
        CellFormat format;
        format.numberFormat = QString::fromLatin1(c.format);
        sheet.setFormat(3, 3, format);
        sheet.setText(3, 3, QString::fromLatin1(c.entry));
        // Gives an empty string only for a number whose format has no bracket in its literal text;
        // otherwise gives the shown text. Text values, text-valued formulas, errors and truth
        // values are never passed over.
        const QString holding = sheet.shownTextHolding(3, 3, u"[]");
        EXPECT_EQ(holding, c.passedOver ? QString() : sheet.shownText(3, 3))
            << c.format << " " << c.entry;
    }
    // An empty cell gives an empty string.
    EXPECT_EQ(sheet.shownTextHolding(9, 9, u"[]"), QString());
}

// Cells are found from the one found last: reading in any order across
// erasing, adding and shifting cells gives what the sheet holds.
TEST(Book, CellsAreFoundInAnyOrderAcrossEdits)
{
    Book book;
    Sheet& sheet = book.current();
    // A map that mirrors what the sheet should hold; put keeps it in step, dropping the entry when
    // the text is empty, since empty text removes the cell.
    std::map<std::pair<int, int>, QString> held;
    const auto put = [&](int row, int col, const QString& text) {
        sheet.setText(row, col, text);
        if (text.isEmpty())
            held.erase({row, col});
        else
            held[{row, col}] = text;
    };
    const auto check = [&](const char* step) {
        const auto read = [&](int row, int col) {
            const auto it = held.find({row, col});
            ASSERT_EQ(sheet.cell(row, col) != nullptr, it != held.end())
                << step << " " << row << "," << col;
            EXPECT_EQ(sheet.entry(row, col), it == held.end() ? QString() : it->second)
                << step << " " << row << "," << col;
        };
        // Each read is followed by one of row 1, so the lookup keeps jumping back and forth from
        // the cell found last; the second pass then walks backwards.
        for (int row = 1; row <= 7; ++row) {
            for (int col = 1; col <= 5; ++col) {
                read(row, col);
                read(1, col);
            }
        }
        for (int row = 7; row >= 1; --row) {
            for (int col = 5; col >= 1; --col)
                read(row, col);
        }
    };
    for (int row = 1; row <= 5; ++row) {
        for (int col = 1; col <= 3; ++col)
            put(row, col, QStringLiteral("x%1_%2").arg(row).arg(col));
    }
    check("filled");
    // Finding the cell first makes it the last one found, so its removal tests that the remembered
    // position is given up.
    sheet.cell(2, 2);
    put(2, 2, QString()); // the cell found last goes
    EXPECT_EQ(sheet.cell(2, 2), nullptr);
    check("emptied");
    sheet.cell(3, 3);
    sheet.clearCell(3, 3);
    held.erase({3, 3});
    EXPECT_EQ(sheet.cell(3, 3), nullptr);
    check("cleared");
    // Finding (2,1) first places the new (2,2) between the last cell found and the next one.
    sheet.cell(2, 1);
    put(2, 2, QStringLiteral("back")); // a cell comes between the last found and the next
    put(2, 5, QStringLiteral("end"));
    check("added");
    sheet.cell(4, 1);
    // Inserts one row at row 3: what stood at row 3 and below moves down one, as the check of
    // (4,1) for "x3_1" shows, and the mirror is shifted the same way.
    sheet.insertRange(3, -1, 3, -1, Sheet::InsertRows);
    EXPECT_EQ(sheet.entry(4, 1), QStringLiteral("x3_1"));
    std::map<std::pair<int, int>, QString> shifted;
    for (const auto& [key, text] : held)
        shifted[{key.first >= 3 ? key.first + 1 : key.first, key.second}] = text;
    held = shifted;
    check("rows inserted");
}

TEST(Book, EntryTextAndShownText)
{
    Book book;
    Sheet& sheet = book.current();
    CellFormat amount;
    amount.numberFormat = "#,##0.00;(#,##0.00)";
    sheet.setFormat(1, 1, amount);
    sheet.setNumber(1, 1, -1234.5);
    sheet.setFormat(1, 2, amount);
    sheet.setFormula(1, 2, "A1*2");
    // The entry is the raw value or the formula with "=", while the shown text applies the
    // format's second section, which puts negative numbers in parentheses: -1234.5 shows as
    // (1,234.50), and twice it as (2,469.00).
    EXPECT_EQ(sheet.entry(1, 1), QStringLiteral("-1234.5"));
    EXPECT_EQ(sheet.shownText(1, 1), QStringLiteral("(1,234.50)"));
    EXPECT_EQ(sheet.entry(1, 2), QStringLiteral("=A1*2"));
    EXPECT_EQ(sheet.shownText(1, 2), QStringLiteral("(2,469.00)"));
    EXPECT_EQ(sheet.number(1, 2), -2469);
    EXPECT_EQ(sheet.shownText(9, 9), QString());
}

TEST(Book, ModifiedFlagRisesOnlyWithContent)
{
    Book book;
    Sheet& sheet = book.current();
    book.addSheet("Two");
    // From here on, switching sheets, selection, view scale, tabs, recalculation, print settings
    // and objects must all leave the flag down; only a cell's content or a name's definition
    // raises it.
    book.setModified(false);
    book.setCurrentSheet(2);
    book.setCurrentSheet(1);
    sheet.setSelection("B2:C3");
    sheet.setActiveCell(4, 4);
    book.setViewScale(75);
    book.setTabDisplay(Book::TabsTop);
    book.setAutoRecalc(false);
    book.recalc();
    sheet.setPrintHeader("&CTitle");
    sheet.setLandscape(true);
    SheetObject button;
    button.name = "cmdGo";
    button.anchor = CellRange::cell(2, 2);
    sheet.addObject(button);
    sheet.setObjectShown("cmdGo", false);
    EXPECT_FALSE(book.isModified());
    sheet.setText(1, 1, "x");
    EXPECT_TRUE(book.isModified());
    book.setModified(false);
    book.setNameDefinition("Sheet", "1");
    EXPECT_TRUE(book.isModified());
}

TEST(Book, SelectionFormatsAndProtection)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setSelection("A1:B2,D4");
    ASSERT_EQ(sheet.selection().size(), 2);
    // The selection keeps both of its ranges, and the format reaches B2 and D4 but not C3, which
    // lies between them.
    EXPECT_EQ(sheet.selection()[1], CellRange::cell(4, 4));
    CellFormat format = sheet.selectionFormat();
    format.patternStyle = CellFormat::Solid;
    format.patternForeground = QColor(192, 192, 192);
    format.borders[CellFormat::Bottom].style = CellFormat::Thick;
    sheet.applySelectionFormat(format);
    EXPECT_EQ(sheet.format(2, 2).borders[CellFormat::Bottom].style, int(CellFormat::Thick));
    EXPECT_EQ(sheet.format(4, 4).patternStyle, int(CellFormat::Solid));
    EXPECT_EQ(sheet.format(3, 3).patternStyle, int(CellFormat::NoPattern));

    sheet.setProtected(true);
    EXPECT_FALSE(sheet.isEditable(1, 1));
    sheet.setSelection("A1");
    // Unlocking the selection, which is only A1, makes A1 editable; B1 stays locked.
    sheet.setSelectionProtection(false, false);
    EXPECT_TRUE(sheet.isEditable(1, 1));
    EXPECT_FALSE(sheet.isEditable(1, 2));

    EXPECT_EQ(errorNumber([&] { sheet.setSelection("not a ref"); }), SheetError::BadReference);
}

TEST(Book, PrintTextsAreLimitedTo255Characters)
{
    Book book;
    Sheet& sheet = book.current();
    // 255 characters is accepted; 256 throws BadArgument.
    sheet.setPrintFooter(QString(255, 'x'));
    EXPECT_EQ(sheet.printSettings().footer.size(), 255);
    EXPECT_EQ(errorNumber([&] { sheet.setPrintHeader(QString(256, 'x')); }),
              SheetError::BadArgument);
}

TEST(Book, ButtonsDeclaredByNamesRaiseClicks)
{
    Book book;
    book.addSheet("Two");
    book.sheet(2).setText(4, 8, "Add line");
    // A name ending in "_button" makes an object named without that suffix, on the sheet its range
    // lies on, anchored to the range H4:I4 and captioned with the text of its first cell.
    book.defineName("AddLine_button", "Two!$H$4:$I$4");
    book.createObjectsFromNames();
    const SheetObject* button = book.sheet(2).object("AddLine");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->caption, QStringLiteral("Add line"));
    EXPECT_EQ(button->anchor, (CellRange{4, 8, 4, 9}));

    QSignalSpy clicks(&book, &Book::objectClicked);
    // Clicking emits objectClicked once, with the object's name as its argument.
    book.clickObject("AddLine");
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toString(), QStringLiteral("AddLine"));
}

TEST(Book, ScratchEvaluationUsesTheCurrentSheet)
{
    Book book;
    book.addSheet("Two");
    book.sheet(2).setNumber(3, 2, 9);
    book.defineName("InsertRowBeforeNum", "ROW(Two!$B$3)+1");
    book.setCurrentSheet(2);
    // B3 is read from the current sheet 2 (9, giving 18), and the name's formula gives 3+1 = 4;
    // evaluating leaves no formula in that sheet's A1.
    EXPECT_EQ(book.evaluate("B3*2").toNumber(), 18);
    EXPECT_EQ(book.evaluate("InsertRowBeforeNum").toNumber(), 4);
    EXPECT_EQ(book.sheet(2).formula(1, 1), QString());
}

TEST(Book, UsedAreaFollowsContentAndFormats)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setText(5, 7, "x");
    sheet.setText(3, 2, "y");
    EXPECT_EQ(sheet.lastRow(), 5);
    EXPECT_EQ(sheet.lastCol(), 7);
    // Emptying the outermost cell shrinks the used area back to the furthest cell still holding
    // something, C... here B3: row 3, column 2.
    sheet.setText(5, 7, "");
    EXPECT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(sheet.lastCol(), 2);
    CellFormat boxed;
    boxed.borders[CellFormat::Top].style = CellFormat::Thin;
    sheet.setFormat(9, 4, boxed);
    // A cell with a border still counts toward the used area after its text is emptied.
    sheet.setText(9, 4, "");
    EXPECT_EQ(sheet.lastRow(), 9);
    EXPECT_EQ(sheet.lastCol(), 4);
}

// A format given to a range reaches every cell of it, new or holding a value,
// whatever order the cells came in, and no cell beside it.
TEST(Book, RangeFormatsReachEachCellOfTheRange)
{
    CellFormat boxed;
    boxed.borders[CellFormat::Top].style = CellFormat::Thin;
    const std::vector<std::pair<int, int>> inRowOrder = {{2, 1}, {2, 3}, {2, 6}, {3, 2}, {4, 5}};
    // Both orders of adding the cells are run, so the format must reach each cell whatever order
    // they were stored in.
    for (const bool reversed : {false, true}) {
        Book book;
        Sheet& sheet = book.current();
        auto cells = inRowOrder;
        if (reversed)
            std::reverse(cells.begin(), cells.end());
        for (const auto& [row, col] : cells)
            sheet.setNumber(row, col, row * 10 + col);
        sheet.setFormat(CellRange{2, 2, 3, 5}, boxed);
        for (int row = 1; row <= 4; ++row) {
            for (int col = 1; col <= 6; ++col) {
                const bool inside = row >= 2 && row <= 3 && col >= 2 && col <= 5;
                // Every cell inside B2:E3 gets the border; the cells beside the range keep none,
                // and every value is left as it was.
                EXPECT_EQ(sheet.format(row, col) == boxed, inside) << row << "," << col;
            }
        }
        for (const auto& [row, col] : inRowOrder)
            EXPECT_EQ(sheet.number(row, col), row * 10 + col) << row << "," << col;
        EXPECT_EQ(sheet.lastCol(), 6);
        // Formatting empty cells G1:H1 widens the used area to column 8 but leaves its last row at
        // 4.
        sheet.setFormat(CellRange{1, 7, 1, 8}, boxed);
        EXPECT_EQ(sheet.lastCol(), 8);
        EXPECT_EQ(sheet.lastRow(), 4);
    }
}
