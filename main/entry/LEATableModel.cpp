/*
 * Caches every recordset row's values and bookmark at construction, serves views from that cache
 * and writes edits straight through the recordset. setData sends an edit on a stored row to
 * writeCell, which seeks the row by bookmark; on the new-row line it collects values in m_pending
 * until column 0 is set, when insertPending adds the record. Both writers refresh the cached row
 * from the recordset on success, and on failure cancel the recordset's pending change through
 * dropChange and emit writeFailed.
 */
#include "LEATableModel.h"

#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"

namespace wexo::entry {

LEATableModel::LEATableModel(std::shared_ptr<db::Recordset> rows, Check check, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_check(std::move(check))
{
    // Eof and Bof together mean an empty recordset, which is not walked.
    if (!m_rows->Eof() || !m_rows->Bof())
        for (m_rows->MoveFirst(); !m_rows->Eof(); m_rows->MoveNext()) {
            m_values.push_back(currentValues());
            m_bookmarks.push_back(m_rows->GetBookmark());
        }
    // Leaves the cursor on the first record again after the walk.
    if (m_rows->RecordCount() > 0)
        m_rows->MoveFirst();
    m_pending = QStringList(m_rows->FieldCount(), QString());
}

int LEATableModel::rowCount(const QModelIndex& parent) const
{
    // One extra row for the new-row line.
    return parent.isValid() ? 0 : storedRows() + 1;
}

int LEATableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows->FieldCount();
}

QVariant LEATableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QStringList& row = isNewRowLine(index.row()) ? m_pending : rowValues(index.row());
    return row.value(index.column());
}

QVariant LEATableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_rows->FieldName(section);
    return isNewRowLine(section) ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags LEATableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool LEATableModel::addingNew() const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const QString& value) { return !value.isEmpty(); });
}

bool LEATableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int column = index.column();
    const QString typed = value.toString();
    const QString& shown = data(index, role).toString();
    // An unchanged value counts as accepted without touching the database.
    if (typed == shown)
        return true;
    if (!m_check(column, typed))
        return false;
    if (!isNewRowLine(row))
        return writeCell(row, column, typed);
    m_pending[column] = typed;
    // Only the key column triggers the write, so values typed into other columns wait until then.
    if (column == 0)
        return insertPending();
    emit dataChanged(index, index);
    return true;
}

bool LEATableModel::writeCell(int row, int column, const QString& value)
{
    QString failed;
    try {
        m_rows->SetBookmark(m_bookmarks[size_t(row)]);
        m_rows->SetValue(column, value);
        if (!m_rows->Update())
            failed = failure();
    } catch (const RuntimeError& error) {
        failed = errorText(error.number(), error.description());
    }
    if (failed.isEmpty()) {
        m_values[size_t(row)] = currentValues();
    } else {
        dropChange();
        emit writeFailed(failed);
    }
    // The whole row is reshown from the cache either way, so after a refused write it shows the
    // old values again.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

bool LEATableModel::insertPending()
{
    const int row = storedRows();
    QString failed;
    try {
        m_rows->AddNew();
        for (int column = 0; column < m_pending.size(); ++column)
            if (!m_pending[column].isEmpty())
                m_rows->SetValue(column, m_pending[column]);
        if (!m_rows->Update())
            failed = failure();
    } catch (const RuntimeError& error) {
        failed = errorText(error.number(), error.description());
    }
    // The pending values are cleared whether or not the insert succeeded.
    m_pending.fill(QString());
    if (!failed.isEmpty()) {
        dropChange();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit writeFailed(failed);
        return true;
    }
    // The inserted row is the new empty new-row line after the freshly written one: with 3 stored
    // rows the written record becomes row 3 and the new-row line moves to row 4.
    beginInsertRows({}, row + 1, row + 1);
    m_values.push_back(currentValues());
    m_bookmarks.push_back(m_rows->GetBookmark());
    endInsertRows();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // The vertical headers change too: "*" moves down and the written row gets its number.
    emit headerDataChanged(Qt::Vertical, row, row + 1);
    return true;
}

QString LEATableModel::failure() const
{
    const db::DbError error = m_rows->ActiveConnection()->Errors().value(0);
    return errorText(error.number, error.description);
}

QString LEATableModel::errorText(int number, const QString& description)
{
    return QStringLiteral("Error: %1 %2").arg(number).arg(description);
}

void LEATableModel::dropChange()
{
    // CancelUpdate is called only while the recordset holds an unsaved change.
    if (m_rows->PendingCount() > 0)
        m_rows->CancelUpdate();
}

QStringList LEATableModel::currentValues() const
{
    QStringList values;
    for (int column = 0; column < m_rows->FieldCount(); ++column)
        values << text(m_rows->Value(column));
    return values;
}

QString LEATableModel::text(const QVariant& value)
{
    // Null database values show as empty text.
    return value.isNull() ? QString() : value.toString();
}

} // namespace wexo::entry
