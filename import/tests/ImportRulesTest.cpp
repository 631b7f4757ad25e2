#include "import/ImportRules.h"

#include "import/submission/SubmissionFormat.h"
#include "platform/base/StoredText.h"
#include "util/WexodBU.h"

#include <gtest/gtest.h>

using namespace wexo::importrules;

namespace {

// Every amount of a file is judged by one rule: commas out, then a decimal
// number within the amount range. Texts that other readers take for a
// number (or for 0) are no amount.
TEST(ImportRules, OneRuleForAmounts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},
        {"0.00", "0"},
        {"  -0.0", "0"},
        {"0,500.00", "500"},
        {"1,234.50", "1234.5"},
        {"+12", "12"},
        {"-0.0001", "-0.0001"},
        {"00.", "0"},
        {".5", "0.5"},
        {"922337203685477.5807", "922337203685477.5807"},
        {"", nullptr},
        {"abc", nullptr},
        {"5e3", nullptr},
        {"1e5", nullptr},
        {"1e308", nullptr},
        {"NaN", nullptr},
        {"inf", nullptr},
        {"0x10", nullptr},
        {"$5", nullptr},
        {"(5)", nullptr},
        {"--5", nullptr},
        {"12-", nullptr},
        {"1.2.3", nullptr},
        {".", nullptr},
        {"12345678901234567890", nullptr},
        {"922337203685477.5808", nullptr},
        {"#NULL#", nullptr},
    };
    for (const auto& [text, value] : cases) {
        const std::optional<wexo::Currency> amount = fileAmount(QString::fromLatin1(text));
        EXPECT_EQ(amount ? amount->toString() : QString(), QString::fromLatin1(value)) << text;
    }
    // A ledger amount may also be the format's null, which counts as 0.
    EXPECT_EQ(ledgerAmount(QStringLiteral("#NULL#")), wexo::Currency());
    EXPECT_FALSE(ledgerAmount(QStringLiteral("#null#")));
}

// Each item of a detail is held to its column: widths, amounts, whole
// numbers, and the items its kind is written from. The refusal names the
// item and quotes at most a short part of it.
TEST(ImportRules, DetailItemsFitTheirColumns)
{
    const QString account(19, u'0');
    QStringList checkLog(16, QString());
    const auto with = [](QStringList items, int at, const QString& value) {
        items[at] = value;
        return items;
    };
    struct Case
    {
        const char* group;
        QStringList tokens;
        const char* refusal; // the start of the refusal; null when none
    };
    const Case cases[] = {
        {"WEXO", {account, "1,000.25", "I"}, nullptr},
        {"WEXO", {account, "#NULL#"}, nullptr},
        {"WEXO",
         {account + u'0', "1"},
         "Account holds 20 characters, more than the 19 of its column"},
        {"WEXO", {QString(200000, u'7'), "1"}, "Account holds 200000 characters, more than the 19"},
        {"WEXO",
         {account, "1", "IE"},
         "Import flag holds 2 characters, more than the 1 of its column"},
        {"WEXO", {account, "NaN"}, "Amount is not a number within the amount range: \"NaN\""},
        {"WEXO", {account, "(5)"}, "Amount is not a number"},
        {"WEXO", {account, QString(41, u'1')}, "Amount holds 41 characters, more than the 40"},
        {"ELEMENT", {QString(101, u'E'), "x"}, "Element code holds 101 characters"},
        // The longest text the program stores is taken back; one longer is
        // not.
        {"ELEMENT", {"SE.X", QString(32767, u'v')}, nullptr},
        {"ELEMENT", {"SE.X", QString(32768, u'v')}, "Element value holds 32768 characters"},
        // A number of at most 1,000 digits and points, and a short exponent
        // after it, as the database lets an element value hold; any text
        // whose digits blanks and words break.
        {"ELEMENT", {"SE.X", QString(1000, u'9')}, nullptr},
        {"ELEMENT",
         {"SE.X", QStringLiteral("Budget 2003-04: 1,234,567.89 ").repeated(1000)},
         nullptr},
        {"ELEMENT", {"SE.X", QStringLiteral("1.5e999")}, nullptr},
        {"ELEMENT", {"SE.X", QStringLiteral("E12345")}, nullptr},
        {"ELEMENT",
         {"SE.X", QString(500, u'1') + u'.' + QString(500, u'2')},
         "Element value holds 1,001 digits and points in a row, and a number an element value "
         "holds has at most 1,000: \"1111"},
        {"ELEMENT",
         {"SE.X", QStringLiteral("Rate 3.25e-0001")},
         "Element value holds the exponent \"e-0001\" of 4 digits after a number"},
        {"EXPL", {"GL-1", "01", "*", "*", QString(32767, u'w')}, nullptr},
        {"EXPL",
         {"GL-1", "01", "*", "*", QString(32768, u'w')},
         "Explanation holds 32768 characters"},
        {"TRCLOG", with(checkLog, 7, QString(32767, u'm')), nullptr},
        {"EXPL", {"GL-1", "01", "*", "*"}, "The EXPL detail has 4 items, not the 5"},
        {"EXPL", {QString(31, u'T'), "01", "*", "*", "why"}, "TRCID holds 31 characters"},
        {"TRCLOG", with(checkLog, 0, "GL-1"), nullptr},
        {"TRCLOG", with(checkLog, 13, "1e5"), "Difference is not a number"},
        {"TRCLOG", with(checkLog, 15, "1.5"), "Sequence is not a whole number"},
        {"TRCLOG", with(checkLog, 8, "WWW"), "OriginalSeverity holds 3 characters"},
        {"TRCLOG", {"GL-1", "01"}, "The TRCLOG detail has 2 items, not the 16"},
    };
    for (const Case& c : cases) {
        const QString refusal = detailRefusal(QString::fromLatin1(c.group), c.tokens);
        if (!c.refusal) {
            EXPECT_TRUE(refusal.isEmpty()) << c.group << ": " << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(c.refusal))) << refusal.toStdString();
        EXPECT_LE(refusal.size(), 200) << c.refusal;
    }
    // No valid record is longer than the longest record; the check log's
    // and the explanation's widest are.
    EXPECT_GE(longestRecord(), 2 * 32000 + 4 * 130);
    EXPECT_LT(longestRecord(), 100000);
}

