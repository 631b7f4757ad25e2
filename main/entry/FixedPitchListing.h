#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace wexo::entry {

// The printed listings of the data windows: lines of a fixed-pitch font built
// from items at 1-based character positions, printed page by page.
class FixedPitchListing
{
public:
    // Puts text at a position of the current line; an item whose position
    // was passed goes to that position on a new line.
    FixedPitchListing& at(int position, const QString& text);
    // Ends the current line (an empty line when nothing was put on it).
    FixedPitchListing& end();
    // The lines built so far, the current one ended when it holds text.
    QStringList take();

    // Prints the pages in 10-point Courier New, one device page each; a line
    // may hold several printed lines separated by "\n".
    static void print(const QList<QStringList>& pages, QPagedPaintDevice& device);

private:
    QString m_current;
    QStringList m_lines;
};

} // namespace wexo::entry
