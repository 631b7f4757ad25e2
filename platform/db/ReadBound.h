#pragma once

#include "DbError.h"

#include <QString>
#include <QVariant>
#include <limits>
#include <vector>

namespace wexo::db {

// How much of a query's result one read brings into the program: at most so
// many rows, whose values take at most so many bytes (each value counts the
// room its QVariant takes and the bytes of its text or blob). The library's
// and the server's own bounds hold for their memory only; a read holds
// every row it keeps, and a query of a template may return millions of rows
// of long values.
//
// Past the bytes a read fails. Past the rows it either fails or stops
// without error: a read for one value takes the first row only and never
// asks the engine for the rest.
class ReadBound
{
public:
    // Rows and bytes a template's list or record-set load may read: far
    // more than a state's agencies or a county's ledger lines by account,
    // and well within the memory a desktop spares for one load.
    static constexpr qint64 TemplateRows = 100000;
    static constexpr qint64 TemplateBytes = 64LL * 1024 * 1024;

    enum class Step { More, Enough, Past };

    // No bound.
    ReadBound() = default;
    // A template's list or record-set load: past either bound it fails.
    static ReadBound templateRows();
    // A template's read of one value: the first row, within the bytes.
    static ReadBound templateValue();

    // The rows a read needs at most to come to its end or to its failure,
    // for a result of so many columns: one past the rows it takes when it
    // fails past them, and no more than those whose values' room alone
    // (each value counts at least a QVariant) goes past the bytes. A reader
    // that makes the rows elsewhere (a server) makes no more.
    qint64 rowsToRead(qsizetype columns) const;

    // The bytes one value counts: the room of its QVariant and the bytes of
    // its text or blob.
    static qint64 bytesOf(const QVariant& value);

    // What a read past the bytes fails with, for the given bound.
    static QString pastBytesText(qint64 bytes);

    // Starts counting a new read.
    void restart();
    // Counts one row the read keeps: More to read on, Enough when it holds
    // all the rows it takes, Past when the row goes past the bound (the
    // read then fails with error()).
    Step count(const std::vector<QVariant>& values);
    DbError error() const;

private:
    ReadBound(qint64 rows, qint64 bytes, bool failPastRows);

    qint64 m_maxRows = std::numeric_limits<qint64>::max();
    qint64 m_maxBytes = std::numeric_limits<qint64>::max();
    bool m_failPastRows = true;
    qint64 m_rows = 0;
    qint64 m_bytes = 0;
};

} // namespace wexo::db
