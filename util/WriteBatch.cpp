/*
 * Gathers the rows one writer family writes into its table and sends them as upserts inside one
 * transaction or savepoint. Stored rows enter through addStored with their key cells only, written
 * rows through write, and both share one index of key hashes over PackedRows, so a write whose key
 * is already held rewrites that row instead of adding one. Each row has a state: Stored rows are
 * never sent, Pending rows are, and m_pending counts them. send and sendPart go through
 * sendInTransaction to sendRows, which binds row by row or, on PostgreSQL, passes columns of
 * arrays to sendArrays; then send closes the batch while sendPart shrinks every row back to its
 * key.
 */
#include "WriteBatch.h"

#include "platform/db/ArrayRows.h"
#include "platform/db/Connection.h"
#include "platform/db/WriteStatement.h"

#include <QStringList>
#include <algorithm>

namespace wexo {

namespace {

// The one savepoint name used to set, release and roll back, so the three calls in
// sendInTransaction meet the same savepoint.
const QString Savepoint = QStringLiteral("wexo_write_batch");

// Key cells that take part trimmed: fiscal year, period and column code.
bool trimmedInKey(qsizetype position)
{
    // Key positions 1 to 3 are trimmed before hashing and comparing, so a stored "2003 " matches a
    // written "2003"; position 0 and any past 3 keep their blanks.
    return position >= 1 && position <= 3;
}

QStringView keyPart(QStringView cell, qsizetype position)
{
    return trimmedInKey(position) ? cell.trimmed() : cell;
}

// The server's array type of the values of a column.
QString arrayType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("int8[]");
    case ColumnKind::Amount:
        return QStringLiteral("numeric[]");
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("text[]");
}

QStringList names(const QList<WriteColumn>& columns)
{
    QStringList result;
    for (const WriteColumn& c : columns)
        result.append(c.name);
    return result;
}

// FNV-1a over the case-folded UTF-16 units of the parts, each part closed
// by a unit that folding never yields.
quint64 addToHash(quint64 hash, QStringView part)
{
    // Each unit is XORed in and multiplied by the 64-bit FNV prime; ASCII letters are lowered by
    // adding 32 ('A' 65 becomes 'a' 97) without a call, other units go through toCaseFolded.
    constexpr quint64 Prime = 1099511628211ULL;
    for (QChar c : part) {
        const char16_t unit = c.unicode() < 0x80 ? char16_t(c.unicode() >= 'A' && c.unicode() <= 'Z'
                                                                ? c.unicode() + 32
                                                                : c.unicode())
                                                 : c.toCaseFolded().unicode();
        hash = (hash ^ unit) * Prime;
    }
    // Closing each part with 0xFFFF keeps "AB","C" apart from "A","BC": the separator falls after
    // B in one sequence and after A in the other, so different units are hashed.
    return (hash ^ 0xFFFF) * Prime;
}

// A statement failed: its error becomes the connection's, as every other
// statement's does.
bool failed(db::Connection& connection, const db::WriteStatement& statement)
{
    // Returns false so a caller can end with return failed(...) and report the failure in one
    // step.
    connection.StatementFailed({statement.error()});
    return false;
}

} // namespace

const WriteColumn& WriteLayout::column(qsizetype position) const
{
    // Positions run over key, new-row, then value columns. With 3 key, 1 new-row and 2 value
    // columns, position 4 fails both tests (4-3=1 is not below 1) and gives valueColumns[0].
    if (position < keyColumns.size())
        return keyColumns[position];
    position -= keyColumns.size();
    if (position < newRowColumns.size())
        return newRowColumns[position];
    return valueColumns[position - newRowColumns.size()];
}

WriteBatch::WriteBatch(WriteLayout layout) : m_layout(std::move(layout))
{
    // Sized to every column once, so pack can store any position without growing the vector on
    // each write.
    m_values.resize(std::size_t(m_layout.columnCount()));
}

void WriteBatch::open(const QString& lea, const QString& period)
{
    close();
    m_open = true;
    m_lea = lea;
    m_period = period;
}

void WriteBatch::close()
{
    m_open = false;
    // m_partRows is left alone, so a part size holds across batches; m_lea and m_period stay, but
    // isFor ignores them while the batch is closed.
    m_broken = false;
    m_rows.clear();
    m_index.clear();
    m_states.clear();
    m_pending = 0;
}

quint64 WriteBatch::keyHash(std::span<const QStringView> keyCells) const
{
    quint64 hash = 14695981039346656037ULL;
    for (qsizetype i = 0; i < qsizetype(keyCells.size()); ++i)
        hash = addToHash(hash, keyPart(keyCells[std::size_t(i)], i));
    return hash;
}

bool WriteBatch::sameKey(qsizetype row, std::span<const QStringView> keyCells) const
{
    // The index holds only hashes; sameKey settles a hash match by decoding the row's leading
    // cells to text and comparing each key part, trimmed where keyPart says, without case.
    const std::vector<PackedRows::Cell> cells = m_rows.cells(row);
    for (qsizetype i = 0; i < qsizetype(keyCells.size()); ++i) {
        const QString stored = cells[std::size_t(i)].toString();
        if (keyPart(stored, i).compare(keyPart(keyCells[std::size_t(i)], i), Qt::CaseInsensitive) !=
            0)
            return false;
    }
    return true;
}

