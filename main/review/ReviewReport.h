#pragma once

#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QDataStream;

namespace wexo::review {

// The report could not be kept: its file could not be written.
class ReportNotKept : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The review report: formatted text that is only ever appended to at its
// end, like a report box with an insertion point kept at the end. The text
// appended next takes the current bold, underline and font size; paragraph
// settings (alignment, tab stops in twips) apply to the paragraph at the end
// and to the paragraphs that follow. A line break is "\r\n" in the texts
// given and in plainText().
//
// A review of a large ledger with bad codes reports an exception a line, so
// the report has no bound of its own. It is kept whole in a file of its own
// (text and formats, appended as they come), and the document holds a part
// of it: the lines from firstShownLine() on, at most ShownLines of them. The
// document follows the end of the report while it shows the end; showFrom()
// reads back another part, lines() any lines as a document of their own.
// What a report of up to ShownLines lines is, the document holds whole.
class ReviewReport
{
public:
    static constexpr int BaseFontSize = 10;
    // The document moves on by whole parts of this many lines.
    static constexpr qint64 PartLines = 2000;
    static constexpr qint64 ShownLines = 3 * PartLines;

    ReviewReport();
    ~ReviewReport();

    QTextDocument& document() { return m_document; }
    const QTextDocument& document() const { return m_document; }

    // Empties the report; the formats stay as they are.
    void clear();
    // Appends text at the end with the current formats.
    void append(const QString& text);
    // The whole text, line breaks as "\r\n".
    QString plainText() const;

    // Lines (paragraphs) of the whole report.
    qint64 lineCount() const { return m_lines; }
    // The report's line that the document's first block shows.
    qint64 firstShownLine() const { return m_firstShown; }
    // Whether the document holds the report's last line.
    bool showsEnd() const { return m_firstShown + m_document.blockCount() >= m_lines; }
    // Shows the part of the report that begins at the part holding line
    // `first`: ShownLines lines, or as many as are left.
    void showFrom(qint64 first);
    // The report's lines from `first` on, at most `count`, as a document of
    // their own in the report's type and formats.
    std::unique_ptr<QTextDocument> lines(qint64 first, qint64 count) const;

    bool bold() const { return m_char.fontWeight() >= QFont::Bold; }
    bool underline() const { return m_char.fontUnderline(); }
    void setBold(bool on);
    void setUnderline(bool on);
    void setFontSize(int points);
    void setAlignment(Qt::Alignment alignment);
    // Tab stops in twips (1/1440 inch), ascending.
    QList<int> tabStops() const { return m_tabs; }
    void setTabStops(const QList<int>& twips);

    // Appends one piece; bBold and bUnderline switch the format on for this
    // piece only and leave it off afterwards.
    void MsgOut(const QString& strTextIN, bool bBold = false, bool bUnderline = false);
    // A phase title: 16 points, bold and underlined, between line breaks.
    void WriteSectionHeader(const QString& title);

private:
    struct Record;

    void applyBlockFormat();
    QTextBlockFormat blockFormat(Qt::Alignment alignment, const QList<int>& twips) const;
    // Keeps the last lines of the document within ShownLines while it
    // follows the end.
    void dropShownPart();
    // The report file, written to its end.
    QDataStream& spool();
    void checkSpool();
    // Calls visit for every record of the report from the start of the part
    // that holds line `first` on, until it returns false.
    void read(qint64 first, const std::function<bool(const Record&)>& visit) const;
    // Adds the report's lines from `first` on, at most `count`, to a
    // document that holds one empty line.
    void build(QTextDocument& document, qint64 first, qint64 count) const;

    QTextDocument m_document;
    QTextCharFormat m_char;
    QTextBlockFormat m_block;
    QList<int> m_tabs;

    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QDataStream> m_stream;
    // Where in the file each part's first line begins.
    std::vector<qint64> m_partStarts;
    qint64 m_lines = 1;
    qint64 m_firstShown = 0;
};

} // namespace wexo::review
