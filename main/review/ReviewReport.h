#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace wexo::review {

// The review report: formatted text that is only ever appended to at its
// end, like a report box with an insertion point kept at the end. The text
// appended next takes the current bold, underline and font size; paragraph
// settings (alignment, tab stops in twips) apply to the paragraph at the end
// and to the paragraphs that follow. A line break is "\r\n" in the texts
// given and in plainText().
class ReviewReport
{
public:
    static constexpr int BaseFontSize = 10;

    ReviewReport();

    QTextDocument& document() { return m_document; }
    const QTextDocument& document() const { return m_document; }

    // Empties the report; the formats stay as they are.
    void clear();
    // Appends text at the end with the current formats.
    void append(const QString& text);
    // The whole text, line breaks as "\r\n".
    QString plainText() const;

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
    void applyBlockFormat();

    QTextDocument m_document;
    QTextCharFormat m_char;
    QTextBlockFormat m_block;
    QList<int> m_tabs;
};

} // namespace wexo::review
