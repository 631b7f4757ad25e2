/*
 * Writes a submission file into a byte buffer that goes to the device once a record brings it to
 * 64 KiB, when the file end is written, or on destruction while no failure is recorded. Each
 * public call first passes require, which checks the stage and keeps the first failure so that
 * every later check fails. Counters grow through add, which refuses 32-bit overflow. Items take
 * one of two appendItem paths: texts are encoded to Windows-1252 whole, while UTF-8 bytes are
 * copied straight into the buffer's spare room unless a non-ASCII byte sends the item to the text
 * path.
 */
#include "SubmissionWriter.h"

#include "platform/base/Windows1252.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <limits>

namespace wexo::submission {

namespace {

constexpr qsizetype FlushSize = 1 << 16;

// Line breaks become marks first, then each double quote is doubled, so a "raw" quote becomes a
// ""raw"" quote.
QString itemText(const QString& value)
{
    QString text = encodeLineBreaks(value);
    return text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
}

// The marks in the file's bytes.
const QByteArray& nullBytes()
{
    static const QByteArray bytes = format::Null.toLatin1();
    return bytes;
}

const QByteArray& lineBreakBytes()
{
    static const QByteArray bytes = format::LineBreakMark.toLatin1();
    return bytes;
}

// The bytes of a UTF-8 item that are not plain ASCII copied as they are: a
// double quote, a line break and any byte of a longer character.
const std::array<bool, 256>& specialBytes()
{
    // Built once: bytes 0x80 to 0xFF plus quote, CR and LF are marked; every other byte is copied
    // unchanged by the UTF-8 path.
    static const std::array<bool, 256> special = [] {
        std::array<bool, 256> bytes{};
        for (int b = 0x80; b < 0x100; ++b)
            bytes[std::size_t(b)] = true;
        bytes['"'] = bytes['\r'] = bytes['\n'] = true;
        return bytes;
    }();
    return special;
}

} // namespace

SubmissionWriter::SubmissionWriter(QIODevice& out, const QString& countyLEACode,
                                   const QString& period)
    : m_out(out), m_countyLEA(countyLEACode), m_period(trimBlanks(period))
{}

SubmissionWriter::~SubmissionWriter()
{
    // After a failure the buffered records are dropped rather than written, so a refused item
    // leaves a small file empty.
    if (ok())
        flush();
}

void SubmissionWriter::beginOfficial(const QString& version)
{
    if (!require(m_stage == Stage::Start, "the official header block must open the file"))
        return;
    m_official = true;
    // The official block is this header, the VERSION row and a group end counting that one row.
    writeRecord({QString(), m_countyLEA, m_period, QString(), format::TagOfficial});
    writeRecord({format::VersionLabel, version});
    writeEnd(QString(), QStringLiteral("1"));
    m_stage = Stage::OfficialOpen;
}

void SubmissionWriter::beginGroup(DataKind kind, const QString& fiscalYear, const QString& colCode)
{
    if (!require(m_stage == Stage::Start || m_stage == Stage::OfficialOpen ||
                     m_stage == Stage::Data,
                 "a group must follow the end of the previous group"))
        return;
    // Kinds compare in enum order, so a kind may repeat but never go back; element then ledger
    // fails.
    if (!require(!m_kind || *m_kind <= kind,
                 "groups must follow the order ledger, element, explanation, check log"))
        return;
    if (!add(m_groups))
        return;
    m_kind = kind;
    m_groupColCode = trimBlanks(colCode);
    m_groupDetails = 0;
    QList<Item> header{fiscalYearLabel(fiscalYear), m_countyLEA, m_period, m_groupColCode};
    // Ledger headers have four items; the other kinds add their tag as a fifth, which the reader
    // uses to tell the group type.
    if (kind != DataKind::Ledger)
        header.append(groupTag(kind));
    writeRecord(header);
    m_stage = Stage::InGroup;
}

void SubmissionWriter::writeDetail(const QList<Item>& items)
{
    writeDetailRecord(items);
}

void SubmissionWriter::writeDetail(std::span<const Utf8Item> items)
{
    writeDetailRecord(items);
}

// A QList of Item and a span of Utf8Item index and test their items the same way, so one template
// serves both writeDetail overloads.
template <typename Items> void SubmissionWriter::writeDetailRecord(const Items& items)
{
    if (!require(m_stage == Stage::InGroup, "a detail row must be inside a group"))
        return;
    const auto count = qsizetype(items.size());
    if (!require(count == detailItems(*m_kind), "a detail row has the wrong item count"))
        return;
    if (!add(m_groupDetails) || !add(m_details) || !add(m_kindDetails[std::size_t(*m_kind)]))
        return;
    if (!beginRecord())
        return;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            appendBytes(",");
        if (items[i])
            appendItem(*items[i]);
        else if (*m_kind == DataKind::Ledger || i == 0)
            appendNull();
        else
            appendBytes("\"\"");
    }
    endRecord();
}

