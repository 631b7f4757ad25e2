/*
 * Checks the amount helpers the ledger windows use: parsing typed text, display text, a text sort
 * key, and reading the leading number of arbitrary text. Every expected amount is built with
 * Currency::parse, so each case compares LedgerAmount against the plain currency parser.
 */
#include "main/entry/LedgerAmount.h"

#include <gtest/gtest.h>

using wexo::Currency;
using wexo::entry::LedgerAmount;

namespace {

Currency amount(const char* text)
{
    return Currency::parse(QString::fromLatin1(text));
}

TEST(LedgerAmountTest, ParsesWellFormedAmountsAndRefusesTheRest)
{
    struct Case
    {
        const char* typed;
        const char* expected; // nullptr: refused
    };
    // Parentheses mean negative, commas must group by three, spaces and a single sign are allowed,
    // and up to four decimals are kept. A fifth decimal, bad grouping, an unclosed parenthesis, a
    // double sign, an exponent or empty text is refused.
    const Case cases[] = {
        {"1234.5", "1234.5"},  {"(1,234.50)", "-1234.5"},
        {"1,234.5", "1234.5"}, {" -12 ", "-12"},
        {"+7", "7"},           {"0.0001", "0.0001"},
        {"abc", nullptr},      {"12abc", nullptr},
        {"1.23456", nullptr},  {"", nullptr},
        {"1,23", nullptr},     {"(12", nullptr},
        {"--1", nullptr},      {"1e5", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Currency> parsed = LedgerAmount::parse(QString::fromLatin1(c.typed));
        if (c.expected) {
            EXPECT_EQ(parsed, amount(c.expected)) << c.typed;
        } else {
            EXPECT_FALSE(parsed) << c.typed;
        }
    }
}

TEST(LedgerAmountTest, DisplayAndSortKeyFollowTheAmount)
{
    struct Case
    {
        const char* amount;
        const char* display;
        const char* sortKey;
    };
    // Negative keys start with A and hold 999999999999.99 minus the magnitude, so -5 gives
    // 999999999994.99 and -1234.5 gives 999999998765.49. Zero starts with B, positives with C.
    // Display rounds to cents (1234567.125 gives 1,234,567.13), writes zero as ".00" and brackets
    // negatives.
    const Case cases[] = {
        {"-5", "(5.00)", "A00999999999994.99 "},
        {"0", ".00 ", "B00000000000000.00 "},
        {"3", "3.00 ", "C00000000000003.00 "},
        {"-1234.5", "(1,234.50)", "A00999999998765.49 "},
        {"1234567.125", "1,234,567.13 ", "C00000001234567.13 "},
        {"0.5", ".50 ", "C00000000000000.50 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LedgerAmount::display(amount(c.amount)), QString::fromLatin1(c.display))
            << c.amount;
        EXPECT_EQ(LedgerAmount::sortKey(amount(c.amount)), QString::fromLatin1(c.sortKey))
            << c.amount;
    }
    // Text order of the keys is the order of the amounts.
    EXPECT_LT(LedgerAmount::sortKey(amount("-500")), LedgerAmount::sortKey(amount("-5")));
    // A before B puts the smallest negative below zero even though its digits are all nines.
    EXPECT_LT(LedgerAmount::sortKey(amount("-0.01")), LedgerAmount::sortKey(amount("0")));
    // Zero padding makes "…09.00" sort before "…10.00" as text.
    EXPECT_LT(LedgerAmount::sortKey(amount("9")), LedgerAmount::sortKey(amount("10")));
}

TEST(LedgerAmountTest, LeadingNumberReadsWhatTheTextBeginsWith)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Reading stops at the first character that can't continue the number, so a comma ends "1,234"
    // at 1 and a parenthesis gives 0. A space after the sign is allowed, and a fifth decimal is
    // cut off, not rounded (1.234567 gives 1.2345).
    const Case cases[] = {
        {"12.5abc", "12.5"}, {" - 3", "-3"}, {"abc", "0"},    {"", "0"},
        {"1,234", "1"},      {"(5)", "0"},   {".25", "0.25"}, {"1.234567", "1.2345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedgerAmount::leadingNumber(QString::fromLatin1(c.text)), amount(c.expected))
            << c.text;
}

} // namespace
