#include "platform/sheet/Book.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

TEST(Smoke, Builds)
{
    Book book;
    book.current().setFormula(1, 1, "1+2");
    EXPECT_EQ(book.current().number(1, 1), 3);
}
