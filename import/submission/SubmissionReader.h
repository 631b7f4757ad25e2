#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace wexo::submission {

// What a line of a submission file is.
enum class RecordClass { None, Header, Detail, Trailer, TrailerEof };

struct Record
{
    QStringList tokens;
    RecordClass recordClass = RecordClass::None;
    // Set by a header: "WEXO" for a 4-item (ledger) header, else its tag.
    QString groupType;
};

// Reads a submission file (or any file of its record form) line by line and
// classifies each line.
//
// Lines end at LF, with or without CR before it; the text is Windows-1252.
// Items are split at the commas outside double quotes by the system's
// tokenizer (WexoUtilities::GetAllTokens): enclosing quotes dropped, two
// quotes in a row inside an item read as one.
//
// Classification by item count: 4 a ledger group header; 5 a tagged group
// header when the fifth item is exactly one of the five tags, else an
// explanation detail; 6 a file end when the second item is "EOF", else a
// group end; 2, 3 and 16 details; anything else no class. Inside an open
// explanation group a 5-item row is a detail whatever its fifth item says,
// so that an explanation reading "EXPL" or "ELEMENT" stays an explanation.
class SubmissionReader
{
public:
    // The group type of a 4-item header.
    static inline const QString LedgerGroupType = QStringLiteral("WEXO");

    // A line longer than maxLineLength bytes is never read whole (see
    // readLine).
    explicit SubmissionReader(QIODevice& in, qsizetype maxLineLength = 1 << 20);

    // The next line without its line end and trailing blanks; false at the
    // end of the file. A line longer than the limit is skipped as it is
    // read, in bounded pieces: line then holds only its beginning, and
    // lineTooLong() is true until the next call.
    bool readLine(QString& line);
    bool lineTooLong() const { return m_lineTooLong; }
    // Back to the first line, with no group open.
    bool rewind();

    // Splits and classifies a line, following the group it belongs to.
    Record classify(const QString& line);

    // The tokens of a line, as the classification splits it.
    static QStringList split(const QString& line);

private:
    bool fill();
    // Skips the over-long line that starts at the read position, keeping its
    // beginning in line.
    bool skipLongLine(QString& line);

    QIODevice& m_in;
    qsizetype m_maxLineLength;
    bool m_lineTooLong = false;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    bool m_inExplanationGroup = false;
};

} // namespace wexo::submission
