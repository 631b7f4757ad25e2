/*
 * Splits a Windows-1252 submission stream into lines and classifies each line by its item count.
 * readLine consumes a byte buffer that fill tops up from the device in chunks, and hands over-long
 * lines to skipLongLine. rewind resets the buffer, position and end flag and seeks back. classify
 * keeps one state across calls, whether an explanation group is open, so lines must be classified
 * in file order.
 */
#include "SubmissionReader.h"

#include "SubmissionFormat.h"
#include "platform/base/Windows1252.h"
#include "util/WexoUtilities.h"

#include <QIODevice>
#include <algorithm>

namespace wexo::submission {

namespace {

constexpr qint64 ChunkSize = 1 << 20;

bool isTag(const QString& token)
{
    // Exact, case-sensitive match, so a fifth item of "element" does not make a header.
    return token == format::TagElement || token == format::TagExplanation ||
           token == format::TagOfficial || token == format::TagCheckLog ||
           token == format::TagOfficialEnd;
}

} // namespace

SubmissionReader::SubmissionReader(QIODevice& in, qsizetype maxLineLength)
    : m_in(in), m_maxLineLength(maxLineLength)
{}

bool SubmissionReader::fill()
{
    if (m_atEnd)
        return false;
    // Consumed bytes are dropped before appending, so the buffer holds only the unread tail plus
    // the new chunk, and indices restart at zero.
    m_buffer.remove(0, m_position);
    m_position = 0;
    const QByteArray chunk = m_in.read(ChunkSize);
    if (chunk.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_buffer.append(chunk);
    return true;
}

bool SubmissionReader::readLine(QString& line)
{
    m_lineTooLong = false;
    qsizetype end = m_buffer.indexOf('\n', m_position);
    while (end < 0) {
        const qsizetype searched = m_buffer.size() - m_position;
        if (searched > m_maxLineLength)
            return skipLongLine(line);
        if (!fill()) {
            // Input is exhausted: with nothing left no line is returned, otherwise the
            // unterminated last line runs to the buffer end.
            if (m_position >= m_buffer.size())
                return false;
            end = m_buffer.size();
            break;
        }
        // After fill the unread tail starts at index 0 and its first searched bytes held no LF, so
        // the search resumes there.
        end = m_buffer.indexOf('\n', searched);
    }
    // Checked again once the LF is found, since the line may have crossed the limit inside the
    // last chunk read.
    if (end - m_position > m_maxLineLength)
        return skipLongLine(line);
    qsizetype last = end;
    // Strips CR and spaces only, so "first  \r" gives "first"; tabs stay.
    while (last > m_position && (m_buffer[last - 1] == '\r' || m_buffer[last - 1] == ' '))
        --last;
    line = Windows1252::decode(QByteArrayView(m_buffer).sliced(m_position, last - m_position));
    // For an unterminated last line this lands past the buffer end, so the next call finds nothing
    // and returns false.
    m_position = end + 1;
    return true;
}

bool SubmissionReader::skipLongLine(QString& line)
{
    constexpr qsizetype Kept = 80;
    line = Windows1252::decode(
        QByteArrayView(m_buffer).sliced(m_position, std::min(Kept, m_buffer.size() - m_position)));
    m_lineTooLong = true;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_position);
        if (end >= 0) {
            m_position = end + 1;
            return true;
        }
        // No LF yet: the whole buffer is given up before the next chunk, so memory stays bounded;
        // reaching the end of input still counts as a line read.
        m_position = m_buffer.size();
        if (!fill())
            return true;
    }
}

bool SubmissionReader::rewind()
{
    m_buffer.clear();
    m_position = 0;
    m_atEnd = false;
    m_inExplanationGroup = false;
    return m_in.seek(0);
}

QStringList SubmissionReader::split(const QString& line)
{
    return WexoUtilities::GetAllTokens(line, QStringLiteral(","));
}

Record SubmissionReader::classify(const QString& line)
{
    Record record;
    record.tokens = split(line);
    const qsizetype count = record.tokens.size();
    if (count == format::HeaderItems) {
        record.recordClass = RecordClass::Header;
        record.groupType = LedgerGroupType;
    } else if (count == format::TaggedHeaderItems && !m_inExplanationGroup &&
               isTag(record.tokens[4])) {
        record.recordClass = RecordClass::Header;
        record.groupType = record.tokens[4];
    } else if (count == format::EndItems) {
        record.recordClass = record.tokens[1] == format::FileEndMark ? RecordClass::TrailerEof
                                                                     : RecordClass::Trailer;
    } else if (count == 2 || count == 3 || count == 5 || count == format::CheckLogDetailItems) {
        record.recordClass = RecordClass::Detail;
    }
    switch (record.recordClass) {
    case RecordClass::Header:
        // A 4-item ledger header or any other tagged header closes the explanation state; details
        // and unclassified lines leave it as it was.
        m_inExplanationGroup = record.groupType == format::TagExplanation;
        break;
    case RecordClass::Trailer:
    case RecordClass::TrailerEof:
        m_inExplanationGroup = false;
        break;
    default:
        break;
    }
    return record;
}

} // namespace wexo::submission
