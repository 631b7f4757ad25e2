/*
 * Finds which "?" markers of a statement sit where a typed neighbour gives them a type. of()
 * renumbers the markers as $1, $2 ... and parses the text with PostgresParse. Marks then walks the
 * whole JSON tree. Handlers for operators, sublinks, CASE, COALESCE/GREATEST/LEAST and function
 * calls set a marker's flag through mark(). The flag list, one entry per marker, is the only state
 * the walk shares.
 */
#include "PostgresQuotedMarkers.h"

#include "PostgresParse.h"
#include "platform/db/SqlScanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace wexo::tmpl {

namespace {

using postgres::namesOf;
using postgres::Node;
using postgres::nodeOf;

QString operatorOf(const QJsonObject& fields)
{
    // A qualified name such as OPERATOR(pg_catalog.=) gives two names and so an empty operator,
    // which matches neither list in operation().
    const QStringList name = namesOf(fields.value(u"name"));
    return name.size() == 1 ? name.first() : QString();
}

// The items of a list (IN, BETWEEN), or the value alone.
QJsonArray itemsOf(const QJsonValue& value)
{
    const Node node = nodeOf(value);
    // x IN (?, ?) and the two bounds of BETWEEN arrive as a List node; any other right side counts
    // as a single item.
    return node.type == u"List" ? node.fields.value(u"items").toArray() : QJsonArray{value};
}

// Flags only ever go from false to true, so a marker reached by two handlers, or visited twice,
// stays marked.
class Marks
{
public:
    explicit Marks(qsizetype markers) : m_quoted(markers, false) {}

    QList<bool> quoted() const { return m_quoted; }

    // Each handler looks only at the node's immediate operands; the descent below still reaches
    // markers nested deeper, e.g. inside a subquery of a CASE result.
    void visit(const QJsonValue& value)
    {
        if (value.isArray()) {
            for (const QJsonValue item : value.toArray())
                visit(item);
            return;
        }
        if (!value.isObject())
            return;
        const Node node = nodeOf(value);
        if (node.type == u"A_Expr")
            operation(node.fields);
        else if (node.type == u"SubLink")
            subLink(node.fields);
        else if (node.type == u"CaseExpr")
            caseWhen(node.fields);
        else if (node.type == u"CoalesceExpr" || node.type == u"MinMaxExpr")
            markAmong(node.fields.value(u"args").toArray());
        else if (node.type == u"FuncCall")
            call(node.fields);
        // value is the {"Type": fields} wrapper, so this visits the fields object, which the next
        // call walks key by key.
        for (const QJsonValue field : value.toObject())
            visit(field);
    }

private:
    // A value that has a type of its own beside a marker: a column, a cast
    // (a collation of one), a query's value.
    static bool typed(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        // CCode COLLATE "C" counts as typed because the collation is unwrapped down to the column.
        if (node.type == u"CollateClause")
            return typed(node.fields.value(u"arg"));
        return node.type == u"ColumnRef" || node.type == u"TypeCast" ||
               (node.type == u"SubLink" &&
                node.fields.value(u"subLinkType").toString() == u"EXPR_SUBLINK");
    }

    // A value whose type PostgreSQL gives a quoted one beside it: a typed
    // one, or a text constant.
    static bool givesType(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        // Only a text constant qualifies: A_Const holding sval. A numeric constant such as 12
        // gives no type here.
        return typed(value) || (node.type == u"A_Const" && node.fields.contains(u"sval"));
    }

    // Marks the value when it is a marker.
    void mark(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        if (node.type != u"ParamRef")
            return;
        const qsizetype number = node.fields.value(u"number").toInteger();
        // $n is 1-based; a number outside the marker count is ignored rather than indexing past
        // the list.
        if (number >= 1 && number <= m_quoted.size())
            m_quoted[number - 1] = true;
    }

    // A pattern: the marker itself, or the first argument of the call the
    // grammar makes of an escape (LIKE ? ESCAPE '!') or of SIMILAR TO.
    void markPattern(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        const QStringList names = namesOf(node.fields.value(u"funcname"));
        const QString name = names.isEmpty() ? QString() : names.last();
        const QJsonArray args = node.fields.value(u"args").toArray();
        // LIKE ? ESCAPE '!' parses as like_escape($1, '!'), so the marker is its first argument;
        // any other value is tried as a marker itself.
        if (node.type == u"FuncCall" && (name == u"like_escape" || name == u"similar_to_escape") &&
            !args.isEmpty())
            mark(args.first());
        else
            mark(value);
    }

