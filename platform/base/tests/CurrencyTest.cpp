/*
 * Tests Currency as a count of ten-thousandths in a qint64. It covers parsing of US notation with
 * half-to-even rounding, and refusal with number 13 for text that is no amount and number 6 for an
 * amount that does not fit. It checks canonical text that reads back, and conversion from and to
 * double against the decimal text. It also checks exact arithmetic whose division rounds half to
 * even, and which raises 6 on overflow and 11 on division by zero. errorNumber turns each failing
 * call into its number, so expectations fit in tables.
 */
#include "Currency.h"

#include "RuntimeError.h"
#include "platform/base/testing/RuntimeErrorNumber.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

using wexo::Currency;
using wexo::test::errorNumber;

namespace {

// One accepted text and the raw ten-thousandths it must parse to.
struct ParseCase
{
    const char* text;
    qint64 raw;
};

TEST(CurrencyParse, AcceptsUsNotation)
{
    // "1.00015" is 10001.5 ten-thousandths, exactly half, so it goes to the even 10002.
    // Parentheses read as a minus sign. The last two cases are the qint64 bounds, which must parse
    // without overflow.
    const ParseCase cases[] = {
        {"0", 0},
        {"12", 120000},
        {"-12", -120000},
        {"+12.5", 125000},
        {"  7.25  ", 72500},
        {".5", 5000},
        {"5.", 50000},
        {"1,234.56", 12345600},
        {"12,345,678", 123456780000},
        {"(1,234.5)", -12345000},
        {"-0.0001", -1},
        {"1.00005", 10000},  // half to even: down to the even digit
        {"1.00015", 10002},  // half to even: up to the even digit
        {"1.000051", 10001}, // above half
        {"-1.00015", -10002},
        {"922337203685477.5807", std::numeric_limits<qint64>::max()},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases) {
        const auto parsed = Currency::tryParse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->raw(), c.raw) << c.text;
    }
}

TEST(CurrencyParse, RefusesWhatIsNoAmount)
{
    // A comma must be followed by exactly three digits before the next comma, point or end ("1,23"
    // and "1,234,56" are refused). Signs inside parentheses, doubled signs, exponents, currency
    // signs and inner blanks are refused too; the accepted cases show that blanks are allowed only
    // around the amount.
    const char* refused[] = {"",     "  ",   "-",        ".",      "abc",     "1.2.3", "1e5",
                             "1,23", ",123", "1234,567", "1,,234", "12,34.5", "1 234", "--1",
                             "(-1)", "(1",   "1.2,3",    "$5",     "1,234,56"};
    for (const char* text : refused) {
        EXPECT_FALSE(Currency::tryParse(QString::fromLatin1(text)).has_value()) << text;
        EXPECT_EQ(errorNumber([&] { Currency::parse(QString::fromLatin1(text)); }), 13) << text;
    }
}

TEST(CurrencyParse, ReportsOverflow)
{
    // One ten-thousandth past either bound, and amounts far past them, fail with 6 rather than 13:
    // the text is a well-formed amount that does not fit.
    for (const char* text : {"922337203685477.5808", "-922337203685477.5809",
                             "99999999999999999999999", "1,000,000,000,000,000"}) {
        EXPECT_FALSE(Currency::tryParse(QString::fromLatin1(text)).has_value()) << text;
        EXPECT_EQ(errorNumber([&] { Currency::parse(QString::fromLatin1(text)); }), 6) << text;
    }
}

TEST(CurrencyText, CanonicalFormReadsBack)
{
    // Canonical text drops trailing zeros and a bare point, and keeps a leading zero below one;
    // each text parses back to the same raw value.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},
        {10000, "1"},
        {123450000, "12345"},
        {12345000, "1234.5"},
        {-1, "-0.0001"},
        {-12345, "-1.2345"},
        {1000, "0.1"},
        {std::numeric_limits<qint64>::max(), "922337203685477.5807"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto& [raw, text] : cases) {
        const Currency amount = Currency::fromRaw(raw);
        EXPECT_EQ(amount.toString(), QString::fromLatin1(text));
        EXPECT_EQ(Currency::parse(amount.toString()), amount) << text;
    }
}

