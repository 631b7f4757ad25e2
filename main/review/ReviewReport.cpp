/*
 * Keeps the review report as formatted text that can grow without bound. Every line goes as tagged
 * records into a temporary spool file. The shown QTextDocument holds only a window of at most
 * ShownLines lines. The spool starts lazily at the first write, and m_partStarts records the file
 * offset of every PartLines-th line so that read() can seek straight to a part. When the window
 * shows the end, append mirrors each write into the document and drops the oldest part once it
 * grows too long. showFrom, lines and plainText rebuild text from the spool rather than from the
 * document.
 */
#include "ReviewReport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <algorithm>

namespace wexo::review {

namespace {

// The records of the report's file.
enum Tag : quint8 {
    // A line begins: its paragraph and character formats.
    LineBegins = 1,
    // The last line takes another paragraph format.
    LineFormat = 2,
    // Text at the end of the last line, with its character format.
    Text = 3,
};

// The report's type is fixed-pitch: a character of the base size is 120
// twips wide (6 of the 10 points). Tab stops are laid out in those
// characters, so that the text before a stop ends as far before it as on
// paper whatever whole pixel size the screen rounds the type to; a layout on
// the printer scales them with the text.
double PixelsPerTwip(const QFont& font)
{
    // Example: if '0' is 8 pixels wide, a twip is 8/120 of a pixel, so a stop at 1440 twips (12
    // characters) lands at 96 pixels.
    constexpr double TwipsPerCharacter = 120.0;
    return QFontMetricsF(font).horizontalAdvance(u'0') / TwipsPerCharacter;
}

QTextCursor EndCursor(QTextDocument& document)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

QFont ReportFont()
{
    QFont font(QStringLiteral("Courier New"), ReviewReport::BaseFontSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// A document in the report's type that keeps no undo steps: the report is
// only ever appended to by the program.
void SetUp(QTextDocument& document)
{
    // Clearing a document resets its default font, so clear() and showFrom() call this again after
    // each clear.
    document.setDefaultFont(ReportFont());
    document.setUndoRedoEnabled(false);
}

QTextCharFormat CharFormat(bool bold, bool underline, int size)
{
    QTextCharFormat format;
    format.setFontPointSize(size);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(underline);
    return format;
}

} // namespace

struct ReviewReport::Record
{
    // A record is reused while reading, so alignment and tabs carry over from the last line's
    // records to the Text records that follow them.
    Tag tag = Text;
    // The line the record belongs to.
    qint64 line = 0;
    Qt::Alignment alignment;
    QList<int> tabs;
    QTextCharFormat format;
    QString text;
};

ReviewReport::ReviewReport()
{
    SetUp(m_document);
    m_char = CharFormat(false, false, BaseFontSize);
}

ReviewReport::~ReviewReport() = default;

QDataStream& ReviewReport::spool()
{
    if (!m_stream) {
        // Readable by its user only: it holds the data set's codes.
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                  QStringLiteral("/wexo-review-XXXXXX"));
        if (!m_file->open())
            throw ReportNotKept(
                QStringLiteral("The review report could not be kept in the folder %1: %2")
                    .arg(QDir::toNativeSeparators(QDir::tempPath()), m_file->errorString())
                    .toStdString());
        m_stream = std::make_unique<QDataStream>(m_file.get());
        m_stream->setVersion(QDataStream::Qt_6_0);
        // The report's first line, as the document has it now.
        m_partStarts.assign(1, 0);
        const QTextBlock first = m_document.firstBlock();
        const QTextCharFormat chars = first.charFormat();
        *m_stream << quint8(LineBegins) << quint32(first.blockFormat().alignment()) << m_tabs
                  << bool(chars.fontWeight() >= QFont::Bold) << chars.fontUnderline()
                  << qint32(chars.fontPointSize() > 0 ? chars.fontPointSize() : BaseFontSize);
    }
    return *m_stream;
}

void ReviewReport::checkSpool()
{
    // Both checks are needed: the stream reports its own failures, and the file reports failures
    // of the device beneath it.
    if (m_stream->status() != QDataStream::Ok || m_file->error() != QFileDevice::NoError)
        throw ReportNotKept(
            QStringLiteral("The review report could not be written to %1: %2")
                .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString())
                .toStdString());
}

void ReviewReport::clear()
{
    m_document.clear();
    SetUp(m_document);
    m_stream.reset();
    m_file.reset();
    // A document always has one block, so a cleared report counts one line. applyBlockFormat then
    // starts a fresh spool at once.
    m_lines = 1;
    m_firstShown = 0;
    applyBlockFormat();
}

void ReviewReport::append(const QString& text)
{
    // Decided before anything is written. While the window shows older lines, new text reaches
    // only the file, and the document is left as the user is reading it.
    const bool live = showsEnd();
    QDataStream& out = spool();
    QTextCursor cursor = EndCursor(m_document);
    const QStringList paragraphs =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    const bool bold = this->bold();
    const bool underline = this->underline();
    const qint32 size = qint32(m_char.fontPointSize());
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) {
            if (m_lines % PartLines == 0)
                m_partStarts.push_back(m_file->pos());
            ++m_lines;
            out << quint8(LineBegins) << quint32(m_block.alignment()) << m_tabs << bold << underline
                << size;
            if (live)
                cursor.insertBlock(m_block, m_char);
        }
        // An empty piece writes no Text record. For example, "\r\nTitle\r\n" gives a new line, the
        // title and another new line.
        if (!paragraphs.at(i).isEmpty()) {
            out << quint8(Text) << bold << underline << size << paragraphs.at(i);
            if (live)
                cursor.insertText(paragraphs.at(i), m_char);
        }
    }
    checkSpool();
    if (live)
        dropShownPart();
}

