/*
 * Reads a query's rows into memory and lets callers move over them, read and change values, add
 * and delete rows, and write the changes back to one table. Open either runs a statement kept by
 * the connection (read-only reads with parameters) or runs a QSqlQuery; for an updatable
 * single-table select it then picks how to find a row again: primary key, SQLite rowid, or all
 * values. Changes mark a Row New, Modified or Deleted, with one changed bit per field. Update and
 * Delete write a row at once unless the lock type is BatchOptimistic; then UpdateBatch sends every
 * pending row inside one transaction or savepoint, building each statement from a Shape and
 * preparing it once per write. Positions index the visible vector, whose entries (also used as
 * bookmarks) index the rows deque.
 */
#include "Recordset.h"

#include "ArrayRows.h"
#include "Connection.h"
#include "Currency.h"
#include "DriverErrors.h"
#include "FieldNames.h"
#include "ReadStatement.h"
#include "RuntimeError.h"
#include "SelectStatement.h"
#include "SqlText.h"
#include "WriteStatement.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <bit>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace wexo::db {

namespace {

// "Row cannot be located for updating": the row changed or vanished since it
// was read, or its identity matches several rows.
constexpr int RowNotLocated = -2147217864;
// Alias of the rowid column put first in the select list on SQLite; readRows skips that column, so
// the alias never becomes a field name.
const QString RowIdField = QStringLiteral("wexo_rowid_");
// Name of the savepoint writeAllAtomically uses when the caller already holds a transaction.
const QString SavepointName = QStringLiteral("wexo_batch");

// Changes are tracked in one bit per field: a recordset of more fields can
// be read but not written.
constexpr int MaxWritableFields = 64;

// Deleted rows stay in Impl::rows, because bookmarks are indexes into it, but leave Impl::visible.
enum class RowState : quint8 { Unchanged, New, Modified, Deleted };
// How an update or delete finds its row; None leaves the recordset not updatable.
enum class Identity { None, PrimaryKey, RowId, AllValues };
enum class Write { Insert, Update, Delete };

// One row as held in memory; stored is false for a New row until it is inserted, and becomes false
// again once a delete is written.
struct Row
{
    std::vector<QVariant> values;
    // The values as stored, kept from the first change until written.
    std::unique_ptr<std::vector<QVariant>> original;
    // Bit i is field i; MaxWritableFields keeps every shift below 64.
    quint64 changed = 0; // one bit per field set since the last write
    QVariant rowId;
    RowState state = RowState::Unchanged;
    bool stored = true; // the database holds the row

    // WHERE clauses bind these, so a changed row is still found by the values the database holds.
    const std::vector<QVariant>& storedValues() const { return original ? *original : values; }
};

// What tells statements of one shape apart: the kind, the fields set and
// the identity fields holding null.
struct Shape
{
    // With fields and nulls, tells apart statements that need different SQL text; equal shapes
    // reuse one prepared statement.
    Write kind;
    // Bits of the fields the statement sets, lowest field first; 0 for a delete.
    quint64 fields;
    // Bit i stands for identifying[i] (not field i) holding null, which is written as IS NULL
    // instead of a marker.
    quint64 nulls;
    // 1 for a single row, n for n VALUES tuples, 0 for the array form built from ArrayRows.
    int rows = 1; // rows of a multi-row insert
    bool operator==(const Shape&) const = default;
};

struct ShapeHash
{
    size_t operator()(const Shape& shape) const
    {
        // Every member of Shape feeds the hash, matching the defaulted operator==.
        return qHashMulti(0, int(shape.kind), shape.fields, shape.nulls, shape.rows);
    }
};

using Statements = std::unordered_map<Shape, std::unique_ptr<WriteStatement>, ShapeHash>;

// The positions of the bits set in a mask, lowest first.
template <typename Visit> void forEachBit(quint64 mask, Visit visit)
{
    // The loop ends once no bits remain, so it runs at most 64 times; for mask 0b1010 it visits 1,
    // then 3.
    for (int field = 0; mask != 0; ++field, mask >>= 1)
        if (mask & 1U)
            visit(field);
}

[[noreturn]] void throwError(int number, const char* description)
{
    // Every error raised here carries "Recordset" as its source.
    throw RuntimeError(number, QString::fromLatin1(description), QStringLiteral("Recordset"));
}

// PostgreSQL decimals arrive as text with all their scale digits ("12.3400");
// an amount of at most four decimals reads in its canonical form.
QVariant normalized(const QVariant& value, int fieldType)
{
    // Only Double fields read as text are touched; every other value passes through unchanged.
    if (fieldType != QMetaType::Double || value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    const qsizetype point = text.indexOf(u'.');
    // Zeros are chopped only after a point, so "100" keeps its zeros. For "12.3400", point is 2;
    // chopping gives "12.34", with 2 decimals, which goes on to Currency.
    if (point >= 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        // "1.234567" keeps 6 decimals after chopping, more than 4, so the original value is
        // returned.
        if (text.size() - point - 1 > 4)
            return value;
    }
    const auto amount = Currency::tryParse(text);
    // When Currency::tryParse accepts the text, the amount's own toString form replaces it;
    // otherwise the value is left as read.
    return amount ? QVariant(amount->toString()) : value;
}

QString placeholderFor(QMetaType type, Connection::Engine engine)
{
    // PostgreSQL refuses text parameters for numeric columns; name the type.
    if (engine != Connection::Engine::PostgreSQL)
        return QStringLiteral("?");
    // For example, a Double column on PostgreSQL gets "CAST(? AS numeric)"; on SQLite every column
    // gets "?".
    switch (type.id()) {
    case QMetaType::Double:
        return QStringLiteral("CAST(? AS numeric)");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QStringLiteral("CAST(? AS bigint)");
    case QMetaType::Bool:
        return QStringLiteral("CAST(? AS boolean)");
    default:
        return QStringLiteral("?");
    }
}

// The array type whose text carries a column's values on PostgreSQL, or
// empty where its values go bound one by one: only texts and whole numbers,
// whose text is the value itself (a double bound would be written in the
// driver's own digits).
QString arrayTypeFor(QMetaType type)
{
    // An empty result makes insertsAsArrays refuse the array path for the whole batch.
    switch (type.id()) {
    case QMetaType::QString:
        return QStringLiteral("text[]");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QStringLiteral("int8[]");
    default:
        return QString();
    }
}

// Appends a value to an array of its column, as a bound value would be
// stored; false for a value of another kind (a double, a date, bytes).
bool appendValue(ArrayText& array, const QVariant& value)
{
    // A null variant becomes a null array element; the array's text is built from these appends.
    if (value.isNull()) {
        array.appendNull();
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        // A null text binds as no value.
        if (text->isNull()) {
            array.appendNull();
        } else {
            const QByteArray bytes = Utf8Bytes(*text);
            array.appendUtf8(bytes.constData(), bytes.size());
        }
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        array.appendInteger(value.toLongLong());
        return true;
    // A false result here is what makes insertsAsArrays send the rows bound one by one.
    default:
        return false;
    }
}

} // namespace

// All state of a Recordset; the public methods check preconditions and forward here.
struct Recordset::Impl
{
    std::shared_ptr<Connection> connection;
    bool open = false;
    CursorType cursorType = CursorType::ForwardOnly;
    LockType lockType = LockType::ReadOnly;