void SubmissionWriter::endGroup()
{
    if (!require(m_stage == Stage::InGroup, "no group is open"))
        return;
    // The group end carries the column code and this group's detail count, e.g. "BA","30" after 30
    // ledger rows.
    writeEnd(m_groupColCode, number(m_groupDetails));
    m_stage = Stage::Data;
}

void SubmissionWriter::finishOfficial()
{
    if (!require(m_official && (m_stage == Stage::OfficialOpen || m_stage == Stage::Data),
                 "the official trailer needs an official file after its last group"))
        return;
    // The official header and trailer blocks count as two more groups.
    const qint64 groups = qint64(m_groups) + 2;
    // Each group has a header and an end line; the 8 are VERSION, the six counts and the file end.
    // Three data groups with 40 details give 5 groups and 5*2+40+8 = 58 lines.
    const qint64 lines = groups * 2 + m_details + 8;
    if (!require(lines <= std::numeric_limits<int>::max(), "a count exceeds 32 bits"))
        return;
    writeRecord({QString(), m_countyLEA, m_period, QString(), format::TagOfficialEnd});
    // Group count, line count, then the details of each kind in DataKind order, matching the
    // indices of m_kindDetails.
    const std::array<qint64, 6> counts = {
        groups, lines, m_kindDetails[0], m_kindDetails[1], m_kindDetails[2], m_kindDetails[3]};
    for (std::size_t i = 0; i < counts.size(); ++i)
        writeRecord({format::CountLabels[qsizetype(i)], number(counts[i])});
    writeEnd(QString(), QStringLiteral("6"));
    writeFileEnd(number(lines), format::TagOfficial);
}

void SubmissionWriter::finish()
{
    if (!require(!m_official && (m_stage == Stage::Start || m_stage == Stage::Data),
                 "the file end must follow the last group of another file"))
        return;
    // A header and an end per group, each detail, and the file end: 3 groups with 40 details give
    // 47, one explanation group with one row gives 4.
    const qint64 lines = qint64(m_groups) * 2 + m_details + 1;
    if (!require(lines <= std::numeric_limits<int>::max(), "a count exceeds 32 bits"))
        return;
    writeFileEnd(number(lines), QString());
}

void SubmissionWriter::finishShortened()
{
    if (!require(m_official && (m_stage == Stage::OfficialOpen || m_stage == Stage::Data),
                 "the shortened end needs an official file after its last group"))
        return;
    // No counts at all: the count item and the flag are written empty.
    writeFileEnd(QString(), QString());
}

void SubmissionWriter::writeEnd(const QString& colCode, const QString& count)
{
    writeRecord({format::EndMarker, format::GroupEndMark, m_countyLEA, m_period, colCode, count});
}

void SubmissionWriter::writeFileEnd(const QString& count, const QString& flag)
{
    writeRecord({format::EndMarker, format::FileEndMark, m_countyLEA, count, flag, QString()});
    // No require accepts Finished, so any further call fails the writer.
    m_stage = Stage::Finished;
    if (ok())
        flush();
}

void SubmissionWriter::writeRecord(const QList<Item>& items)
{
    if (!beginRecord())
        return;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            appendBytes(",");
        if (items[i])
            appendItem(*items[i]);
        else
            appendNull();
    }
    endRecord();
}

bool SubmissionWriter::beginRecord()
{
    // A record starts only while no failure is recorded, and counts one line toward lineCount.
    return ok() && add(m_lines);
}

