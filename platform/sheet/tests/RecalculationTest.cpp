#include "QStringPrinter.h"
#include "platform/sheet/Book.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

TEST(Recalculation, FollowsDependenciesInAnyEntryOrder)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setFormula(1, 3, "B1*2");
    sheet.setFormula(1, 2, "A1+1");
    sheet.setNumber(1, 1, 4);
    EXPECT_EQ(sheet.number(1, 3), 10);
    sheet.setNumber(1, 1, 9);
    EXPECT_EQ(sheet.number(1, 3), 20);
    book.defineName("Base", "Sheet1!$A$1");
    sheet.setFormula(2, 1, "Base*3");
    EXPECT_EQ(sheet.number(2, 1), 27);
    book.setNameDefinition("Base", "Sheet1!$B$1");
    EXPECT_EQ(sheet.number(2, 1), 30);
}

TEST(Recalculation, LongChainsDoNotExhaustTheStack)
{
    Book book;
    Sheet& sheet = book.current();
    const int length = 50000;
    sheet.setNumber(1, 1, 1);
    for (int r = 2; r <= length; ++r)
        sheet.setFormula(r, 1, QStringLiteral("A%1+1").arg(r - 1));
    EXPECT_EQ(sheet.number(length, 1), length);
    sheet.setNumber(1, 1, 2);
    book.recalc();
    EXPECT_EQ(sheet.number(length, 1), length + 1);
}

TEST(Recalculation, CyclesBecomeErrorsAndRecover)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setFormula(1, 1, "B1+1");
    sheet.setFormula(1, 2, "SUM(A1:A3)");
    sheet.setFormula(5, 5, "E5");
    const int ring = 20000;
    for (int r = 1; r <= ring; ++r)
        sheet.setFormula(r, 7, QStringLiteral("G%1+1").arg(r == 1 ? ring : r - 1));
    sheet.setFormula(2, 3, "IF(FALSE,C2,7)");
    sheet.setFormula(1, 4, "IFERROR(A1,0)");
    book.recalc();
    EXPECT_EQ(sheet.shownText(1, 1), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(1, 2), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(5, 5), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(ring / 2, 7), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.number(2, 3), 7);
    EXPECT_EQ(sheet.number(1, 4), 0);

    sheet.setNumber(1, 2, 5);
    EXPECT_EQ(sheet.number(1, 1), 6);
    EXPECT_EQ(sheet.number(1, 4), 6);
}

TEST(Recalculation, FormulasReadOtherSheetsAndNames)
{
    Book book;
    book.addSheet("Two");
    book.sheet(2).setFormula(1, 1, "Sheet1!A1*10");
    book.defineName("Local", "Two!$B$1", 1);
    book.sheet(1).setFormula(1, 1, "Local+1");
    book.sheet(2).setNumber(1, 2, 4);
    EXPECT_EQ(book.sheet(2).number(1, 1), 50);
}

TEST(Recalculation, SelfReferringNamesAreCircularNotEndless)
{
    Book book;
    book.defineName("Twice", "Twice+Twice");
    book.defineName("Ping", "Pong*2");
    book.defineName("Pong", "Ping+Sheet1!A1");
    EXPECT_EQ(book.evaluate("Twice").errorValue(), CellValue::Error::Circular);
    EXPECT_TRUE(book.evaluate("Ping").isError());
    book.current().setFormula(2, 2, "Ping", false);
    book.recalc();
    EXPECT_EQ(book.current().shownText(2, 2), QStringLiteral("#CIRC!"));
}

TEST(Recalculation, ReferencesOnBranchesNotTakenMakeNoCycle)
{
    for (const bool fromFirst : {true, false}) {
        Book book;
        Sheet& sheet = book.current();
        sheet.setConstant(1, 3, CellValue::boolean(false));
        sheet.setFormula(1, 1, "IF(C1,B1,1)");
        sheet.setFormula(1, 2, "IF(C1,2,A1)");
        if (fromFirst) {
            EXPECT_EQ(sheet.number(1, 1), 1);
        }
        EXPECT_EQ(sheet.number(1, 2), 1);
        EXPECT_EQ(sheet.number(1, 1), 1);
        sheet.setConstant(1, 3, CellValue::boolean(true));
        EXPECT_EQ(sheet.number(1, 1), 2);
    }
}