    void operation(const QJsonObject& f)
    {
        static const QStringList comparisons{
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        static const QStringList patterns{QStringLiteral("~~"),  QStringLiteral("~~*"),
                                          QStringLiteral("!~~"), QStringLiteral("!~~*"),
                                          QStringLiteral("~"),   QStringLiteral("~*"),
                                          QStringLiteral("!~"),  QStringLiteral("!~*")};
        const QString kind = f.value(u"kind").toString();
        const QJsonValue left = f.value(u"lexpr");
        const QJsonValue right = f.value(u"rexpr");
        const QString op = operatorOf(f);
        if (kind == u"AEXPR_LIKE" || kind == u"AEXPR_ILIKE" || kind == u"AEXPR_SIMILAR" ||
            (kind == u"AEXPR_OP" && patterns.contains(op))) {
            // A pattern operator marks both sides whatever they are: the text side and the
            // pattern.
            mark(left);
            markPattern(right);
        } else if ((kind == u"AEXPR_OP" && comparisons.contains(op)) || kind == u"AEXPR_NULLIF" ||
                   kind == u"AEXPR_DISTINCT" || kind == u"AEXPR_NOT_DISTINCT") {
            // For CCode = ?, the left side is a ColumnRef, so $1 on the right is marked. For ? = ?
            // neither side is typed and nothing is marked.
            if (typed(right))
                mark(left);
            if (typed(left))
                mark(right);
        } else if (kind == u"AEXPR_IN" || kind.startsWith(u"AEXPR_BETWEEN") ||
                   kind.startsWith(u"AEXPR_NOT_BETWEEN")) {
            // For ? BETWEEN a AND b, the bounds a and b are columns, so the tested marker is
            // marked. For CCode IN (?, ?), every item is marked.
            const QJsonArray items = itemsOf(right);
            if (typed(left)) {
                for (const QJsonValue item : items)
                    mark(item);
            }
            if (std::any_of(items.begin(), items.end(),
                            [](const QJsonValue& v) { return typed(v); }))
                mark(left);
        }
    }

    void subLink(const QJsonObject& f)
    {
        const QString kind = f.value(u"subLinkType").toString();
        // The tested value of x IN (SELECT ...), ANY or ALL is marked whatever the subquery
        // returns.
        if (kind == u"ANY_SUBLINK" || kind == u"ALL_SUBLINK")
            mark(f.value(u"testexpr"));
    }

    void caseWhen(const QJsonObject& f)
    {
        // In CASE x WHEN ?, the WHEN values are compared with x, so they are marked only when x is
        // typed; the results are handled together below.
        const bool typedArg = typed(f.value(u"arg"));
        QJsonArray results;
        for (const QJsonValue when : f.value(u"args").toArray()) {
            const QJsonObject fields = nodeOf(when).fields;
            if (typedArg)
                mark(fields.value(u"expr"));
            results.append(fields.value(u"result"));
        }
        // The ELSE value joins the results only when written.
        if (f.contains(u"defresult"))
            results.append(f.value(u"defresult"));
        markAmong(results);
    }

    // Values that take one type: the markers among them when another gives
    // it.
    void markAmong(const QJsonArray& values)
    {
        if (!std::any_of(values.begin(), values.end(),
                         [](const QJsonValue& v) { return givesType(v); }))
            return;
        for (const QJsonValue value : values)
            mark(value);
    }

    // The text arguments of the text functions on the template's list: every
    // argument, or the first (the text of substr and repeat, the field of
    // date_trunc and date_part), or the second (to_char's format).
    void call(const QJsonObject& f)
    {
        static const QStringList allTexts{
            QStringLiteral("ascii"),   QStringLiteral("btrim"),     QStringLiteral("char_length"),
            QStringLiteral("length"),  QStringLiteral("like"),      QStringLiteral("lower"),
            QStringLiteral("ltrim"),   QStringLiteral("position"),  QStringLiteral("quote_literal"),
            QStringLiteral("replace"), QStringLiteral("rtrim"),     QStringLiteral("strpos"),
            QStringLiteral("to_date"), QStringLiteral("to_number"), QStringLiteral("upper")};
        static const QStringList firstText{QStringLiteral("date_part"),
                                           QStringLiteral("date_trunc"), QStringLiteral("repeat"),
                                           QStringLiteral("substr"), QStringLiteral("substring")};
        const QStringList names = namesOf(f.value(u"funcname"));
        const QString name = names.isEmpty() ? QString() : names.last();
        const QJsonArray args = f.value(u"args").toArray();
        for (qsizetype i = 0; i < args.size(); ++i) {
            // to_timestamp with two arguments takes a text and a format, so both are marked; with
            // one argument it takes a number and nothing is marked.
            if (allTexts.contains(name) || (i == 0 && firstText.contains(name)) ||
                (i == 1 && name == u"to_char") || (args.size() == 2 && name == u"to_timestamp"))
                mark(args[i]);
        }
    }

    QList<bool> m_quoted;
};

} // namespace

QList<bool> PostgresQuotedMarkers::of(const QString& sql)
{
    // Each marker a parameter the parser reads, numbered in order and set
    // apart by blanks.
    qsizetype markers = 0;
    const QString text =
        db::SqlScanner::replaceMarkers(sql, db::SqlScanner::Dialect::PostgreSQL, [&](qsizetype n) {
            // Each call overwrites markers, so after the scan it holds one past the last index the
            // callback saw.
            markers = n + 1;
            return QStringLiteral(" $%1 ").arg(n + 1);
        });
    Marks marks(markers);
    const PostgresParse::Result parsed = PostgresParse::parse(text);
    // On a parse error the walk is skipped and every flag stays false.
    if (!parsed.error)
        marks.visit(parsed.statements);
    return marks.quoted();
}

} // namespace wexo::tmpl
