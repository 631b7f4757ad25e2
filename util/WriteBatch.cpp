#include "WriteBatch.h"

#include "BatchStatement.h"
#include "platform/db/Connection.h"

#include <QStringList>

namespace wexo {

namespace {

// Never part of a code, a year or a text the writers are given.
constexpr QChar KeySeparator = QChar(0x1f);
const QString Savepoint = QStringLiteral("wexo_write_batch");

// Key cells that take part trimmed: fiscal year, period and column code.
bool trimmedInKey(qsizetype position)
{
    return position >= 1 && position <= 3;
}

QStringList names(const QList<WriteColumn>& columns)
{
    QStringList result;
    for (const WriteColumn& c : columns)
        result.append(c.name);
    return result;
}

} // namespace

WriteBatch::WriteBatch(WriteLayout layout)
    : m_layout(std::move(layout)), m_stride(m_layout.columnCount())
{}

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
    m_broken = false;
    m_index.clear();
    m_cells.clear();
    m_states.clear();
}

qsizetype WriteBatch::pendingCount() const
{
    return std::count(m_states.begin(), m_states.end(), RowState::Pending);
}

const WriteColumn& WriteBatch::column(qsizetype position) const
{
    const qsizetype keys = m_layout.keyColumns.size();
    const qsizetype fixed = m_layout.newRowColumns.size();
    if (position < keys)
        return m_layout.keyColumns[position];
    if (position < keys + fixed)
        return m_layout.newRowColumns[position - keys];
    return m_layout.valueColumns[position - keys - fixed];
}

QString WriteBatch::rowKey(std::span<const QString> keyCells) const
{
    QString key;
    for (qsizetype i = 0; i < qsizetype(keyCells.size()); ++i) {
        if (i > 0)
            key += KeySeparator;
        key += trimmedInKey(i) ? keyCells[i].trimmed() : keyCells[i];
    }
    return std::move(key).toCaseFolded();
}

void WriteBatch::addStored(std::span<const QString> keyCells)
{
    const QString key = rowKey(keyCells);
    if (m_index.contains(key))
        return;
    const qsizetype row = qsizetype(m_states.size());
    m_index.insert(key, row);
    for (const QString& cell : keyCells)
        m_cells.append(cell);
    m_cells.resize(m_cells.size() + m_stride - qsizetype(keyCells.size()));
    m_states.push_back(RowState::Stored);
}

void WriteBatch::write(std::span<const QString> cells)
{
    Q_ASSERT(qsizetype(cells.size()) == m_stride);
    const qsizetype keys = m_layout.keyColumns.size();
    const QString key = rowKey(cells.first(std::size_t(keys)));
    const auto found = m_index.constFind(key);
    if (found == m_index.cend()) {
        m_index.insert(key, qsizetype(m_states.size()));
        for (const QString& cell : cells)
            m_cells.append(cell);
        m_states.push_back(RowState::Pending);
        return;
    }
    // A row of the key keeps its key cells; a stored row takes the cells of
    // a new row too, for the case that it is gone when the batch is sent.
    const qsizetype row = *found;
    QString* target = m_cells.data() + row * m_stride;
    for (qsizetype i = keys; i < m_stride; ++i)
        target[i] = cells[i];
    m_states[row] = RowState::Pending;
}

QString WriteBatch::upsertStatement(const QString& ownerPrefix) const
{
    const QStringList keys = names(m_layout.keyColumns);
    QStringList all = keys + names(m_layout.newRowColumns);
    QStringList assignments;
    for (const WriteColumn& c : m_layout.valueColumns) {
        all.append(c.name);
        assignments.append(QStringLiteral("%1 = excluded.%1").arg(c.name));
    }
    QStringList markers;
    markers.fill(QStringLiteral("?"), all.size());
    // A row stored since the batch was opened is changed, not doubled.
    const QString onConflict = assignments.isEmpty()
                                   ? QStringLiteral("DO NOTHING")
                                   : QStringLiteral("DO UPDATE SET ") + assignments.join(u", ");
    return QStringLiteral("INSERT INTO %1%2 (%3) VALUES (%4) ON CONFLICT (%5) %6")
        .arg(ownerPrefix, m_layout.table, all.join(u", "), markers.join(u", "), keys.join(u", "),
             onConflict);
}

bool WriteBatch::sendRows(db::Connection& connection, const QString& ownerPrefix)
{
    if (pendingCount() == 0)
        return true;
    BatchStatement statement(connection);
    if (!statement.prepare(upsertStatement(ownerPrefix)))
        return false;
    for (qsizetype row = 0; row < qsizetype(m_states.size()); ++row) {
        if (m_states[row] != RowState::Pending)
            continue;
        const QString* cells = m_cells.constData() + row * m_stride;
        for (qsizetype i = 0; i < m_stride; ++i)
            WriteValue::bind(statement, int(i), column(i).kind, cells[i]);
        if (!statement.exec())
            return false;
    }
    return true;
}

bool WriteBatch::send(db::Connection& connection, const QString& ownerPrefix)
{
    const bool ownTransaction = !connection.InTransaction();
    const bool begun =
        ownTransaction ? connection.BeginTrans()
                       : connection.Execute(QStringLiteral("SAVEPOINT ") + Savepoint).has_value();
    if (!begun)
        return false;
    bool sent = sendRows(connection, ownerPrefix);
    if (sent) {
        sent =
            ownTransaction
                ? connection.CommitTrans()
                : connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + Savepoint).has_value();
    }
    if (!sent) {
        // Undo what went out, keeping the errors of the failure.
        const QList<db::DbError> errors = connection.Errors();
        if (ownTransaction) {
            if (connection.InTransaction())
                connection.RollbackTrans();
        } else {
            connection.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint);
            connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + Savepoint);
        }
        connection.SetErrors(errors);
        return false;
    }
    close();
    return true;
}

} // namespace wexo
