#pragma once

#include "PackedRows.h"
#include "RowKeyIndex.h"
#include "WriteValue.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

namespace wexo {

namespace db {
class Connection;
}

struct WriteColumn
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    // Written through SQL text with its quotes escaped (QuoteEscape).
    bool escaped = false;
};

// The columns one writer family writes into its table, in the order of a row:
// the key columns (the data-set key first, then the family's own, together
// the table's primary key), the columns set only on a new row, and the value
// columns set on every write.
struct WriteLayout
{
    QString table;
    QList<WriteColumn> keyColumns;
    QList<WriteColumn> newRowColumns;
    QList<WriteColumn> valueColumns;

    qsizetype columnCount() const
    {
        return keyColumns.size() + newRowColumns.size() + valueColumns.size();
    }
    const WriteColumn& column(qsizetype position) const;
};

// The open write batch of one writer family: the stored rows of one LEA and
// period, indexed by row key, and the rows written into the batch, kept here
// unseen by every statement until send() writes them all.
//
// Row keys keep their parts apart (so "AB" + "C" and "A" + "BC" are two
// rows) and compare without regard to case; the fiscal year, period and
// column code take part trimmed, so a stored row whose codes carry blanks is
// found by a write that gives them without.
//
// A batch serves bulk imports of a million rows: rows are kept packed in
// UTF-8, in the form they are bound, and found through an open-addressing
// index of key hashes, so that a write costs no allocation of its own.
class WriteBatch
{
public:
    explicit WriteBatch(WriteLayout layout);
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    const WriteLayout& layout() const { return m_layout; }

    // Opens a batch for the LEA and period texts exactly as given, replacing
    // the open one: its unsent rows are dropped.
    void open(const QString& lea, const QString& period);
    // Marks the open batch as failed to load: writes into it fail.
    void setBroken() { m_broken = true; }
    bool isBroken() const { return m_broken; }
    bool isOpen() const { return m_open; }
    // Whether writes with these LEA and period texts go into the batch.
    bool isFor(const QString& lea, const QString& period) const
    {
        return m_open && lea == m_lea && period == m_period;
    }

    // Indexes a stored row from its key cells as the database gave them. A
    // second stored row of the same key is left out of the index.
    void addStored(std::span<const QStringView> keyCells);

    // Writes one row given as the cells of every column in layout order: a
    // row of the same key changes its value cells (and a stored row takes the
    // new-row cells too, in case it is gone when the batch is sent); any other
    // row is added.
    void write(std::span<const QStringView> cells);

    // Sends every changed and added row in one go, all or nothing: inside
    // the connection's transaction through a savepoint, else in a
    // transaction of its own. A row that is found stored by then is changed,
    // not doubled. On success the batch is closed; on failure the
    // connection's error list says why and the batch stays as it was.
    bool send(db::Connection& connection, const QString& ownerPrefix);

    // Sends the changed and added rows as send() does, but keeps the batch
    // open: the rows sent are kept by their key alone, so that a later row
    // of the same key still changes the stored one. What a batch holds so
    // stays small whatever the number of rows written.
    bool sendPart(db::Connection& connection, const QString& ownerPrefix);
    // Rows gathered before a part is sent, when the family sends in parts;
    // 0 keeps every row until send().
    void setPartRows(qsizetype rows) { m_partRows = rows; }
    bool partIsFull() const { return m_partRows > 0 && m_pending >= m_partRows; }

    // Drops the rows and closes the batch.
    void close();

    qsizetype pendingCount() const { return m_pending; }

private:
    enum class RowState : quint8 { Stored, Pending };

    quint64 keyHash(std::span<const QStringView> keyCells) const;
    bool sameKey(qsizetype row, std::span<const QStringView> keyCells) const;
    qsizetype find(quint64 hash, std::span<const QStringView> keyCells) const;
    void rewrite(qsizetype row, std::span<const QStringView> cells);
    void pack(std::span<const QStringView> cells, qsizetype first, qsizetype count);
    // The upsert of the rows a source gives: one row of bound values, or
    // the rows of bound arrays, one a column (PostgreSQL).
    QString upsertStatement(const QString& ownerPrefix, const QString& rows) const;
    QString oneRow() const;
    bool sendRows(db::Connection& connection, const QString& ownerPrefix);
    bool sendArrays(db::Connection& connection, const QString& ownerPrefix);
    bool sendInTransaction(db::Connection& connection, const QString& ownerPrefix);
    // Keeps every row by its key cells alone, as stored.
    void keepKeysOnly();

    WriteLayout m_layout;
    bool m_open = false;
    bool m_broken = false;
    QString m_lea;
    QString m_period;
    PackedRows m_rows;
    RowKeyIndex m_index;
    std::vector<RowState> m_states;
    qsizetype m_partRows = 0;
    qsizetype m_pending = 0;
    // The values of the row being written, reused from write to write.
    std::vector<WriteValue> m_values;
};

} // namespace wexo