qsizetype WriteBatch::find(quint64 hash, std::span<const QStringView> keyCells) const
{
    return m_index.find(hash, [&](qsizetype row) { return sameKey(row, keyCells); });
}

void WriteBatch::pack(std::span<const QStringView> cells, qsizetype first, qsizetype count)
{
    // Converts cells first to first+count-1 by their column's kind into m_values; the values refer
    // to the given views, so the cells must live until m_rows takes the values.
    for (qsizetype i = first; i < first + count; ++i)
        m_values[std::size_t(i)] = WriteValue::of(m_layout.column(i).kind, cells[std::size_t(i)]);
}

void WriteBatch::addStored(std::span<const QStringView> keyCells)
{
    const quint64 hash = keyHash(keyCells);
    // A key already held, stored or written, is kept as it is, so a second stored row of that key
    // is not indexed.
    if (find(hash, keyCells) >= 0)
        return;
    const qsizetype keys = qsizetype(keyCells.size());
    // Only the key columns are packed, so a Stored row enters with key cells alone and does not
    // count toward m_pending.
    pack(keyCells, 0, keys);
    m_index.insert(hash, m_rows.append(std::span(m_values).first(std::size_t(keys))));
    m_states.push_back(RowState::Stored);
}

void WriteBatch::write(std::span<const QStringView> cells)
{
    Q_ASSERT(qsizetype(cells.size()) == m_layout.columnCount());
    const std::span<const QStringView> keyCells =
        cells.first(std::size_t(m_layout.keyColumns.size()));
    const quint64 hash = keyHash(keyCells);
    const qsizetype row = find(hash, keyCells);
    // A held key goes to rewrite, so each key has one row and no statement meets it twice.
    if (row >= 0) {
        rewrite(row, cells);
        return;
    }
    pack(cells, 0, qsizetype(cells.size()));
    m_index.insert(hash, m_rows.append(m_values));
    m_states.push_back(RowState::Pending);
    ++m_pending;
}

void WriteBatch::rewrite(qsizetype row, std::span<const QStringView> cells)
{
    // The row keeps its key cells, and the new-row cells it has.
    const std::size_t fixed =
        std::size_t(m_layout.keyColumns.size() + m_layout.newRowColumns.size());
    // Copies up to fixed leading cells. A Stored row has only its key cells, so the write's
    // new-row cells are used; a Pending row has all cells, so its earlier new-row cells win. With
    // 2 key and 1 new-row column, a Stored row keeps 2 cells and a Pending row 3.
    std::vector<QString> kept;
    for (const PackedRows::Cell& cell : m_rows.cells(row)) {
        if (kept.size() == fixed)
            break;
        kept.push_back(cell.toString());
    }
    std::vector<QStringView> merged(cells.begin(), cells.end());
    for (std::size_t i = 0; i < kept.size(); ++i)
        merged[i] = kept[i];
    pack(merged, 0, qsizetype(merged.size()));
    m_rows.replace(row, m_values);
    // Only a Stored row adds to m_pending; rewriting a Pending row leaves the count, so m_pending
    // counts rows, not writes.
    if (m_states[std::size_t(row)] == RowState::Stored) {
        m_states[std::size_t(row)] = RowState::Pending;
        ++m_pending;
    }
}

QString WriteBatch::upsertStatement(const QString& ownerPrefix, const QString& rows) const
{
    // With key columns a, b, new-row c and value d on table T this builds "INSERT INTO <prefix>T
    // (a, b, c, d) <rows> ON CONFLICT (a, b) DO UPDATE SET d = excluded.d"; with no value columns
    // a conflict does nothing.
    const QStringList keys = names(m_layout.keyColumns);
    QStringList all = keys + names(m_layout.newRowColumns);
    QStringList assignments;
    for (const WriteColumn& c : m_layout.valueColumns) {
        all.append(c.name);
        assignments.append(QStringLiteral("%1 = excluded.%1").arg(c.name));
    }
    const QString onConflict = assignments.isEmpty()
                                   ? QStringLiteral("DO NOTHING")
                                   : QStringLiteral("DO UPDATE SET ") + assignments.join(u", ");
    return QStringLiteral("INSERT INTO %1%2 (%3) %4 ON CONFLICT (%5) %6")
        .arg(ownerPrefix, m_layout.table, all.join(u", "), rows, keys.join(u", "), onConflict);
}

QString WriteBatch::oneRow() const
{
    QStringList markers;
    markers.fill(QStringLiteral("?"), m_layout.columnCount());
    return QStringLiteral("VALUES (") + markers.join(u", ") + QLatin1Char(')');
}

