/*
 * Lines of fixed-pitch text built by padding each item out to its 1-based column, and painted as
 * device pages. at and end fill m_current and move it into m_lines; take hands over the lines and
 * leaves the object empty.
 */
#include "FixedPitchListing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace wexo::entry {

FixedPitchListing& FixedPitchListing::at(int position, const QString& text)
{
    // The item would overlap text already on the line, so that line ends first; a line exactly
    // position - 1 long keeps the item right after its text.
    if (m_current.size() > position - 1)
        end();
    // Example: at(8, "LEA") on an empty line pads it to 7 blanks, so "LEA" starts in column 8.
    m_current = m_current.leftJustified(position - 1, u' ') + text;
    return *this;
}

FixedPitchListing& FixedPitchListing::end()
{
    m_lines << m_current;
    m_current.clear();
    return *this;
}

QStringList FixedPitchListing::take()
{
    if (!m_current.isEmpty())
        end();
    return std::exchange(m_lines, {});
}

void FixedPitchListing::print(const QList<QStringList>& pages, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    painter.setFont(font);
    const QFontMetrics metrics(font, &device);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        // The first baseline is one ascent down, so the first line touches the top of the page.
        int y = metrics.ascent();
        for (const QString& text : pages[i]) {
            for (const QString& line : text.split(u'\n')) {
                painter.drawText(0, y, line);
                y += metrics.lineSpacing();
            }
        }
    }
    painter.end();
}

} // namespace wexo::entry
