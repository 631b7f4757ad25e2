#include "ReviewReport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextOption>

namespace wexo::review {

namespace {

// Tab positions of the text layout are in pixels of the screen's logical
// resolution; a layout on the printer scales them by the printer's, so a
// stop given in twips lands at its place on the paper.
double PixelsPerTwip()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchY() : 96.0) / 1440.0;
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
        tabs << QTextOption::Tab(position * PixelsPerTwip(), QTextOption::LeftTab);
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