    FieldNames names;
    std::deque<Row> rows;        // a deque: adding rows never moves the others
    // Indexes into rows in ascending order: showAllRows builds them in order, AddNew appends the
    // largest, and erasing keeps the order, which SetBookmark's binary search relies on.
    std::vector<qint64> visible; // row ids in order, deleted rows left out
    // Index into visible: visible.size() at EOF, -1 after MovePrevious from the first row.
    qsizetype position = 0;
    // While set, atRow is false and position already names the row after the deleted one.
    qint64 deletedCurrent = -1; // the current row when it was just deleted

    // Write-back
    QString table;
    Identity identity = Identity::None;
    std::vector<int> keyFields;
    // Index i is field i; prepareWriteBack fills all three lists in step.
    QStringList columnOf;         // table column of each field, empty when none
    QStringList placeholder;      // its parameter marker
    QStringList arrayTypeOf;      // its array type on PostgreSQL (arrayTypeFor)
    quint64 writableFields = 0;   // fields that name a table column
    std::vector<int> identifying; // fields whose stored values identify a row
    // Set by SetReadBound and restarted before each read, so it limits every Open on its own.
    ReadBound bound;

    // ---- reading ------------------------------------------------------

    void clear()
    {
        // Connection, cursor type, lock type and bound are kept; Open sets them again.
        open = false;
        names.clear();
        rows.clear();
        visible.clear();
        position = 0;
        deletedCurrent = -1;
        table.clear();
        identity = Identity::None;
        keyFields.clear();
        columnOf.clear();
        placeholder.clear();
        arrayTypeOf.clear();
        writableFields = 0;
        identifying.clear();
    }

    void requireOpen() const
    {
        if (!open)
            throwError(Connection::ErrorObjectClosed,
                       "Operation is not allowed when the object is closed.");
    }

    bool atRow() const
    {
        // False also after a delete, even when position still lies inside visible.
        return deletedCurrent < 0 && position >= 0 && position < qsizetype(visible.size());
    }

    Row& currentRow()
    {
        requireOpen();
        if (!atRow())
            throwError(Recordset::ErrorNoCurrentRow,
                       "Either BOF or EOF is True, or the current record has been deleted.");
        // Two steps: position to row index through visible, then row index to the Row in rows.
        return rows[static_cast<size_t>(visible[static_cast<size_t>(position)])];
    }

    int field(int position) const
    {
        requireOpen();
        if (position < 0 || position >= names.size())
            throwError(Recordset::ErrorUnknownField,
                       "Item cannot be found in the collection corresponding to the requested "
                       "name or ordinal.");
        // Fields are addressed by their position in names, the same index used in each Row's
        // values.
        return position;
    }

