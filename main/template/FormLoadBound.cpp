/*
 * Keeps running totals of the bytes and cells one form's loads bring in; restart zeroes them, and
 * take adds a read only while both totals stay within Bytes and Cells.
 */
#include "FormLoadBound.h"

#include "TemplateError.h"

#include <QLocale>

namespace wexo::tmpl {

void FormLoadBound::restart()
{
    m_bytes = 0;
    m_cells = 0;
}

void FormLoadBound::take(qint64 bytes, qint64 cells)
{
    // Checked before adding, so a refused read leaves both totals unchanged.
    if (m_bytes + bytes <= Bytes && m_cells + cells <= Cells) {
        m_bytes += bytes;
        m_cells += cells;
        return;
    }
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The MiB brought is rounded up: 128 MiB plus one byte reports 129.
    throw TemplateError(
        TemplateError::FormTooLarge,
        QStringLiteral("The loads of one form may bring into the program at most %1 MiB of values "
                       "and make at most %2 cells; with this one they would bring %3 MiB and "
                       "make %4")
            .arg(Bytes / (1024 * 1024))
            .arg(english.toString(Cells))
            .arg((m_bytes + bytes + 1024 * 1024 - 1) / (1024 * 1024))
            .arg(english.toString(m_cells + cells)));
}

} // namespace wexo::tmpl
