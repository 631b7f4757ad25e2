#include "LedgerListing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace wexo::entry {

namespace {

// Builds fixed-pitch lines from items at 1-based character positions; an item
// whose position was passed goes to that position on a new line.
class Lines
{
public:
    Lines& at(int position, const QString& text)
    {
        if (m_current.size() > position - 1)
            end();
        m_current = m_current.leftJustified(position - 1, u' ') + text;
        return *this;
    }

    Lines& end()
    {
        m_lines << m_current;
        m_current.clear();
        return *this;
    }

    QStringList take()
    {
        if (!m_current.isEmpty())
            end();
        return std::exchange(m_lines, {});
    }

private:
    QString m_current;
    QStringList m_lines;
};

// A number with a blank where a minus sign would stand.
QString signedText(int number)
{
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number);
}

QStringList headerLines(LedgerListing::Kind kind, const LedgerListing::Header& header, int page)
{
    Lines lines;
    // The header text starts four lines down.
    for (int i = 0; i < 4; ++i)
        lines.end();
    lines.at(8, QStringLiteral("LEA: ") + header.lea).at(63, header.date).end();
    lines.at(8, QStringLiteral("Period: ") + header.period)
        .at(63, QStringLiteral("Page: ") + signedText(page))
        .end();
    lines.at(8, QStringLiteral("Fiscal Year / Type of Data: ") + header.entry).end();
    lines.end();
    if (kind == LedgerListing::Kind::GeneralLedger) {
        lines.at(8, QStringLiteral("Fund"))
            .at(15, QStringLiteral("Resource"))
            .at(25, QStringLiteral("Project"))
            .at(35, QStringLiteral("Goal"))
            .at(45, QStringLiteral("Function"))
            .at(55, QStringLiteral("Object"))
            .at(75, QStringLiteral("Value"))
            .at(86, QStringLiteral("Flag"))
            .end();
        lines.at(25, QStringLiteral("Year")).end();
    } else {
        lines.at(8, QStringLiteral("Element")).at(53, QStringLiteral("Value")).end();
    }
    lines.end();
    return lines.take();
}

QString rowLine(LedgerListing::Kind kind, const QStringList& cells)
{
    const auto cell = [&cells](int i) { return i < cells.size() ? cells[i] : QString(); };
    Lines lines;
    if (kind == LedgerListing::Kind::GeneralLedger) {
        const QString amount = (QString(19, u' ') + cell(6)).right(19);
        lines.at(8, cell(0)).at(15, cell(1)).at(25, cell(2)).at(35, cell(3)).at(45, cell(4));
        lines.at(55, cell(5)).at(65, amount).at(88, cell(7));
    } else {
        lines.at(8, cell(0)).at(53, cell(1));
    }
    return lines.take().join(u'\n');
}

} // namespace

QList<LedgerListing::Page> LedgerListing::pages(Kind kind, const Header& header,
                                                const QList<Row>& rows, bool selectionOnly)
{
    QList<Page> pages;
    for (const Row& row : rows) {
        if (pages.isEmpty() || pages.last().rows >= RowsPerPage) {
            Page page;
            page.lines = headerLines(kind, header, int(pages.size()) + 1);
            pages << page;
        }
        if (selectionOnly && !row.selected)
            continue;
        pages.last().lines << rowLine(kind, row.cells);
        ++pages.last().rows;
    }
    return pages;
}

void LedgerListing::print(const QList<Page>& pages, QPagedPaintDevice& device)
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
        int y = metrics.ascent();
        for (const QString& text : pages[i].lines) {
            for (const QString& line : text.split(u'\n')) {
                painter.drawText(0, y, line);
                y += metrics.lineSpacing();
            }
        }
    }
    painter.end();
}

} // namespace wexo::entry