    int field(const QString& name) const
    {
        requireOpen();
        // A name that is not found reaches the range check of field(int) and throws there.
        return field(names.indexOf(name));
    }

    bool fail(const DbError& error)
    {
        // Errors go to the connection; returning false lets callers write "return fail(...)".
        connection->StatementFailed({error});
        return false;
    }

    bool fail(const QSqlError& error)
    {
        return fail(DriverErrors::fromSqlError(error, connection->ErrorSource()));
    }

    bool failNotLocated()
    {
        // Raised when an update or delete did not touch exactly one row.
        connection->StatementFailed({DriverErrors::layerError(
            QStringLiteral("Row cannot be located for updating. Some values may have been "
                           "changed since it was last read."),
            RowNotLocated)});
        return false;
    }

    // Runs the query; with a row id to read along, the id is the first column.
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& params)
    {
        // Rows are read once in order, so the query needs no scrolling.
        query.setForwardOnly(true);
        return query.prepare(sql) && runPrepared(query, params);
    }

    bool runPrepared(QSqlQuery& query, const QVariantList& params)
    {
        // Values bind by position 0..n-1 to the markers in the text.
        for (qsizetype i = 0; i < params.size(); ++i)
            query.bindValue(int(i), BindableValue(params[i]));
        return connection->RunPrepared(query);
    }

    // Reads the rows the bound takes; false when reading a row after the
    // first failed or the rows went past the bound.
    bool readRows(QSqlQuery& query, bool withRowId)
    {
        const QSqlRecord record = query.record();
        // With a row id read along, column 0 is the rowid and field i is column i + 1.
        const int first = withRowId ? 1 : 0;
        std::vector<int> types;
        for (int i = first; i < record.count(); ++i) {
            names.append(record.fieldName(i));
            types.push_back(record.field(i).metaType().id());
        }
        const int count = record.count() - first;
        // restart resets the bound's count, so each read is measured from zero.
        bound.restart();
        ReadBound::Step step = ReadBound::Step::More;
        // The loop stops once count no longer answers More; the row that caused that answer is
        // still kept.
        while (step == ReadBound::Step::More && query.next()) {
            Row row;
            row.values.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                row.values.push_back(normalized(query.value(i + first), types[size_t(i)]));
            if (withRowId)
                row.rowId = query.value(0);
            step = bound.count(row.values);
            rows.push_back(std::move(row));
        }
        // Past discards every row read, so a failed Open leaves no rows behind.
        if (step == ReadBound::Step::Past) {
            query.finish();
            rows.clear();
            return fail(bound.error());
        }
        // Rows are shown before the final error check; an error after the last row still returns
        // false through fail.
        showAllRows();
        return !query.lastError().isValid() || fail(query.lastError());
    }

    // The rows of a kept statement's run.
    void takeRows(const ReadStatement& statement, std::vector<ReadStatement::Row>& read)
    {
        // Rows read this way carry no rowId; this path serves read-only recordsets only, so none
        // is needed.
        names = statement.fields();
        const std::vector<int>& types = statement.fieldTypes();
        for (ReadStatement::Row& values : read) {
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = normalized(values[i], types[i]);
            Row& row = rows.emplace_back();
            row.values = std::move(values);
        }
        showAllRows();
    }

    void showAllRows()
    {
        // An identity map: three rows give visible {0, 1, 2}.
        visible.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            visible[i] = qint64(i);
    }

    // ---- write-back set-up --------------------------------------------

    void prepareWriteBack(const SelectStatement& select, bool withRowId)
    {
        QSqlDatabase db = connection->database();
        // An empty record (table unknown) or more than MaxWritableFields fields leaves identity
        // None, so the recordset stays read-only.
        const QSqlRecord columns = db.record(select.table);
        if (columns.isEmpty() || names.size() > MaxWritableFields)
            return;
        for (const QString& name : names.names()) {
            // Fields match table columns by name; columnOf.size() equals the current field index,
            // so the bit set is that field's.
            const int column = columns.indexOf(name);
            if (column >= 0)
                writableFields |= quint64(1) << columnOf.size();
            // For fields (id, total, note) where note is not a column: columnOf {"id", "total",
            // ""} and writableFields 0b011.
            columnOf.append(column < 0 ? QString() : columns.fieldName(column));
            placeholder.append(column < 0 ? QString()
                                          : placeholderFor(columns.field(column).metaType(),
                                                           connection->engine()));
            arrayTypeOf.append(column < 0 ? QString()
                                          : arrayTypeFor(columns.field(column).metaType()));
        }
        const QSqlIndex primaryKey = db.primaryIndex(select.table);
        // Every key column must be among the fields; one missing clears keyFields, since part of a
        // key cannot identify a row.
        for (int k = 0; k < primaryKey.count(); ++k) {
            const int field = names.indexOf(primaryKey.fieldName(k));
            if (field < 0) {
                keyFields.clear();
                break;
            }
            keyFields.push_back(field);
        }
        // Order of preference: a full primary key, then the rowid read along, then all writable
        // values.
        if (!keyFields.empty())
            identity = Identity::PrimaryKey;
        else if (withRowId)
            identity = Identity::RowId;
        else if (writableFields != 0)
            identity = Identity::AllValues;
        if (identity == Identity::PrimaryKey)
            identifying = keyFields;
        if (identity == Identity::AllValues)
            forEachBit(writableFields, [&](int field) { identifying.push_back(field); });
        if (identity != Identity::None)
            table = select.table;
    }

