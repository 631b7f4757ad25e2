/*
 * Prepares one read statement on an SQLite handle and reads its rows as the Qt SQLite driver would
 * hand them. prepare rewrites the "?" markers as that driver does and refuses any text with more
 * than one statement. The constructor records each column's name and declared type. run resets and
 * binds the statement, then steps through its rows into QVariants counted by a ReadBound, and
 * finishes by resetting and clearing the bindings. start, next, value or field, and finish serve a
 * caller that steps through the rows itself, in that order.
 */
#include "ReadStatement.h"

#include "Connection.h"

#include <QByteArray>
#include <sqlite3.h>

namespace wexo::db {

namespace {

const QString Source = QStringLiteral("SQLite");

QString text16(const void* text)
{
    // Reads up to a terminating zero; a null pointer gives a null QString.
    return text ? QString(static_cast<const QChar*>(text)) : QString();
}

// The field type of a declared column type, as the Qt driver names it.
int declaredType(const QString& declared)
{
    // Only whole type names match, so "varchar(20)" and "bigint" come out as QString. Only
    // "numeric" may carry more text, as in "numeric(10,2)".
    const QString type = declared.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QMetaType::Int;
    if (type == QLatin1String("double") || type == QLatin1String("float") ||
        type == QLatin1String("real") || type.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (type == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (type == QLatin1String("boolean") || type == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

// The field type of a column that declares none, from its first value.
int valueType(int storageClass)
{
    // SQLITE_NULL, or any other class, leaves the type unknown.
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    case SQLITE_TEXT:
        return QMetaType::QString;
    default:
        return QMetaType::UnknownType;
    }
}

// Null as the Qt driver sees it: no value, or a null text, bytes or typed
// null.
bool isNullValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    // An empty but non-null text or byte array is not null, and binds as an empty value.
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    default:
        return false;
    }
}

// The text as the Qt driver hands it to SQLite: each "?" outside quotes
// and brackets becomes the named marker ":0", ":1"... (which also names a
// result column that is a bare marker).
QString namedMarkers(const QString& sql)
{
    QString result;
    result.reserve(sql.size() + sql.size() / 4);
    QChar closing;
    int count = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!closing.isNull()) {
            if (c == closing) {
                // Only a doubled "]" needs the look-ahead. A doubled quote, as in 'it''s', closes
                // the quote and opens it again at once, which has the same result.
                if (closing == u']' && i + 1 < sql.size() && sql[i + 1] == closing)
                    result += sql[++i];
                else
                    closing = QChar();
            }
            result += c;
        } else if (c == u'?') {
            // "a = ? and b = ?" becomes "a = :0 and b = :1", numbered from 0 across the whole
            // text.
            result += u':' + QString::number(count++);
        } else {
            if (c == u'\'' || c == u'"' || c == u'`')
                closing = c;
            else if (c == u'[')
                closing = u']';
            result += c;
        }
    }
    return result;
}

} // namespace

std::unique_ptr<ReadStatement> ReadStatement::prepare(sqlite3* handle, const QString& query)
{
    const QString sql = namedMarkers(query);
    sqlite3_stmt* statement = nullptr;
    const void* tail = nullptr;
    // The byte count includes the closing zero of the UTF-16 text. SQLITE_PREPARE_PERSISTENT tells
    // SQLite that the statement will be kept and run many times.
    const int bytes = int((sql.size() + 1) * sizeof(QChar));
    if (sqlite3_prepare16_v3(handle, sql.utf16(), bytes, SQLITE_PREPARE_PERSISTENT, &statement,
                             &tail) != SQLITE_OK ||
        !statement || !text16(tail).trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return std::unique_ptr<ReadStatement>(new ReadStatement(statement));
}

ReadStatement::ReadStatement(sqlite3_stmt* statement) : m_statement(statement)
{
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
        // Any double quote is removed from a column's name.
        m_fields.append(text16(sqlite3_column_name16(statement, i)).remove(u'"'));
        const QString declared = text16(sqlite3_column_decltype16(statement, i));
        // An expression's column has no declared type. It stays unknown until run settles it from
        // the first row.
        m_declaredTypes.push_back(declared.isEmpty() ? int(QMetaType::UnknownType)
                                                     : declaredType(declared));
    }
}

ReadStatement::~ReadStatement()
{
    sqlite3_finalize(m_statement);
}

bool ReadStatement::binds(const QVariantList& params)
{
    // A null of any other type binds as an SQL null. A non-null value of any other type is
    // refused.
    for (const QVariant& value : params) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool:
        case QMetaType::Double:
            break;
        default:
            if (!value.isNull())
                return false;
        }
    }
    return true;
}

bool ReadStatement::fail(int code)
{
    m_failed = true;
    // A zero code becomes ProviderError. The message is the connection's latest one, and the reset
    // that follows lets the statement be started again.
    m_error = {code != 0 ? code : Connection::ProviderError,
               QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))), Source};
    sqlite3_reset(m_statement);
    return false;
}