void ReviewReport::dropShownPart()
{
    // Removes the oldest PartLines blocks at once, so m_firstShown always stays a multiple of
    // PartLines, as showFrom sets it.
    if (m_document.blockCount() <= ShownLines)
        return;
    // The line that comes first keeps its formats, which the removal would
    // take from the line removed first.
    const QTextBlock next = m_document.findBlockByNumber(int(PartLines));
    const QTextBlockFormat format = next.blockFormat();
    const QTextCharFormat chars = next.charFormat();
    QTextCursor cursor(&m_document);
    cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(chars);
    m_firstShown += PartLines;
}

void ReviewReport::read(qint64 first, const std::function<bool(const Record&)>& visit) const
{
    if (!m_stream)
        return;
    // The file is read through a second handle, which does not see the writer's buffered data
    // until it is flushed. The writer's own position is left untouched.
    if (!m_file->flush())
        throw ReportNotKept(
            QStringLiteral("The review report could not be written to %1: %2")
                .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString())
                .toStdString());
    // A start past the spool's end is clamped to the last part, and a negative start to part 0.
    const qint64 part = std::clamp<qint64>(first / PartLines, 0, qint64(m_partStarts.size()) - 1);
    QFile file(m_file->fileName());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_partStarts[std::size_t(part)]))
        throw ReportNotKept(QStringLiteral("The review report could not be read from %1: %2")
                                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                                .toStdString());
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    Record record;
    // One before the part's first line, so that the part's opening LineBegins brings the count to
    // that line. With 100-line parts, a start of 250 seeks part 2 and counts from 199.
    record.line = part * PartLines - 1;
    while (!in.atEnd()) {
        quint8 tag = 0;
        in >> tag;
        record.tag = Tag(tag);
        bool bold = false;
        bool underline = false;
        qint32 size = BaseFontSize;
        quint32 alignment = 0;
        switch (record.tag) {
        case LineBegins:
            ++record.line;
            in >> alignment >> record.tabs >> bold >> underline >> size;
            record.alignment = Qt::Alignment(alignment);
            record.format = CharFormat(bold, underline, size);
            break;
        case LineFormat:
            in >> alignment >> record.tabs;
            record.alignment = Qt::Alignment(alignment);
            break;
        case Text:
            in >> bold >> underline >> size >> record.text;
            record.format = CharFormat(bold, underline, size);
            break;
        default:
            // An unknown tag cannot be skipped, because its length is unknown, so it ends the read
            // as corrupt.
            in.setStatus(QDataStream::ReadCorruptData);
            break;
        }
        if (in.status() != QDataStream::Ok)
            throw ReportNotKept(QStringLiteral("The review report could not be read from %1")
                                    .arg(QDir::toNativeSeparators(file.fileName()))
                                    .toStdString());
        if (!visit(record))
            return;
    }
}