    void requireWritable() const
    {
        requireOpen();
        // Both checks are needed: a ReadOnly lock forbids writing even when a key is known.
        if (lockType == LockType::ReadOnly || identity == Identity::None)
            throwError(Recordset::ErrorNotUpdatable,
                       "Current Recordset does not support updating. This may be a limitation "
                       "of the provider, or of the selected locktype.");
    }

    // ---- statements ---------------------------------------------------

    quint64 nullIdentity(const Row& row) const
    {
        // With identifying {0, 2} and field 2 stored as null, the result is 0b10; with a RowId
        // identity identifying is empty and the result is 0.
        quint64 nulls = 0;
        for (size_t i = 0; i < identifying.size(); ++i)
            if (row.storedValues()[size_t(identifying[i])].isNull())
                nulls |= quint64(1) << i;
        return nulls;
    }

    QString whereClause(quint64 nulls) const
    {
        // The rowid is never null, so nulls are not consulted.
        if (identity == Identity::RowId)
            return QStringLiteral(" WHERE rowid = ?");
        QStringList conditions;
        for (size_t i = 0; i < identifying.size(); ++i) {
            const int field = identifying[i];
            // A null identifying value is matched with IS NULL, since "= NULL" matches no row.
            conditions.append((nulls >> i) & 1U
                                  ? columnOf[field] + QStringLiteral(" IS NULL")
                                  : columnOf[field] + QStringLiteral(" = ") + placeholder[field]);
        }
        return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }

    QString statementText(const Shape& shape) const
    {
        QStringList columns, markers, assignments;
        // For fields 0b101 naming columns a and c in an update, this yields "UPDATE t SET a = ?, c
        // = ?" followed by the WHERE clause.
        forEachBit(shape.fields, [&](int field) {
            columns.append(columnOf[field]);
            markers.append(placeholder[field]);
            assignments.append(columnOf[field] + QStringLiteral(" = ") + placeholder[field]);
        });
        switch (shape.kind) {
        case Write::Insert:
            // An insert that sets no writable field lets the table supply every value.
            if (columns.isEmpty())
                return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
            // rows 0 is the array form: one SELECT over ArrayRows' source supplies every row.
            if (shape.rows == 0)
                return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM ")
                           .arg(table, columns.join(QStringLiteral(", "))) +
                       arrays(shape.fields).rowsSource();
            {
                const QString tuple = u'(' + markers.join(QStringLiteral(", ")) + u')';
                // rows copies of one tuple; 3 rows of 2 fields give "(?, ?), (?, ?), (?, ?)".
                QStringList tuples(shape.rows, tuple);
                return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(table, columns.join(QStringLiteral(", ")),
                         tuples.join(QStringLiteral(", ")));
            }
        case Write::Delete:
            return QStringLiteral("DELETE FROM ") + table + whereClause(shape.nulls);
        case Write::Update:
            break;
        }
        return QStringLiteral("UPDATE %1 SET %2")
                   .arg(table, assignments.join(QStringLiteral(", "))) +
               whereClause(shape.nulls);
    }

    // The statement of a shape, prepared on first use and reused after; null
    // (with the connection's errors set) when it does not prepare.
    WriteStatement* prepared(const Shape& shape, Statements& statements)
    {
        // operator[] adds an empty slot on first use; a prepare that fails leaves it empty, so a
        // later call tries again.
        std::unique_ptr<WriteStatement>& statement = statements[shape];
        if (!statement) {
            auto fresh = std::make_unique<WriteStatement>(*connection);
            if (!fresh->prepare(statementText(shape))) {
                fail(fresh->error());
                return nullptr;
            }
            statement = std::move(fresh);
        }
        return statement.get();
    }