bool ReadStatement::bind(const QVariantList& params)
{
    // The counts have to agree exactly. This failure does not set m_failed; start sets it.
    if (sqlite3_bind_parameter_count(m_statement) != params.size()) {
        m_error = {Connection::ProviderError, QStringLiteral("Parameter count mismatch"), Source};
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        const int index = i + 1;
        int result = SQLITE_OK;
        if (isNullValue(value)) {
            result = sqlite3_bind_null(m_statement, index);
        } else if (value.typeId() == QMetaType::QString) {
            // The caller's list holds the text until the run is over.
            const auto* text = static_cast<const QString*>(value.constData());
            result = sqlite3_bind_text16(m_statement, index, text->utf16(),
                                         int(text->size() * sizeof(QChar)), SQLITE_STATIC);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            result = sqlite3_bind_blob(m_statement, index, bytes->constData(), int(bytes->size()),
                                       SQLITE_STATIC);
        } else if (value.typeId() == QMetaType::Double) {
            result = sqlite3_bind_double(m_statement, index, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Bool) {
            // A Bool binds as 0 or 1. UInt and LongLong go through the 64-bit call, so a UInt
            // above the int range keeps its value.
            result = sqlite3_bind_int(m_statement, index, value.toInt());
        } else {
            result = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        }
        if (result != SQLITE_OK)
            return fail(result);
    }
    return true;
}

QVariant ReadStatement::value(int column) const
{
    // Reads by the storage class of this row's value, not by the column's field type: an integer
    // stored in a "double" column still comes as a qlonglong.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        // A null comes as a null QString variant, whatever the column's type.
        return QVariant(QMetaType::fromType<QString>());
    default:
        // The byte count is halved to get UTF-16 units.
        return QString(static_cast<const QChar*>(sqlite3_column_text16(m_statement, column)),
                       sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
    }
}

FieldView ReadStatement::field(int column) const
{
    FieldView view;
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        view.kind = FieldView::Kind::Integer;
        view.integer = sqlite3_column_int64(m_statement, column);
        break;
    case SQLITE_FLOAT:
        view.kind = FieldView::Kind::Real;
        view.real = sqlite3_column_double(m_statement, column);
        break;
    case SQLITE_BLOB:
        // A blob is viewed as text bytes, unconverted. Like a text, its bytes belong to SQLite and
        // last only until the next step or reset.
        view.kind = FieldView::Kind::Text;
        view.text =
            QByteArrayView(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                           sqlite3_column_bytes(m_statement, column));
        break;
    default:
        view.kind = FieldView::Kind::Text;
        // A text is read as stored (UTF-8): no conversion.
        view.text =
            QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                           sqlite3_column_bytes(m_statement, column));
        break;
    }
    return view;
}

bool ReadStatement::start(const QVariantList& params)
{
    m_failed = false;
    // The reset lets a statement left mid-read, or one that is done, run again. A failed bind
    // leaves m_failed set, so next then answers false at once.
    sqlite3_reset(m_statement);
    if (!bind(params)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool ReadStatement::next()
{
    if (m_failed)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    // Any code other than ROW or DONE is a failure, which fail records and then resets the
    // statement. DONE answers false without failing.
    if (result != SQLITE_DONE)
        return fail(result);
    return false;
}

void ReadStatement::finish()
{
    sqlite3_reset(m_statement);
    // Texts bound without a copy must not outlive the caller's list.
    sqlite3_clear_bindings(m_statement);
}

bool ReadStatement::run(const QVariantList& params, std::vector<Row>& rows, ReadBound& bound)
{
    rows.clear();
    bound.restart();
    if (!start(params))
        return false;
    // Each run starts again from the declared types, so the types guessed from a previous run's
    // first row do not carry over.
    m_types = m_declaredTypes;
    const int columns = int(m_fields.size());
    ReadBound::Step step = ReadBound::Step::More;
    while (step == ReadBound::Step::More && next()) {
        // Only the first row fixes the type of a column without a declared type. A column that is
        // NULL in that row stays unknown.
        if (rows.empty()) {
            for (size_t i = 0; i < m_types.size(); ++i) {
                if (m_declaredTypes[i] == QMetaType::UnknownType)
                    m_types[i] = valueType(sqlite3_column_type(m_statement, int(i)));
            }
        }
        Row& row = rows.emplace_back();
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(value(i));
        // The row is counted after it is kept. With templateValue, Enough after the first row ends
        // the loop before another step.
        step = bound.count(row);
    }
    // A failed step returns at once, with the rows read so far still in rows. fail has already
    // reset the statement.
    if (m_failed)
        return false;
    // finish runs whether or not the bound was passed, so the statement is reset and its bindings
    // cleared either way.
    finish();
    if (step == ReadBound::Step::Past) {
        // A read past the bound keeps no rows. Its error comes from the bound rather than from
        // SQLite, and m_failed stays unset.
        rows.clear();
        m_error = bound.error();
        return false;
    }
    return true;
}

} // namespace wexo::db
