#pragma once

#include <QString>
#include <QtGlobal>

namespace wexo::tmpl {

// How much one load of a form may bring into the program from its
// template's queries and make into cells, over all of its reads. Each read
// is bounded on its own (ReadBound), but a form may hold any number of
// them, and the program's memory grows with the text they bring (two bytes
// a character) and with every cell they make (some hundreds of bytes each,
// whatever it holds): ten reads of 30 million characters took 778 MB, a
// record set of 2.2 million cells 847 MB. Past either bound a read or
// record-set load is refused before it makes a cell, and the load goes on
// with the next directive.
class FormLoadBound
{
public:
    static constexpr qint64 Bytes = 128LL * 1024 * 1024;
    static constexpr qint64 Cells = 500000;

    // A new load of the form: nothing brought in yet.
    void restart();
    // Counts a read that brought in bytes (as ReadBound counts them) and
    // makes cells; throws TemplateError FormTooLarge, counting nothing, when
    // the form's loads would then pass either bound.
    void take(qint64 bytes, qint64 cells);

private:
    qint64 m_bytes = 0;
    qint64 m_cells = 0;
};

} // namespace wexo::tmpl
