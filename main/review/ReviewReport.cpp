#include "ReviewReport.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextOption>

namespace wexo::review {

namespace {

// The report's type is fixed-pitch: a character of the base size is 120
// twips wide (6 of the 10 points). Tab stops are laid out in those
// characters, so that the text before a stop ends as far before it as on
// paper whatever whole pixel size the screen rounds the type to; a layout on
// the printer scales them with the text.
double PixelsPerTwip(const QFont& font)
{
    constexpr double TwipsPerCharacter = 120.0;
    return QFontMetricsF(font).horizontalAdvance(u'0') / TwipsPerCharacter;
}

QTextCursor EndCursor(QTextDocument& document)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

} // namespace

ReviewReport::ReviewReport()
{
    QFont font(QStringLiteral("Courier New"), BaseFontSize);
    font.setStyleHint(QFont::TypeWriter);
    m_document.setDefaultFont(font);
    m_char.setFontPointSize(BaseFontSize);
    m_char.setFontWeight(QFont::Normal);
    m_char.setFontUnderline(false);
}

void ReviewReport::clear()
{
    m_document.clear();
    applyBlockFormat();
}

void ReviewReport::append(const QString& text)
{
    QTextCursor cursor = EndCursor(m_document);
    const QStringList paragraphs =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(m_block, m_char);
        if (!paragraphs.at(i).isEmpty())
            cursor.insertText(paragraphs.at(i), m_char);
    }
}

QString ReviewReport::plainText() const
{
    return m_document.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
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
    applyBlockFormat();
}

void ReviewReport::setTabStops(const QList<int>& twips)
{
    m_tabs = twips;
    QList<QTextOption::Tab> tabs;
    for (int position : twips)
        tabs << QTextOption::Tab(position * PixelsPerTwip(m_document.defaultFont()),
                                 QTextOption::LeftTab);
    m_block.setTabPositions(tabs);
    applyBlockFormat();
}

void ReviewReport::applyBlockFormat()
{
    EndCursor(m_document).setBlockFormat(m_block);
}

void ReviewReport::MsgOut(const QString& strTextIN, bool bBold, bool bUnderline)
{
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
    append(QStringLiteral("\r\n") + title + QStringLiteral("\r\n"));
    setUnderline(false);
    setBold(false);
    setFontSize(BaseFontSize);
}

} // namespace wexo::review
