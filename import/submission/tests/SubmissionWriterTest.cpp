/*
 * Writes submission files into in-memory buffers, checks them byte for byte against golden files
 * and reads them back with SubmissionReader. writeGroups builds the same three data groups for
 * both files, writeFile wraps them in the official blocks or the plain file end, and readRecords
 * returns each line's items. The remaining tests compare the UTF-8 and text paths and cover the
 * shortened end, calls out of order and refused characters.
 */
#include "import/submission/SubmissionWriter.h"

#include "import/submission/SubmissionReader.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace wexo::submission;

namespace {

const QString CountyLEA = QStringLiteral("1212345");

QByteArray golden(const char* name)
{
    // SUBMISSION_TEST_DATA names the folder of the golden files; a missing file fails the test and
    // reads as empty bytes.
    QFile file(QStringLiteral(SUBMISSION_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A detail row given as texts, or as the UTF-8 bytes of the same texts.
void writeDetail(SubmissionWriter& writer, const QList<Item>& items, bool utf8)
{
    if (!utf8) {
        writer.writeDetail(items);
        return;
    }
    // All byte arrays are built before any view is taken, and the views point into arrays that
    // live until writeDetail returns.
    QList<QByteArray> bytes;
    QList<Utf8Item> row;
    for (const Item& item : items)
        bytes.append(item ? item->toUtf8() : QByteArray());
    for (qsizetype i = 0; i < items.size(); ++i)
        row.append(items[i] ? Utf8Item(bytes[i]) : std::nullopt);
    writer.writeDetail(std::span<const Utf8Item>(row.constData(), size_t(row.size())));
}

// Three data groups with 40 detail rows: 30 ledger rows, 8 elements and 2
// explanations, with Nulls, quotes, line breaks and Windows-1252 text.
void writeGroups(SubmissionWriter& writer, bool utf8)
{
    const auto detail = [&](const QList<Item>& items) { writeDetail(writer, items, utf8); };
    writer.beginGroup(DataKind::Ledger, QStringLiteral("2002"), QStringLiteral("BA "));
    // 29 numbered rows plus one Null row make the 30 ledger details; amounts run from -5000.25 up
    // in steps of 1000, and "I " is written trimmed.
    for (int i = 0; i < 29; ++i) {
        detail({QStringLiteral("01") + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) +
                    QStringLiteral("0000010008011"),
                QStringLiteral("%1.25").arg(1000 * i - 5000), QStringLiteral("I ")});
    }
    // Both Nulls of a ledger row are written as #NULL#.
    detail({QStringLiteral("0100000000000009790"), std::nullopt, std::nullopt});
    writer.endGroup();
    writer.beginGroup(DataKind::Element, QStringLiteral("2002"), QStringLiteral("BA"));
    // The first row's Null key becomes #NULL# and SE.EMPTY's Null value an empty item; the \x27
    // and \x22 escapes go out as plain text, and the padded value comes back trimmed.
    const QList<QList<Item>> elements = {
        {std::nullopt, QStringLiteral("orphan")},
        {QStringLiteral("01GL.DATETIME.LAST.SAVED"), QStringLiteral("06/30/2003 05:10:00 PM")},
        {QStringLiteral("CAF.NAME"), QStringLiteral("Caf\u00E9 \u20AC\u201Cfund\u201D")},
        {QStringLiteral("SE.EMPTY"), std::nullopt},
        {QStringLiteral("SE.ESCAPED"), QStringLiteral("O\\x27Brien \\x22quoted\\x22")},
        {QStringLiteral("SE.QUOTE"), QStringLiteral("a \"raw\" quote")},
        {QStringLiteral("SE.LINES"), QStringLiteral("one\ntwo")},
        {QStringLiteral("SE.PADDED"), QStringLiteral("  12,345.00  ")},
    };
    for (const QList<Item>& row : elements)
        detail(row);
    writer.endGroup();
    writer.beginGroup(DataKind::Explanation, QStringLiteral("2002"), QStringLiteral("BA"));
    detail({QStringLiteral("GL-NEG"), QStringLiteral("01"), std::nullopt, std::nullopt,
            QStringLiteral("First line.\r\nSecond line.")});
    // An explanation text of EXPL must read back as a detail, not a header.
    detail({QStringLiteral("GL-TAG"), QStringLiteral("02"), QString(), QString(),
            QStringLiteral("EXPL")});
    writer.endGroup();
}

QByteArray writeFile(bool official, bool utf8 = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        SubmissionWriter writer(buffer, CountyLEA, QStringLiteral("A"));
        if (official)
            writer.beginOfficial(QStringLiteral("1.0.0"));
        writeGroups(writer, utf8);
        if (official)
            writer.finishOfficial();
        else
            writer.finish();
        EXPECT_TRUE(writer.ok()) << writer.errorString().toStdString();
        // 58 is 3 official block lines, 46 group lines (6 headers and ends plus 40 details), 8
        // trailer block lines and the file end; 47 is the 46 group lines plus the file end.
        EXPECT_EQ(writer.lineCount(), official ? 58 : 47);
    }
    return bytes;
}

QList<QStringList> readRecords(const QByteArray& bytes)
{
    // QBuffer needs a modifiable array, so the const input is copied.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    SubmissionReader reader(buffer);
    QList<QStringList> records;
    QString line;
    while (reader.readLine(line))
        records.append(reader.classify(line).tokens);
    return records;
}

TEST(SubmissionWriter, GoldenOfficialFile)
{
    const QByteArray bytes = writeFile(true);
    EXPECT_EQ(bytes, golden("official.dat"));
    EXPECT_EQ(bytes.count("\r\n"), 58);
    const QList<QStringList> records = readRecords(bytes);
    ASSERT_EQ(records.size(), 58);
    EXPECT_EQ(records[1], QStringList({"VERSION", "1.0.0"}));
    // Group Count 5 includes the official header and trailer as groups; the line count appears
    // under the label Detail Count.
    EXPECT_EQ(records[50], QStringList({"Group Count", "5"}));
    EXPECT_EQ(records[51], QStringList({"Detail Count", "58"}));
    EXPECT_EQ(records[52], QStringList({"General Ledger Count", "30"}));
    EXPECT_EQ(records[53], QStringList({"Element Count", "8"}));
    EXPECT_EQ(records[54], QStringList({"Explanations Count", "2"}));
    EXPECT_EQ(records[55], QStringList({"TRC Log Count", "0"}));
    EXPECT_EQ(records[56], QStringList({"-1", "EOD", "1212345", "A", "", "6"}));
    // The official file end carries the line count and the OFFICIAL flag.
    EXPECT_EQ(records[57], QStringList({"-1", "EOF", "1212345", "58", "OFFICIAL", ""}));
}

TEST(SubmissionWriter, GoldenOtherFileReadsBackEveryValue)
{
    const QByteArray bytes = writeFile(false);
    EXPECT_EQ(bytes, golden("other.dat"));
    const QList<QStringList> records = readRecords(bytes);
    ASSERT_EQ(records.size(), 47);
    EXPECT_EQ(records[0], QStringList({"2002/03", "1212345", "A", "BA"}));
    // Index 30 is the Null row, after the header at index 0 and 29 numbered rows.
    EXPECT_EQ(records[30], QStringList({"0100000000000009790", "#NULL#", "#NULL#"}));
    EXPECT_EQ(records[31], QStringList({"-1", "EOD", "1212345", "A", "BA", "30"}));
    EXPECT_EQ(records[33], QStringList({"#NULL#", "orphan"}));
    EXPECT_EQ(records[35][1], QStringLiteral("Caf\u00E9 \u20AC\u201Cfund\u201D"));
    EXPECT_EQ(records[36], QStringList({"SE.EMPTY", ""}));
    EXPECT_EQ(records[37][1], QStringLiteral("O\\x27Brien \\x22quoted\\x22"));
    EXPECT_EQ(records[38][1], QStringLiteral("a \"raw\" quote"));
    // The reader leaves ^^ as written; turning it back into a line break is left to
    // decodeLineBreaks.
    EXPECT_EQ(records[39][1], QStringLiteral("one^^two"));
    EXPECT_EQ(records[40][1], QStringLiteral("12,345.00"));
    EXPECT_EQ(records[43], QStringList({"GL-NEG", "01", "", "", "First line.^^Second line."}));
    EXPECT_EQ(records[44], QStringList({"GL-TAG", "02", "", "", "EXPL"}));
    EXPECT_EQ(records[46], QStringList({"-1", "EOF", "1212345", "47", "", ""}));
}

// Rows read as UTF-8 bytes are written as the same rows read as texts: the
// golden files, and items of every shape of text, one of them larger than
// the writer's buffer.
TEST(SubmissionWriter, Utf8RowsWriteTheBytesOfTextRows)
{
    EXPECT_EQ(writeFile(true, true), golden("official.dat"));
    EXPECT_EQ(writeFile(false, true), golden("other.dat"));

    // Covers empty, padded, quoted, every line-break form including stray CRs, tabs, non-ASCII and
    // mixed items; the last grows to 7 bytes per 4-byte repeat, 420,000 bytes in all.
    const QList<QByteArray> items = {"",
                                     "plain",
                                     "  padded  ",
                                     "a\"b\"\"",
                                     "x\r\ny",
                                     "x\ry",
                                     "x\ny",
                                     "x\r\r\ny",
                                     "\n\r",
                                     " \r\n ",
                                     "\t tab \t",
                                     "Caf\xc3\xa9 \xe2\x82\xac",
                                     "\xc3\xa9\"\r\n",
                                     "a\"\r\nb \xc3\xa9",
                                     QByteArray("\"q\"\n").repeated(60000)};
    const auto written = [&](bool utf8) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        SubmissionWriter writer(buffer, CountyLEA, QStringLiteral("A"));
        writer.beginGroup(DataKind::Element, QStringLiteral("2002"), QStringLiteral("BA"));
        for (const QByteArray& item : items)
            writeDetail(writer, {QString::fromUtf8(item), QString::fromUtf8(item)}, utf8);
        // The all-Null row checks that both paths write #NULL# first and an empty item second.
        writeDetail(writer, {std::nullopt, std::nullopt}, utf8);
        writer.endGroup();
        writer.finish();
        EXPECT_TRUE(writer.ok());
        return bytes;
    };
    // Both runs must give identical bytes, so any difference in trimming, quoting or line-break
    // marks between the two paths shows up here.
    EXPECT_EQ(written(true), written(false));
}

TEST(SubmissionWriter, ExplanationsOnlyAndShortenedEnd)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SubmissionWriter writer(buffer, CountyLEA, QStringLiteral("BS1"));
    writer.beginGroup(DataKind::Explanation, QStringLiteral("2003"), QStringLiteral("BB"));
    writer.writeDetail(
        {QStringLiteral("T1"), QString(), QString(), QString(), QStringLiteral("x")});
    writer.endGroup();
    writer.finish();
    ASSERT_TRUE(writer.ok());
    // EOF count 4 is one header, one end, one detail and the file end; the empty texts of the row
    // are written as empty quoted items.
    EXPECT_EQ(bytes, QByteArray("\"2003/04\",\"1212345\",\"BS1\",\"BB\",\"EXPL\"\r\n"
                                "\"T1\",\"\",\"\",\"\",\"x\"\r\n"
                                "\"-1\",\"EOD\",\"1212345\",\"BS1\",\"BB\",\"1\"\r\n"
                                "\"-1\",\"EOF\",\"1212345\",\"4\",\"\",\"\"\r\n"));