void ReviewReport::build(QTextDocument& document, qint64 first, qint64 count) const
{
    QTextCursor cursor(&document);
    const qint64 end = first + count;
    read(first, [&](const Record& record) {
        if (record.line < first)
            return true;
        if (record.line >= end)
            return false;
        switch (record.tag) {
        case LineBegins:
            // A new document already has one empty block, so the first line takes that block's
            // formats instead of inserting another block, which would leave a blank line on top.
            if (record.line == first) {
                cursor.setBlockFormat(blockFormat(record.alignment, record.tabs));
                cursor.setBlockCharFormat(record.format);
            } else {
                cursor.insertBlock(blockFormat(record.alignment, record.tabs), record.format);
            }
            break;
        case LineFormat:
            cursor.setBlockFormat(blockFormat(record.alignment, record.tabs));
            break;
        case Text:
            cursor.insertText(record.text, record.format);
            break;
        }
        return true;
    });
}

void ReviewReport::showFrom(qint64 first)
{
    const qint64 lastPart = (m_lines - 1) / PartLines;
    const qint64 parts = ShownLines / PartLines;
    const qint64 part =
        std::clamp<qint64>(first / PartLines, 0, std::max<qint64>(0, lastPart - parts + 1));
    m_document.clear();
    SetUp(m_document);
    m_firstShown = part * PartLines;
    build(m_document, m_firstShown, ShownLines);
}

std::unique_ptr<QTextDocument> ReviewReport::lines(qint64 first, qint64 count) const
{
    auto document = std::make_unique<QTextDocument>();
    SetUp(*document);
    build(*document, first, count);
    return document;
}

QString ReviewReport::plainText() const
{
    // Before anything is spooled, the document holds the whole report.
    if (!m_stream)
        return m_document.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    QString text;
    read(0, [&](const Record& record) {
        if (record.tag == LineBegins && record.line > 0)
            text += QStringLiteral("\r\n");
        else if (record.tag == Text)
            text += record.text;
        return true;
    });
    return text;
}

void ReviewReport::setBold(bool on)
{
    m_char.setFontWeight(on ? QFont::Bold : QFont::Normal);
}

void ReviewReport::setUnderline(bool on)
{
    m_char.setFontUnderline(on);
}

void ReviewReport::setFontSize(int points)
{
    m_char.setFontPointSize(points);
}

void ReviewReport::setAlignment(Qt::Alignment alignment)
{
    m_block.setAlignment(alignment);
    // The record goes to the spool at once, so later readers see the new alignment from this point
    // of the last line.
    applyBlockFormat();
}

QTextBlockFormat ReviewReport::blockFormat(Qt::Alignment alignment, const QList<int>& twips) const
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    QList<QTextOption::Tab> tabs;
    for (int position : twips)
        tabs << QTextOption::Tab(position * PixelsPerTwip(m_document.defaultFont()),
                                 QTextOption::LeftTab);
    format.setTabPositions(tabs);
    return format;
}

void ReviewReport::setTabStops(const QList<int>& twips)
{
    m_tabs = twips;
    m_block = blockFormat(m_block.alignment(), twips);
    applyBlockFormat();
}

void ReviewReport::applyBlockFormat()
{
    const bool live = showsEnd();
    spool() << quint8(LineFormat) << quint32(m_block.alignment()) << m_tabs;
    checkSpool();
    // Only the last block takes the format. Lines already written keep theirs, both in the
    // document and in the spool.
    if (live)
        EndCursor(m_document).setBlockFormat(m_block);
}

void ReviewReport::MsgOut(const QString& strTextIN, bool bBold, bool bUnderline)
{
    // Only the flags asked for are switched on, and the same ones are switched off again after the
    // text.
    if (bBold)
        setBold(true);
    if (bUnderline)
        setUnderline(true);
    append(strTextIN);
    if (bUnderline)
        setUnderline(false);
    if (bBold)
        setBold(false);
}

void ReviewReport::WriteSectionHeader(const QString& title)
{
    setFontSize(16);
    setBold(true);
    setUnderline(true);
    // The leading and trailing breaks put the title on a line of its own, so the caller's next
    // text starts on a fresh line.
    append(QStringLiteral("\r\n") + title + QStringLiteral("\r\n"));
    setUnderline(false);
    setBold(false);
    setFontSize(BaseFontSize);
}

} // namespace wexo::review