    // Sends one row; statements are prepared once per shape and reused.
    bool send(Write kind, Row& row, Statements& statements, QVariant& newRowId)
    {
        // A delete sets no fields and an insert has no WHERE, so those parts of the shape are 0.
        const Shape shape{kind, kind == Write::Delete ? 0 : row.changed & writableFields,
                          kind == Write::Insert ? 0 : nullIdentity(row)};
        // An update whose changes all lie in fields without a table column sends nothing, yet
        // writeRow still marks the row written.
        if (kind == Write::Update && shape.fields == 0)
            return true;
        WriteStatement* statement = prepared(shape, statements);
        if (!statement)
            return false;
        // Bind order matches the text: set fields lowest first, then the rowid or the non-null
        // identifying values, as whereClause places their markers.
        int index = 0;
        forEachBit(shape.fields,
                   [&](int field) { statement->bind(index++, row.values[size_t(field)]); });
        if (kind != Write::Insert) {
            if (identity == Identity::RowId)
                statement->bind(index++, row.rowId);
            for (size_t i = 0; i < identifying.size(); ++i)
                if (!((shape.nulls >> i) & 1U))
                    statement->bind(index++, row.storedValues()[size_t(identifying[i])]);
        }
        if (!statement->exec())
            return fail(statement->error());
        // 0 rows means the row changed or vanished; more than 1 means an AllValues identity
        // matched duplicates.
        if (kind != Write::Insert && statement->rowsAffected() != 1)
            return failNotLocated();
        // Keeping the new rowid lets later updates and deletes of this row find it.
        if (kind == Write::Insert && identity == Identity::RowId)
            newRowId = statement->lastInsertId();
        return true;
    }

    static std::optional<Write> pendingWrite(const Row& row)
    {
        switch (row.state) {
        case RowState::New:
            return Write::Insert;
        case RowState::Modified:
            return Write::Update;
        case RowState::Deleted:
            // A row deleted before it was ever inserted needs no statement.
            return row.stored ? std::optional(Write::Delete) : std::nullopt;
        case RowState::Unchanged:
            break;
        }
        return std::nullopt;
    }

    static void markWritten(Row& row, const QVariant& newRowId)
    {
        // Only a row inserted with a RowId identity gets a new rowId.
        if (row.state == RowState::New && newRowId.isValid())
            row.rowId = newRowId;
        // A written delete leaves stored false, so pendingWrite returns nothing for it afterwards.
        row.stored = row.state != RowState::Deleted;
        if (row.state != RowState::Deleted)
            row.state = RowState::Unchanged;
        // With original dropped, storedValues returns the values just written.
        row.original.reset();
        row.changed = 0;
    }

    // Writing needs the connection the rows came from, still open.
    void requireConnection() const
    {
        // The recordset keeps rows after its connection closes, so every write checks the
        // connection again.
        if (!connection->IsOpen())
            throw Connection::ClosedError(QStringLiteral("Recordset"));
    }

    bool writeRow(Row& row)
    {
        // Only New, Modified and stored Deleted rows are sent; the rest succeed without touching
        // the database.
        const auto kind = pendingWrite(row);
        if (!kind)
            return true;
        requireConnection();
        // A fresh map per row: statements prepared for one immediate write are dropped afterwards.
        Statements statements;
        QVariant newRowId;
        if (!send(*kind, row, statements, newRowId))
            return false;
        markWritten(row, newRowId);
        return true;
    }

    // Sends every pending row: deletes first (a new row may reuse a deleted
    // key), then updates, then inserts.
    // Inserts new rows of one shape several at a time: one statement per
    // chunk instead of one round trip per row to a database server.
    bool sendInserts(const std::vector<size_t>& chunk, quint64 fields, Statements& statements)
    {
        // rows is the chunk size, so chunks of different sizes get separate statements.
        const Shape shape{Write::Insert, fields, 0, int(chunk.size())};
        WriteStatement* statement = prepared(shape, statements);
        if (!statement)
            return false;
        int index = 0;
        // Row by row, then field by field, matching the order of the repeated VALUES tuples.
        for (size_t row : chunk)
            forEachBit(fields, [&](int field) {
                statement->bind(index++, rows[row].values[size_t(field)]);
            });
        return statement->exec() || fail(statement->error());
    }

    // The empty arrays of the fields of a shape, in field order.
    ArrayRows arrays(quint64 fields) const
    {
        QStringList types;
        // One array type per set field, in the same bit order as the columns of statementText.
        forEachBit(fields, [&](int field) { types.append(arrayTypeOf[field]); });
        return ArrayRows(types);
    }

    // Whether every new row's values can go as arrays: each field set a text
    // or whole-number column, each value a text, a whole number or none.
    bool insertsAsArrays() const
    {
        // probe only tests whether each value can be appended and is cleared after each one.
        ArrayText probe;
        for (const Row& row : rows) {
            if (pendingWrite(row) != Write::Insert)
                continue;
            const quint64 fields = row.changed & writableFields;
            // A row setting no writable field needs DEFAULT VALUES, which has no array form, so it
            // sends the whole batch the other way.
            bool fits = fields != 0;
            forEachBit(fields, [&](int field) {
                fits = fits && !arrayTypeOf[field].isEmpty() &&
                       appendValue(probe, row.values[size_t(field)]);
                probe.clear();
            });
            if (!fits)
                return false;
        }
        return true;
    }

