/*
 * Checks SubmissionReader on in-memory buffers: the classification of a sequence of lines that
 * opens and closes explanation groups, the tokenizer's item rules, line ends, blanks and
 * Windows-1252 decoding, and a file long enough to need several device reads.
 */
#include "import/submission/SubmissionReader.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace wexo::submission;

namespace {

QString classText(RecordClass c)
{
    // Maps each class to a word so a failed expectation prints readable text.
    switch (c) {
    case RecordClass::None:
        return QStringLiteral("none");
    case RecordClass::Header:
        return QStringLiteral("header");
    case RecordClass::Detail:
        return QStringLiteral("detail");
    case RecordClass::Trailer:
        return QStringLiteral("trailer");
    case RecordClass::TrailerEof:
        return QStringLiteral("trailereof");
    }
    // Reached only for a value outside the enum's named members.
    return QString();
}

// Each line is classified after the lines before it, so the table also shows
// how an open explanation group reads 5-item rows.
TEST(SubmissionReader, ClassificationTable)
{
    struct Case
    {
        const char* line;
        const char* recordClass;
        const char* groupType;
    };
    // Order matters: the 5-item rows reading EXPL, ELEMENT and OFFICIALEND come back as details
    // only because the EXPL header before them is still open, and a 4-item ledger header or a
    // group end closes it again.
    const Case cases[] = {
        {R"("x")", "none", ""},
        {R"("0100000000000008011","12.50")", "detail", ""},
        {R"("0100000000000008011","1,234.50","I")", "detail", ""},
        {R"("2002/03","1212345","A","BA")", "header", "WEXO"},
        {R"("2002/03","1212345","A","BA","ELEMENT")", "header", "ELEMENT"},
        {R"("2002/03","1212345","A","BA","element")", "detail", ""},
        {R"("2002/03","1212345","A","BA","TRCLOG")", "header", "TRCLOG"},
        {R"("","1212345","A","","OFFICIAL")", "header", "OFFICIAL"},
        {R"("","1212345","A","","OFFICIALEND")", "header", "OFFICIALEND"},
        {R"("-1","EOD","1212345","A","BA","2")", "trailer", ""},
        {R"("-1","EOF","1212345","47","","")", "trailereof", ""},
        {R"("1","2","3","4","5","6","7")", "none", ""},
        {R"("1","2","3","4","5","6","7","8","9","10","11","12","13","14","15")", "none", ""},
        {R"("1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16")", "detail", ""},
        // Inside an explanation group a tag word is an explanation text.
        {R"("2002/03","1212345","A","BA","EXPL")", "header", "EXPL"},
        {R"("GL-1","01","","","EXPL")", "detail", ""},
        {R"("GL-1","02","","","ELEMENT")", "detail", ""},
        {R"("GL-1","03","","","OFFICIALEND")", "detail", ""},
        {R"("2002/03","1212345","A","BA")", "header", "WEXO"},
        {R"("-1","EOD","1212345","A","BA","3")", "trailer", ""},
        {R"("2002/03","1212345","A","BA","EXPL")", "header", "EXPL"},
        {R"("-1","EOD","1212345","A","BA","0")", "trailer", ""},
        // After the group end the tag opens a group again.
        {R"("2002/03","1212345","A","BA","TRCLOG")", "header", "TRCLOG"},
    };
    // An unopened empty buffer is enough, since classify never reads the device.
    QBuffer none;
    SubmissionReader reader(none);
    for (const Case& c : cases) {
        const Record record = reader.classify(QString::fromLatin1(c.line));
        EXPECT_EQ(classText(record.recordClass), QString::fromLatin1(c.recordClass)) << c.line;
        EXPECT_EQ(record.groupType, QString::fromLatin1(c.groupType)) << c.line;
    }
}

TEST(SubmissionReader, ItemsAsTheTokenizerReadsThem)
{
    // Commas inside quotes stay in the item, doubled quotes read as one, the unquoted #NULL# stays
    // as text and ^^ is not turned back into a line break.
    const QStringList tokens =
        SubmissionReader::split(QStringLiteral(R"("a,b","say ""hi""","",#NULL#,12.5,"^^")"));
    EXPECT_EQ(tokens, QStringList({"a,b", "say \"hi\"", "", "#NULL#", "12.5", "^^"}));
}

TEST(SubmissionReader, LinesEndsBlanksAndEncoding)
{
    // Trailing blanks go, so a line of only spaces reads empty; 0x93 and 0x94 decode to curly
    // quotes and 0xE9 to é; the last line has no LF yet is still read.
    QByteArray bytes("first  \r\n\r\n   \nsecond\n\x93quoted\x94 caf\xe9\r\nlast");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    SubmissionReader reader(buffer);
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines.append(line);
    EXPECT_EQ(lines, QStringList({"first", "", "", "second",
                                  QStringLiteral("\u201Cquoted\u201D caf\u00E9"), "last"}));
    // After reading to the end, rewind seeks back and clears the end flag, so reading restarts at
    // the first line.
    ASSERT_TRUE(reader.rewind());
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QStringLiteral("first"));
}

TEST(SubmissionReader, LongFileAcrossChunks)
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(QByteArray::number(i)).append("\r\n");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    SubmissionReader reader(buffer);
    QString line;
    int count = 0;
    while (reader.readLine(line)) {
        ASSERT_EQ(line, QString::number(count));
        ++count;
    }
    EXPECT_EQ(count, 200000);
}

} // namespace