bool WriteBatch::sendRows(db::Connection& connection, const QString& ownerPrefix)
{
    if (m_pending == 0)
        return true;
    if (connection.engine() == db::Connection::Engine::PostgreSQL)
        return sendArrays(connection, ownerPrefix);
    // SQLite runs a statement in-process, as fast one row at a time.
    db::WriteStatement statement(connection);
    // Every engine but PostgreSQL prepares one single-row upsert and runs it once per Pending row,
    // rebinding every position before each exec.
    if (!statement.prepare(connection.AdaptSql(upsertStatement(ownerPrefix, oneRow()))))
        return failed(connection, statement);
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_states[std::size_t(row)] != RowState::Pending)
            continue;
        m_rows.forEachCell(row, [&](int position, const PackedRows::Cell& cell) {
            switch (cell.form) {
            case WriteValue::Form::Null:
                statement.bindNull(position);
                break;
            case WriteValue::Form::Integer:
                statement.bindInteger(position, cell.integer);
                break;
            case WriteValue::Form::Decimal:
                statement.bindDecimal(position, cell.integer);
                break;
            case WriteValue::Form::Text:
                statement.bindUtf8(position, cell.text, cell.size);
                break;
            }
        });
        // The first failing row stops the loop; the rows already sent are undone by
        // sendInTransaction.
        if (!statement.exec())
            return failed(connection, statement);
    }
    return true;
}

bool WriteBatch::sendArrays(db::Connection& connection, const QString& ownerPrefix)
{
    // A server takes many rows a statement, so that a batch costs few round
    // trips; bound as one array a column, the rows cost the driver a few
    // values, not one each. The rows of a batch have keys of their own, so
    // no statement meets one row twice.
    QStringList types;
    // One array type per column in layout order, so a packed cell's position indexes its array
    // directly.
    for (qsizetype i = 0; i < m_layout.columnCount(); ++i)
        types.append(arrayType(m_layout.column(i).kind));
    db::ArrayRows arrays(types);
    db::WriteStatement statement(connection);
    if (!statement.prepare(connection.AdaptSql(
            upsertStatement(ownerPrefix, QStringLiteral("SELECT * FROM ") + arrays.rowsSource()))))
        return failed(connection, statement);
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_states[std::size_t(row)] != RowState::Pending)
            continue;
        m_rows.forEachCell(row, [&](int position, const PackedRows::Cell& cell) {
            db::ArrayText& array = arrays.column(position);
            switch (cell.form) {
            case WriteValue::Form::Null:
                array.appendNull();
                break;
            case WriteValue::Form::Integer:
                array.appendInteger(cell.integer);
                break;
            case WriteValue::Form::Decimal:
                array.appendDecimal(cell.integer);
                break;
            case WriteValue::Form::Text:
                array.appendUtf8(cell.text, cell.size);
                break;
            }
        });
        if (!arrays.endRowAndSendWhenFull(connection, statement))
            return false;
    }
    return arrays.sendRest(connection, statement);
}

bool WriteBatch::send(db::Connection& connection, const QString& ownerPrefix)
{
    if (!sendInTransaction(connection, ownerPrefix))
        return false;
    // Rows are dropped only after a committed send; on failure every row and state stays.
    close();
    return true;
}

bool WriteBatch::sendPart(db::Connection& connection, const QString& ownerPrefix)
{
    if (!sendInTransaction(connection, ownerPrefix))
        return false;
    keepKeysOnly();
    return true;
}

void WriteBatch::keepKeysOnly()
{
    // The sent rows are swapped out and the batch rebuilt from their keys alone, each re-added as
    // Stored; texts holds the decoded keys because the views given to addStored must live until it
    // has packed them.
    PackedRows sent;
    sent.swap(m_rows);
    m_index.clear();
    m_states.clear();
    m_pending = 0;
    const std::size_t keys = std::size_t(m_layout.keyColumns.size());
    std::vector<QString> texts(keys);
    std::vector<QStringView> views(keys);
    for (qsizetype row = 0; row < sent.size(); ++row) {
        const std::vector<PackedRows::Cell> cells = sent.cells(row);
        for (std::size_t i = 0; i < keys; ++i) {
            texts[i] = cells[i].toString();
            views[i] = texts[i];
        }
        addStored(views);
    }
}

bool WriteBatch::sendInTransaction(db::Connection& connection, const QString& ownerPrefix)
{
    const bool ownTransaction = !connection.InTransaction();
    // Outside a transaction the batch opens and commits its own; inside the caller's it works
    // under the named savepoint, so a failure undoes only its own rows.
    const bool begun = ownTransaction ? connection.BeginTrans() : connection.Savepoint(Savepoint);
    if (!begun)
        return false;
    bool sent = sendRows(connection, ownerPrefix);
    if (sent) {
        sent = ownTransaction ? connection.CommitTrans() : connection.ReleaseSavepoint(Savepoint);
    }
    if (!sent) {
        // Undo what went out, keeping the errors of the failure.
        const QList<db::DbError> errors = connection.Errors();
        if (ownTransaction) {
            if (connection.InTransaction())
                connection.RollbackTrans();
        } else {
            connection.RollbackToSavepoint(Savepoint);
        }
        connection.SetErrors(errors);
        return false;
    }
    return true;
}

} // namespace wexo