    // On PostgreSQL, runs of new rows of like shape, each column's values as
    // one array, many rows a statement.
    bool sendInsertArrays(Statements& statements, std::vector<std::pair<size_t, QVariant>>& written)
    {
        // Only consecutive new rows of one shape share a chunk; the same shape after a different
        // one opens a new chunk.
        std::optional<ArrayRows> chunk;
        std::vector<size_t> chunkRows;
        quint64 chunkFields = 0;
        auto flush = [&] {
            // The first row always starts a chunk, because insertsAsArrays ensured its fields are
            // non-zero; flushing the empty chunk then does nothing.
            if (chunkRows.empty())
                return true;
            WriteStatement* statement =
                prepared(Shape{Write::Insert, chunkFields, 0, 0}, statements);
            if (!statement || !chunk->send(*connection, *statement))
                return false;
            for (size_t row : chunkRows)
                written.emplace_back(row, QVariant());
            chunkRows.clear();
            return true;
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            if (pendingWrite(rows[i]) != Write::Insert)
                continue;
            const quint64 fields = rows[i].changed & writableFields;
            if (fields != chunkFields ||
                qsizetype(chunkRows.size()) == ArrayRows::RowsPerStatement) {
                if (!flush())
                    return false;
                chunk.emplace(arrays(fields));
                chunkFields = fields;
            }
            int column = 0;
            forEachBit(fields, [&](int field) {
                appendValue(chunk->column(column++), rows[i].values[size_t(field)]);
            });
            chunk->endRow();
            chunkRows.push_back(i);
        }
        return flush();
    }

    // On PostgreSQL, the new rows in chunks of like shape (SQLite inserts
    // in-process as fast one by one, and keeps each new rowid; other
    // engines may not know multi-row VALUES).
    bool sendAllInserts(Statements& statements, std::vector<std::pair<size_t, QVariant>>& written)
    {
        if (insertsAsArrays())
            return sendInsertArrays(statements, written);
        // Caps the markers in one statement; with 3 fields per row a chunk holds 666 rows, since a
        // 667th would need 2001.
        constexpr int ValuesPerStatement = 2000;
        std::vector<size_t> chunk;
        quint64 chunkFields = 0;
        auto flush = [&] {
            const bool sent = chunk.empty() || sendInserts(chunk, chunkFields, statements);
            for (size_t row : chunk)
                written.emplace_back(row, QVariant());
            chunk.clear();
            return sent;
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            if (pendingWrite(rows[i]) != Write::Insert)
                continue;
            const quint64 fields = rows[i].changed & writableFields;
            // At least 1, so a row that sets no field still counts toward the cap.
            const int perRow = std::max(1, int(std::popcount(fields)));
            // A row with no writable fields is flushed on its own and goes alone as DEFAULT
            // VALUES, because the next row always flushes it.
            if (fields != chunkFields || int(chunk.size() + 1) * perRow > ValuesPerStatement ||
                fields == 0) {
                if (!flush())
                    return false;
            }
            chunkFields = fields;
            chunk.push_back(i);
        }
        return flush();
    }

    bool writeAll()
    {
        Statements statements;
        // Pairs each sent row's index with the rowid of an insert, applied only once every kind
        // has gone through.
        std::vector<std::pair<size_t, QVariant>> written;
        written.reserve(rows.size());
        // Only PostgreSQL inserts in chunks; every other engine sends one statement per row.
        const bool chunkedInserts = connection->engine() == Connection::Engine::PostgreSQL;
        // Deletes come first, so a new row can reuse the key of a row just deleted.
        for (Write kind : {Write::Delete, Write::Update, Write::Insert}) {
            if (kind == Write::Insert && chunkedInserts) {
                if (!sendAllInserts(statements, written))
                    return false;
                continue;
            }
            for (size_t i = 0; i < rows.size(); ++i) {
                if (pendingWrite(rows[i]) != kind)
                    continue;
                QVariant newRowId;
                if (!send(kind, rows[i], statements, newRowId))
                    return false;
                written.emplace_back(i, newRowId);
            }
        }
        // Only now, when all went through, do the rows count as written.
        for (auto& [index, newRowId] : written)
            markWritten(rows[index], newRowId);
        return true;
    }