void SubmissionWriter::endRecord()
{
    appendBytes(format::LineEnd);
    if (m_used >= FlushSize)
        flush();
}

char* SubmissionWriter::room(qsizetype bytes)
{
    // Grows to at least 128 KiB, twice the flush threshold, so most records fit without
    // reallocating; the returned pointer stays valid only until the next growth.
    if (m_buffer.size() - m_used < bytes)
        m_buffer.resize(std::max(m_used + bytes, 2 * FlushSize));
    return m_buffer.data() + m_used;
}

void SubmissionWriter::appendBytes(QByteArrayView bytes)
{
    std::copy(bytes.begin(), bytes.end(), room(bytes.size()));
    m_used += bytes.size();
}

void SubmissionWriter::appendNull()
{
    appendBytes(nullBytes());
}

void SubmissionWriter::appendItem(const QString& text)
{
    // A character the file's code page cannot hold is never written as
    // another: the file fails, and the caller refuses the text before that.
    QByteArray bytes;
    // encodeInto leaves bytes untouched on failure, so nothing of this item is appended.
    if (!require(Windows1252::encodeInto(itemText(text), bytes),
                 "a text holds a character the file's code page cannot hold"))
        return;
    appendBytes("\"");
    appendBytes(bytes);
    appendBytes("\"");
}

void SubmissionWriter::appendItem(QByteArrayView utf8)
{
    qsizetype first = 0;
    qsizetype last = utf8.size();
    // Only spaces are trimmed, tabs kept, matching what the text path writes.
    while (first < last && utf8[first] == ' ')
        ++first;
    while (last > first && utf8[last - 1] == ' ')
        --last;
    const QByteArrayView text = utf8.sliced(first, last - first);
    // Plain ASCII is its own Windows-1252: it goes straight into the buffer,
    // quotes doubled and line breaks marked. Any other text takes the way of
    // a QString, over what was begun here: nothing counts as written until
    // the item's end.
    const QByteArray& lineBreak = lineBreakBytes();
    // Worst case per input byte is the longer of a doubled quote and the line-break mark, plus two
    // enclosing quotes; with "^^" as the mark a 10-byte item reserves 22 bytes.
    const qsizetype widest = std::max<qsizetype>(2, lineBreak.size());
    char* const begin = room(text.size() * widest + 2);
    char* out = begin;
    *out++ = '"';
    const std::array<bool, 256>& special = specialBytes();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!special[uchar(c)]) {
            *out++ = c;
        } else if (c == '"') {
            *out++ = '"';
            *out++ = '"';
        } else if (c == '\r' || c == '\n') {
            // CR LF, a lone CR and a lone LF are each one line break.
            out = std::copy(lineBreak.begin(), lineBreak.end(), out);
            // A CR directly followed by LF makes one mark, so "x\r\r\ny" becomes x^^^^y.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            // Restarts from the trimmed item; since m_used has not advanced, the text path writes
            // over what this loop began.
            appendItem(QString::fromUtf8(text));
            return;
        }
    }
    *out++ = '"';
    m_used += out - begin;
}

bool SubmissionWriter::require(bool condition, const char* what)
{
    // The first failure reason is kept: later checks return false without replacing it.
    if (!ok())
        return false;
    if (!condition)
        m_error = QString::fromLatin1(what);
    return condition;
}

bool SubmissionWriter::add(int& counter, qint64 amount)
{
    if (!require(counter + amount <= std::numeric_limits<int>::max(), "a count exceeds 32 bits"))
        return false;
    counter += int(amount);
    return true;
}

void SubmissionWriter::flush()
{
    // The system may take part of the bytes (the disk filling up): the rest
    // is written again, which either goes on or fails with the reason.
    for (qsizetype done = 0; done < m_used;) {
        // Loops over partial writes; a write of zero or less records the device's error and stops.
        const qint64 written = m_out.write(m_buffer.constData() + done, m_used - done);
        if (written <= 0) {
            m_error = QStringLiteral("cannot write the file: ") + m_out.errorString();
            break;
        }
        done += qsizetype(written);
    }
    // The buffer keeps its room for the next records.
    m_used = 0;
}

} // namespace wexo::submission