TEST(CurrencyDouble, RoundsHalfToEvenOnTheDecimalValue)
{
    // Rounding works on the double's shortest decimal form, not its binary value. So 0.00005 is
    // exactly half and goes to the even 0, 0.00015 and 0.00025 both give 2, and 0.1 + 0.2 gives
    // 3000.
    const std::pair<double, qint64> cases[] = {
        {0.1, 1000},       {-2.5, -25000}, {0.00005, 0}, // exactly half of the last place: to even
        {0.00015, 2},      {0.00025, 2},   {-0.00015, -2}, {1234.56789, 12345679},
        {0.1 + 0.2, 3000}, // 0.30000000000000004
    };
    for (const auto& [value, raw] : cases)
        EXPECT_EQ(Currency::fromDouble(value).raw(), raw) << value;
    EXPECT_DOUBLE_EQ(Currency::fromRaw(12345600).toDouble(), 1234.56);
}

// fromDouble and toDouble answer most values without going through text;
// they must give what the text gives: the amount of the double's shortest
// decimal form, the double nearest to the amount's decimal form. Values
// from every magnitude, halves of the last place, neighbours of amounts and
// the bounds of the shortcuts (fifteen digits, 2^53).
TEST(CurrencyDouble, ShortcutsGiveWhatTheDecimalTextGives)
{
    // The shortest round-trip digits in fixed notation: the decimal text that fromDouble's
    // shortcut must agree with.
    const auto throughText = [](double value) {
        char buffer[1100]; // the fixed form of the smallest double
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        return Currency::parse(QString::fromLatin1(buffer, end - buffer)).raw();
    };
    std::vector<double> values{0.0,
                               -0.0,
                               0.1,
                               0.00005,
                               0.00015,
                               -0.00025,
                               1e-300,
                               1234.56789,
                               0.1 + 0.2,
                               99999999999.9999,
                               100000000000.0001,
                               123456789012345.6,
                               999999999999999.9,
                               -999999999999999.0,
                               4503599627370.4962,
                               0.30000000000000004,
                               1e15};
    // A fixed seed gives the same values on every run, so a failure repeats.
    std::mt19937_64 random(20030701);
    for (int i = 0; i < 20000; ++i) {
        // Raws span about ±10^18. Dividing by a random power of ten from 10^0 to 10^15 spreads the
        // amounts over every count of digits, and nextafter adds the doubles just off each amount.
        const qint64 raw = qint64(random() % 2000000000000000000ULL) - 1000000000000000000LL;
        const double amount = double(raw / qint64(std::pow(10, random() % 16))) / 10000.0;
        values.insert(values.end(),
                      {amount, std::nextafter(amount, 1e300), std::nextafter(amount, -1e300)});
        // Up to 20 bits scaled by 2^-60 to 2^19: binary fractions whose decimal form is exact but
        // long.
        values.push_back(std::ldexp(double(random() % 1000000), int(random() % 80) - 60));
    }
    // The raw amount, or the error when there is none.
    const auto outcome = [](auto read) {
        try {
            return QString::number(read());
        } catch (const wexo::RuntimeError& error) {
            return QStringLiteral("error %1").arg(error.number());
        }
    };
    for (const double value : values) {
        // Values past 10^15 lie beyond the largest amount, about 9.2e14, and are not compared.
        if (std::fabs(value) > 1e15)
            continue;
        ASSERT_EQ(outcome([&] { return Currency::fromDouble(value).raw(); }),
                  outcome([&] { return throughText(value); }))
            << std::setprecision(17) << value;
    }
    const qint64 exact = qint64(1) << 53;
    std::vector<qint64> raws{0,
                             1,
                             -1,
                             5,
                             12345600,
                             exact,
                             -exact,
                             exact + 1,
                             -exact - 1,
                             std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min()};
    for (int i = 0; i < 20000; ++i)
        raws.push_back(qint64(random()) >> (random() % 64));
    for (const qint64 raw : raws) {
        const Currency amount = Currency::fromRaw(raw);
        ASSERT_EQ(amount.toDouble(), amount.toString().toDouble()) << raw;
    }
}

