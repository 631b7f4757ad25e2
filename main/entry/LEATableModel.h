#pragma once

#include "platform/db/Recordset.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace wexo::entry {

// The rows of an updatable recordset as an editable table, with a new-row
// line after the last row. Every accepted cell edit is written at once. A
// row typed on the new-row line stays pending until its key (the first
// column) is accepted, then it is written with what was typed so far and a
// new empty new-row line follows. A write the database refuses drops the
// row's pending change and is told through writeFailed. Rows are never
// deleted.
class LEATableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Says whether a typed value may be written to a column.
    using Check = std::function<bool(int column, const QString& value)>;

    LEATableModel(std::shared_ptr<db::Recordset> rows, Check check, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // False when the check refused the value; true once the value was
    // written or kept for a pending new row, and also when the database
    // refused it (the change is dropped and writeFailed says why).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows the database holds (the new-row line left out).
    int storedRows() const { return int(m_values.size()); }
    // A row's values in column order.
    const QStringList& rowValues(int row) const { return m_values[size_t(row)]; }
    // Whether the new-row line holds typed values not yet written.
    bool addingNew() const;
    bool isNewRowLine(int row) const { return row == storedRows(); }

signals:
    // "Error: " with the database's error number and description.
    void writeFailed(const QString& message);

private:
    static QString text(const QVariant& value);
    QStringList currentValues() const;
    bool writeCell(int row, int column, const QString& value);
    bool insertPending();
    QString failure() const;
    static QString errorText(int number, const QString& description);
    void dropChange();

    std::shared_ptr<db::Recordset> m_rows;
    Check m_check;
    std::vector<QStringList> m_values;
    std::vector<db::Bookmark> m_bookmarks;
    QStringList m_pending;
};

} // namespace wexo::entry