// What the editors count of a typed text is the length of the item its
// export writes (quotes escaped as stored, line breaks as "^^") and of what
// the import stores of that item: the editors' bound and the import's are
// one, whatever a text holds.
TEST(ImportRules, ATypedTextCountsAsItsStoredAndWrittenItem)
{
    const std::pair<QString, qsizetype> cases[] = {
        {QStringLiteral("plain"), 5},
        {QStringLiteral("O'Hara"), 9},
        {QStringLiteral("\"quoted\""), 14},
        {QStringLiteral("one\ntwo"), 8},
        {QStringLiteral("one\r\ntwo"), 8},
        {QStringLiteral("one\rtwo"), 8},
        {QStringLiteral("\n\r"), 4},
        {QStringLiteral("stored \\x27"), 11},
        {QStringLiteral("It's \"done\".\r\nNext"), 27},
    };
    for (const auto& [typed, counted] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(wexo::StoredText::length(typed), counted);
        const QString written =
            wexo::submission::encodeLineBreaks(wexo::WexodBU::QuoteEscape(typed));
        EXPECT_EQ(written.size(), counted);
        EXPECT_EQ(wexo::submission::decodeLineBreaks(written).size(), counted);
        EXPECT_EQ(wexo::StoredText::length(written), counted);

        // At the bound the import takes the item back; one more it refuses.
        const QString longest = typed + QString(wexo::StoredText::Bound - counted, u'x');
        const QString item =
            wexo::submission::encodeLineBreaks(wexo::WexodBU::QuoteEscape(longest));
        EXPECT_TRUE(detailRefusal(QStringLiteral("ELEMENT"), {"SE.X", item}).isEmpty());
        EXPECT_TRUE(detailRefusal(QStringLiteral("ELEMENT"), {"SE.X", item + u'x'})
                        .startsWith(QStringLiteral("Element value holds 32768 characters")));
    }
}

TEST(ImportRules, SkippedLinesReservedCodesAndPrefixes)
{
    EXPECT_TRUE(isSkippedBudgetFund("BB", "95"));
    EXPECT_FALSE(isSkippedBudgetFund("BA", "95"));
    EXPECT_TRUE(isSkippedBalanceSheet("IP", "9699"));
    EXPECT_FALSE(isSkippedBalanceSheet("BB", "9700"));
    EXPECT_FALSE(isSkippedBalanceSheet("BE", "9150"));
    for (const char* code : {"IMPORT.LOCKED", "TRC.VALID", "trc.valid", "Trc.Valid ",
                             "form-01.locked", "EXPORT.Locked", " USERDATA.LOCKED"})
        EXPECT_TRUE(isReservedElement(QString::fromLatin1(code))) << code;
    for (const char* code : {"TRC.VALIDATED", "trc.valid.x", "01GL.DATETIME.LAST.SAVED",
                             "RL.DATETIME.LAST.SAVED", "RL.LOCKED.BY"})
        EXPECT_FALSE(isReservedElement(QString::fromLatin1(code))) << code;
    EXPECT_EQ(elementPrefix("SE.FED.CONT"), QStringLiteral("SE."));
    EXPECT_EQ(elementPrefix("NODOT"), QStringLiteral("NODOT"));
    EXPECT_EQ(elementPrefix(".LEAD"), QStringLiteral(".LEAD"));
}

// Each data set once, whatever its number of funds, in the order of the keys.
TEST(ImportRules, RecalculationListHoldsEachDataSetOnce)
{
    const QStringList keys = {"12345   2002A   BA  01", "12345   2002A   BA  13",
                              "12346   2003BS1 BB  01", "12345   2002A   BA  02"};
    EXPECT_EQ(recalculationList(keys), QStringLiteral("12345,2002,A,BA;12346,2003,BS1,BB;"));
    EXPECT_EQ(recalculationList({}), QString());
}

} // namespace