    // All or nothing: inside the caller's transaction through a savepoint,
    // else in a transaction of its own.
    bool writeAllAtomically()
    {
        requireConnection();
        // Without a caller's transaction the write commits or rolls back on its own.
        if (!connection->InTransaction()) {
            if (!connection->BeginTrans())
                return false;
            if (writeAll())
                return connection->CommitTrans();
            // Errors are copied before the rollback and set again after it, so the failed write's
            // errors are the ones left.
            const QList<DbError> errors = connection->Errors();
            connection->RollbackTrans();
            connection->SetErrors(errors);
            return false;
        }
        // Inside a caller's transaction only this write is undone on failure; the caller's
        // transaction stays open.
        if (!connection->Savepoint(SavepointName))
            return false;
        if (writeAll())
            return connection->ReleaseSavepoint(SavepointName);
        connection->RollbackToSavepoint(SavepointName);
        return false;
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>()) {}

Recordset::~Recordset() = default;

bool Recordset::Open(const QString& sql, const std::shared_ptr<Connection>& connection,
                     CursorType cursorType, LockType lockType, const QVariantList& params)
{
    // Cleared first, so an Open that fails or throws leaves the recordset closed and empty.
    d->clear();
    d->connection = connection;
    if (!connection || !connection->IsOpen())
        throw Connection::ClosedError(QStringLiteral("Recordset"));
    d->cursorType = cursorType;
    d->lockType = lockType;
    // A false result from Admits ends the open without running anything.
    if (!connection->Admits(sql, params))
        return false;
    if (lockType == LockType::ReadOnly && !params.isEmpty()) {
        // A read of a shape that recurs with other values: its statement is
        // compiled once and kept by the connection.
        ReadStatement* kept = ReadStatement::binds(params) ? connection->KeptQuery(sql) : nullptr;
        if (kept) {
            std::vector<ReadStatement::Row> read;
            // The bound applies here as well, through ReadStatement::run.
            if (!kept->run(params, read, d->bound))
                return d->fail(kept->error());
            d->takeRows(*kept, read);
            d->open = true;
            return true;
        }
    }
    const QString text = connection->AdaptSql(sql);
    const auto select =
        lockType == LockType::ReadOnly ? std::nullopt : SelectStatement::singleTable(text);
    QSqlQuery query(connection->database());
    bool withRowId = false;
    if (select && connection->engine() == Connection::Engine::SQLite) {
        // Read each row's rowid along, in case the table has no usable key;
        // tables without rowid (and views) refuse it and are read plainly.
        QString withId = text;
        // The alias column is inserted at the start of the select list, so the rowid becomes
        // column 0.
        withId.insert(select->listStart,
                      QStringLiteral(" %1.rowid AS %2,").arg(select->qualifier, RowIdField));
        withRowId = d->run(query, withId, params);
    }
    // When the rowid version is refused, the same query object runs the plain text.
    if (!withRowId && !d->run(query, text, params))
        return d->fail(query.lastError());
    if (!d->readRows(query, withRowId))
        return false;
    // Runs after the rows are read, since matching columns needs the field names.
    if (select)
        d->prepareWriteBack(*select, withRowId);
    d->open = true;
    return true;
}

void Recordset::SetReadBound(const ReadBound& bound)
{
    // Takes effect at the next Open.
    d->bound = bound;
}

void Recordset::Close()
{
    // Closing a closed recordset throws.
    d->requireOpen();
    d->clear();
}

bool Recordset::IsOpen() const
{
    return d->open;
}

CursorType Recordset::cursorType() const
{
    return d->cursorType;
}

LockType Recordset::lockType() const
{
    return d->lockType;
}

std::shared_ptr<Connection> Recordset::ActiveConnection() const
{
    return d->connection;
}

bool Recordset::Eof() const
{
    d->requireOpen();
    // An empty recordset is both at EOF and at BOF; with a deleted current row it is at neither.
    return d->deletedCurrent < 0 && d->position >= qsizetype(d->visible.size());
}

bool Recordset::Bof() const
{
    d->requireOpen();
    return d->deletedCurrent < 0 && (d->position < 0 || d->visible.empty());
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    d->deletedCurrent = -1;
    // On an empty recordset this leaves Eof and Bof both true.
    d->position = 0;
}

void Recordset::MoveLast()
{
    d->requireOpen();
    d->deletedCurrent = -1;
    d->position = d->visible.empty() ? 0 : qsizetype(d->visible.size()) - 1;
}

void Recordset::MoveNext()
{
    // Eof is false while a deleted row is current, so MoveNext from it is allowed.
    if (Eof())
        throwError(ErrorNoCurrentRow, "Either BOF or EOF is True.");
    // After a delete the position already names the following row.
    if (d->deletedCurrent < 0)
        ++d->position;
    d->deletedCurrent = -1;
}

void Recordset::MovePrevious()
{
    if (Bof())
        throwError(ErrorNoCurrentRow, "Either BOF or EOF is True.");
    d->deletedCurrent = -1;
    // After a delete this reaches the row before the deleted one: with visible {0, 1, 2}, deleting
    // position 1 leaves {0, 2} and position 1; moving back gives position 0, row 0.
    --d->position;
}

qint64 Recordset::RecordCount() const
{
    d->requireOpen();
    // Counts new rows added and leaves deleted rows out.
    return qint64(d->visible.size());
}

qint64 Recordset::AbsolutePosition() const
{
    if (Bof())
        return -2;
    if (Eof())
        return -3;
    // One-based; -2 at BOF, -3 at EOF, -1 while a deleted row is current.
    return d->deletedCurrent < 0 ? d->position + 1 : -1;
}

Bookmark Recordset::GetBookmark() const
{
    d->requireOpen();
    if (d->deletedCurrent >= 0)
        return d->deletedCurrent;
    if (!d->atRow())
        throwError(ErrorNoCurrentRow, "Either BOF or EOF is True.");
    // A bookmark is the row's index in rows, which stays valid because rows never move or leave
    // until clear.
    return d->visible[size_t(d->position)];
}

void Recordset::SetBookmark(Bookmark bookmark)
{
    d->requireOpen();
    // The binary search relies on visible being ascending; the bookmark of a deleted row is not
    // found and throws.
    const auto found = std::lower_bound(d->visible.begin(), d->visible.end(), bookmark);
    if (found == d->visible.end() || *found != bookmark)
        throwError(ErrorNoCurrentRow, "The bookmark names no row of the recordset.");
    d->deletedCurrent = -1;
    d->position = found - d->visible.begin();
}

int Recordset::FieldCount() const
{
    d->requireOpen();
    return int(d->names.size());
}

QString Recordset::FieldName(int position) const
{
    return d->names.at(d->field(position));
}

int Recordset::FieldIndex(const QString& name) const
{
    d->requireOpen();
    // Unlike field(name), an unknown name does not throw here.
    return d->names.indexOf(name);
}

QVariant Recordset::Value(int position) const
{
    const int field = d->field(position);
    return d->currentRow().values[size_t(field)];
}

QVariant Recordset::Value(const QString& name) const
{
    const int field = d->field(name);
    return d->currentRow().values[size_t(field)];
}

void Recordset::SetValue(int position, const QVariant& value)
{
    d->requireWritable();
    const int field = d->field(position);
    Row& row = d->currentRow();
    if (row.state == RowState::Unchanged) {
        // The copy is taken only on the first change, so the WHERE clause keeps matching what the
        // database holds; New rows need no copy, since inserts have no WHERE.
        row.original = std::make_unique<std::vector<QVariant>>(row.values);
        row.state = RowState::Modified;
    }
    row.changed |= quint64(1) << field;
    row.values[size_t(field)] = value;
}

void Recordset::SetValue(const QString& name, const QVariant& value)
{
    SetValue(d->field(name), value);
}

void Recordset::AddNew()
{
    d->requireWritable();
    Row row;
    // Fields left unset are not inserted, so the table supplies their values.
    row.values.resize(size_t(d->names.size()));
    row.state = RowState::New;
    row.stored = false;
    d->rows.push_back(std::move(row));
    d->visible.push_back(qint64(d->rows.size()) - 1);
    d->deletedCurrent = -1;
    d->position = qsizetype(d->visible.size()) - 1;
}

bool Recordset::Update()
{
    d->requireWritable();
    // Called before the lock check, so even a batch update throws when there is no current row.
    Row& row = d->currentRow();
    if (d->lockType == LockType::BatchOptimistic)
        return true;
    return d->writeRow(row);
}

void Recordset::CancelUpdate()
{
    d->requireWritable();
    Row& row = d->currentRow();
    // A row that was never stored is dropped: Deleted with stored false needs no write. It leaves
    // visible, and position moves to the last remaining row.
    if (row.state == RowState::New && !row.stored) {
        row.state = RowState::Deleted;
        d->visible.erase(d->visible.begin() + d->position);
        d->position = std::max<qsizetype>(0, qsizetype(d->visible.size()) - 1);
        return;
    }
    // Other rows get back their stored values and count as unchanged.
    if (row.original)
        row.values = *row.original;
    row.original.reset();
    row.changed = 0;
    row.state = RowState::Unchanged;
}

bool Recordset::UpdateBatch()
{
    d->requireWritable();
    // With nothing pending, no transaction or savepoint is opened.
    if (PendingCount() == 0)
        return true;
    return d->writeAllAtomically();
}

bool Recordset::Delete()
{
    d->requireWritable();
    Row& row = d->currentRow();
    // An already Modified row keeps its first original, so the delete finds the row by its stored
    // values.
    if (row.state == RowState::Unchanged)
        row.original = std::make_unique<std::vector<QVariant>>(row.values);
    row.state = RowState::Deleted;
    if (d->lockType != LockType::BatchOptimistic && !d->writeRow(row)) {
        // When the immediate write fails, the row goes back to Modified if it still has changes,
        // otherwise to Unchanged without its copy.
        row.state = row.changed == 0 ? RowState::Unchanged : RowState::Modified;
        if (row.state == RowState::Unchanged)
            row.original.reset();
        return false;
    }
    const qint64 id = d->visible[size_t(d->position)];
    // position is left as is, so it now names the row after the deleted one, and deletedCurrent
    // marks the gap.
    d->visible.erase(d->visible.begin() + d->position);
    d->deletedCurrent = id;
    return true;
}

qint64 Recordset::PendingCount() const
{
    d->requireOpen();
    // Rows deleted before they were stored are not counted, since pendingWrite gives nothing for
    // them.
    return std::count_if(d->rows.begin(), d->rows.end(),
                         [](const Row& row) { return Impl::pendingWrite(row).has_value(); });
}

QString Recordset::BaseTable() const
{
    // Empty unless prepareWriteBack found a way to identify rows.
    return d->table;
}

} // namespace wexo::db