    QByteArray shortened;
    QBuffer second(&shortened);
    second.open(QIODevice::WriteOnly);
    SubmissionWriter official(second, CountyLEA, QStringLiteral("A"));
    official.beginOfficial(QStringLiteral("2002.1.3"));
    official.finishShortened();
    ASSERT_TRUE(official.ok());
    // The shortened end writes the official block alone, then an EOF with empty count and flag.
    EXPECT_EQ(shortened, QByteArray("\"\",\"1212345\",\"A\",\"\",\"OFFICIAL\"\r\n"
                                    "\"VERSION\",\"2002.1.3\"\r\n"
                                    "\"-1\",\"EOD\",\"1212345\",\"A\",\"\",\"1\"\r\n"
                                    "\"-1\",\"EOF\",\"1212345\",\"\",\"\",\"\"\r\n"));
}

TEST(SubmissionWriter, CallsOutOfOrderFail)
{
    using Step = std::function<void(SubmissionWriter&)>;
    // Opens an element group, a middle kind, so a later ledger group is out of order.
    const Step group = [](SubmissionWriter& w) {
        w.beginGroup(DataKind::Element, QStringLiteral("2002"), QStringLiteral("BA"));
    };
    struct Case
    {
        const char* name;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"detail outside a group", {[](SubmissionWriter& w) {
             w.writeDetail({QStringLiteral("a"), QStringLiteral("b")});
         }}},
        {"wrong item count",
         {group, [](SubmissionWriter& w) { w.writeDetail({QStringLiteral("a")}); }}},
        {"kinds out of order",
         {group, [](SubmissionWriter& w) { w.endGroup(); },
          [](SubmissionWriter& w) {
              w.beginGroup(DataKind::Ledger, QStringLiteral("2002"), QStringLiteral("BA"));
          }}},
        {"group left open", {group, [](SubmissionWriter& w) { w.finish(); }}},
        {"official trailer of another file", {[](SubmissionWriter& w) { w.finishOfficial(); }}},
        {"official header after a group",
         {group, [](SubmissionWriter& w) { w.endGroup(); },
          [](SubmissionWriter& w) { w.beginOfficial(QStringLiteral("1")); }}},
    };
    // Each case runs on a fresh writer; only the failure is checked, not the bytes.
    for (const Case& c : cases) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        SubmissionWriter writer(buffer, CountyLEA, QStringLiteral("A"));
        for (const Step& step : c.steps)
            step(writer);
        EXPECT_FALSE(writer.ok()) << c.name;
    }
}

