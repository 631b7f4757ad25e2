#include "PostgresParse.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <pg_query.h>

namespace wexo::tmpl {

namespace {

// The tokens of the lexer's result that are comments (SQL_COMMENT,
// C_COMMENT of its token list).
constexpr quint64 LineComment = 275;
constexpr quint64 BlockComment = 276;

// A reader of the lexer's result, which libpg_query gives in protocol
// buffers: ScanResult { int32 version = 1; repeated ScanToken tokens = 2; },
// ScanToken { int32 start = 1; int32 end = 2; Token token = 4; ... }.
class Wire
{
public:
    Wire(const char* data, size_t size) : m_at(data), m_end(data + size) {}

    bool atEnd() const { return m_at >= m_end; }

    std::optional<quint64> varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64 && m_at < m_end; shift += 7) {
            const auto byte = static_cast<unsigned char>(*m_at++);
            value |= quint64(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        return std::nullopt;
    }

    // The next field: its number, and for a length-delimited one its bytes;
    // false at the end or on bytes that are no field.
    bool field(quint64& number, quint64& value, Wire& nested)
    {
        const auto key = varint();
        if (!key)
            return false;
        number = *key >> 3;
        switch (*key & 7) {
        case 0: {
            const auto v = varint();
            value = v.value_or(0);
            return v.has_value();
        }
        case 2: {
            const auto length = varint();
            if (!length || *length > quint64(m_end - m_at))
                return false;
            nested = Wire(m_at, size_t(*length));
            m_at += *length;
            return true;
        }
        case 5:
            m_at += 4;
            return m_at <= m_end;
        case 1:
            m_at += 8;
            return m_at <= m_end;
        default:
            return false;
        }
    }

private:
    const char* m_at;
    const char* m_end;
};

bool holdsComment(const PgQueryProtobuf& buffer)
{
    Wire result(buffer.data, buffer.len);
    quint64 number = 0;
    quint64 value = 0;
    Wire token(nullptr, 0);
    while (!result.atEnd() && result.field(number, value, token)) {
        if (number != 2)
            continue;
        Wire fields = token;
        Wire unused(nullptr, 0);
        while (!fields.atEnd() && fields.field(number, value, unused)) {
            if (number == 4 && (value == LineComment || value == BlockComment))
                return true;
        }
    }
    return false;
}

} // namespace

PostgresParse::Result PostgresParse::parse(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    Result result;
    PgQueryParseResult parsed = pg_query_parse(utf8.constData());
    if (parsed.error) {
        result.error =
            Error{QString::fromUtf8(parsed.error->message), qsizetype(parsed.error->cursorpos)};
    } else {
        const QJsonDocument tree = QJsonDocument::fromJson(QByteArray(parsed.parse_tree));
        // Qt reads JSON nested at most 1,024 levels deep, which the tree of
        // a statement the server reads may pass: each operator of a chain
        // nests its left operand two levels down.
        if (tree.isNull())
            result.error = Error{
                QStringLiteral(
                    "the tree PostgreSQL's parser makes of it is nested more than 1,024 levels "
                    "deep, and the program reads at most 1,024 (a chain of about 500 "
                    "operators, such as a + b + c ..., nests so deep, though the server itself "
                    "reads it): group a long chain in parentheses, as (a + b) + (c + d)"),
                0, true};
        for (const QJsonValue statement : tree.object().value(QStringLiteral("stmts")).toArray())
            result.statements.append(statement.toObject().value(QStringLiteral("stmt")));
    }
    pg_query_free_parse_result(parsed);
    if (result.error)
        return result;
    PgQueryScanResult scanned = pg_query_scan(utf8.constData());
    result.comment = !scanned.error && holdsComment(scanned.pbuf);
    pg_query_free_scan_result(scanned);
    return result;
}

namespace postgres {

Node nodeOf(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    if (object.size() != 1)
        return {};
    const auto only = object.begin();
    return {only.key(), only.value().toObject()};
}

QStringList namesOf(const QJsonValue& list)
{
    QStringList names;
    for (const QJsonValue item : list.toArray()) {
        const Node node = nodeOf(item);
        names.append(node.type == u"A_Star" ? QStringLiteral("*")
                                            : node.fields.value(u"sval").toString());
    }
    return names;
}

} // namespace postgres

} // namespace wexo::tmpl