TEST(CurrencyDouble, RefusesWhatDoesNotFit)
{
    // 9.3e14 is just above the largest amount, 922337203685477.5807, so it fails with 6 like 1e16.
    // Infinity and NaN fail with the same number.
    for (double value : {1e16, -1e300, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 9.3e14})
        EXPECT_EQ(errorNumber([&] { Currency::fromDouble(value); }), 6) << value;
}

TEST(CurrencyArithmetic, IsExact)
{
    const Currency a = Currency::parse(u"0.1"), b = Currency::parse(u"0.2"),
                   c = Currency::parse(u"0.3");
    // 0.1 + 0.2 - 0.3 is exactly zero here, as it is not in double.
    EXPECT_EQ(a + b - c, Currency());
    EXPECT_EQ((a + b).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(-Currency::parse(u"10.00"), Currency::parse(u"-10"));
    EXPECT_LT(Currency::parse(u"-10.0001"), Currency::parse(u"-10"));
    EXPECT_EQ(Currency::parse(u"1.5") * 3, Currency::parse(u"4.5"));
    EXPECT_EQ(Currency::fromInteger(-7), Currency::parse(u"-7"));
    Currency total;
    total += Currency::parse(u"5.55");
    total -= Currency::parse(u"0.05");
    EXPECT_EQ(total.toString(), QStringLiteral("5.5"));
}

TEST(CurrencyArithmetic, DividesHalfToEven)
{
    // 1/3 gives 0.3333 and 2/3 gives 0.6667. 0.0001/2 is half a ten-thousandth and goes to the
    // even 0, 0.0003/2 is 1.5 and goes to the even 2, and a negative divisor sets the sign.
    const std::tuple<const char*, qint64, const char*> cases[] = {
        {"1", 3, "0.3333"},      {"2", 3, "0.6667"},        {"0.0001", 2, "0"},
        {"0.0003", 2, "0.0002"}, {"-0.0003", 2, "-0.0002"}, {"10", -4, "-2.5"},
    };
    for (const auto& [dividend, divisor, quotient] : cases)
        EXPECT_EQ((Currency::parse(QString::fromLatin1(dividend)) / divisor).toString(),
                  QString::fromLatin1(quotient))
            << dividend << "/" << divisor;
    // Division by zero has its own number, 11, distinct from overflow's 6.
    EXPECT_EQ(errorNumber([] { Currency::parse(u"1") / 0; }), 11);
}

TEST(CurrencyArithmetic, ReportsOverflowInsteadOfWrapping)
{
    const Currency max = Currency::fromRaw(std::numeric_limits<qint64>::max());
    const Currency min = Currency::fromRaw(std::numeric_limits<qint64>::min());
    const Currency tiny = Currency::fromRaw(1);
    // Each result past the qint64 range raises 6 instead of wrapping. Negating the minimum, and
    // dividing it by -1, have no positive counterpart. fromInteger scales by 10000, so the largest
    // integer overflows.
    EXPECT_EQ(errorNumber([&] { (void)(max + tiny); }), 6);
    EXPECT_EQ(errorNumber([&] { (void)(min - tiny); }), 6);
    EXPECT_EQ(errorNumber([&] { (void)(-min); }), 6);
    EXPECT_EQ(errorNumber([&] { (void)(max * 2); }), 6);
    EXPECT_EQ(errorNumber([&] { (void)(min / -1); }), 6);
    EXPECT_EQ(errorNumber([] { Currency::fromInteger(std::numeric_limits<qint64>::max()); }), 6);
}

} // namespace