// A character the file's code page cannot hold (broken UTF-8 reads as one)
// is never written as another: the writer fails, rows read as texts or as
// UTF-8 bytes alike, and nothing of the file is written.
TEST(SubmissionWriter, ACharacterTheCodePageCannotHoldFailsTheFile)
{
    // A three-byte character beyond the page, a four-byte sequence, a cut sequence and invalid
    // bytes; all reach the writer through QString::fromUtf8 or the UTF-8 fallback to it.
    for (const QByteArray& item :
         {QByteArray("Caf\xc3\xa9 costs \xe2\x89\xa5 5%"), QByteArray("clef \xf0\x9d\x84\x9e"),
          QByteArray("cut \xe2\x82"), QByteArray("\xff\xfe bad")}) {
        for (const bool utf8 : {false, true}) {
            SCOPED_TRACE(item.toStdString() + (utf8 ? " as UTF-8" : " as text"));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            {
                SubmissionWriter writer(buffer, CountyLEA, QStringLiteral("A"));
                writer.beginGroup(DataKind::Element, QStringLiteral("2002"), QStringLiteral("BA"));
                writeDetail(writer, {QStringLiteral("CB.CONTACT"), QString::fromUtf8(item)}, utf8);
                writer.endGroup();
                writer.finish();
                EXPECT_FALSE(writer.ok());
            }
            // The file stays below the flush size, so the destructor's skipped flush means no byte
            // reaches the buffer.
            EXPECT_FALSE(bytes.contains('?'));
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}

} // namespace
