/*
 * Finds which "?" markers sit where a comparison would give them the type of the other side. The
 * markers are renumbered $1, $2 and so on, the text is parsed into PostgreSQL's tree, and Marks
 * walks every node of it. Marks holds one flag per marker. visit hands each A_Expr, SubLink and
 * CaseExpr to its handler, and each handler sets a flag through mark only for a ParamRef whose
 * number is in range. A parse error leaves every flag false.
 */
#include "PostgresComparedMarkers.h"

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

// A name of more than one part, or of none, gives an empty text, which matches neither list in
// operation, so such an operator marks nothing.
QString operatorOf(const QJsonObject& fields)
{
    const QStringList name = namesOf(fields.value(u"name"));
    return name.size() == 1 ? name.first() : QString();
}

// The items of a list (IN, BETWEEN), or the value alone.
QJsonArray itemsOf(const QJsonValue& value)
{
    const Node node = nodeOf(value);
    // x IN (?, ?) gives a List of two items here, while a single value comes back as an array of
    // one, so callers loop the same way in both cases.
    return node.type == u"List" ? node.fields.value(u"items").toArray() : QJsonArray{value};
}

class Marks
{
public:
    explicit Marks(qsizetype markers) : m_compared(markers, false) {}

    QList<bool> compared() const { return m_compared; }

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
        // After its handler runs, the node's fields are still descended into, so comparisons
        // nested inside operands are reached too. Marking the same marker twice only sets a flag
        // that is already true.
        for (const QJsonValue field : value.toObject())
            visit(field);
    }

private:
    // A value that has a type of its own beside a marker: a column, a cast
    // (a collation of one), a query's value.
    static bool typed(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        if (node.type == u"CollateClause")
            return typed(node.fields.value(u"arg"));
        return node.type == u"ColumnRef" || node.type == u"TypeCast" ||
               (node.type == u"SubLink" &&
                node.fields.value(u"subLinkType").toString() == u"EXPR_SUBLINK");
    }

    // Marks the value when it is a marker.
    void mark(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        if (node.type != u"ParamRef")
            return;
        const qsizetype number = node.fields.value(u"number").toInteger();
        // A ParamRef numbered below 1 or past the count of markers sets no flag, which keeps the
        // index within m_compared.
        if (number >= 1 && number <= m_compared.size())
            m_compared[number - 1] = true;
    }

    // A pattern: the marker itself, or the first argument of the call the
    // grammar makes of an escape (LIKE ? ESCAPE '!') or of SIMILAR TO.
    void markPattern(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        const QStringList names = namesOf(node.fields.value(u"funcname"));
        const QString name = names.isEmpty() ? QString() : names.last();
        const QJsonArray args = node.fields.value(u"args").toArray();
        // With an escape, the grammar wraps the pattern in a call. Only its first argument, the
        // pattern, is marked; the escape text is not.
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
            mark(left);
            markPattern(right);
        } else if ((kind == u"AEXPR_OP" && comparisons.contains(op)) || kind == u"AEXPR_NULLIF" ||
                   kind == u"AEXPR_DISTINCT" || kind == u"AEXPR_NOT_DISTINCT") {
            // Each side is marked only when the other side is typed: CCode = ? marks the right
            // side, while ? = ? marks neither.
            if (typed(right))
                mark(left);
            if (typed(left))
                mark(right);
        } else if (kind == u"AEXPR_IN" || kind.startsWith(u"AEXPR_BETWEEN") ||
                   kind.startsWith(u"AEXPR_NOT_BETWEEN")) {
            const QJsonArray items = itemsOf(right);
            if (typed(left)) {
                for (const QJsonValue item : items)
                    mark(item);
            }
            // If any item of the list is typed, the left operand is marked as well; for example, ?
            // IN (CCode, 3) marks the left marker.
            if (std::any_of(items.begin(), items.end(),
                            [](const QJsonValue& v) { return typed(v); }))
                mark(left);
        }
    }

    void subLink(const QJsonObject& f)
    {
        const QString kind = f.value(u"subLinkType").toString();
        // Only ANY and ALL compare testexpr with the query's rows. A query used as a single value
        // is counted by typed instead, when it stands on the other side of a comparison.
        if (kind == u"ANY_SUBLINK" || kind == u"ALL_SUBLINK")
            mark(f.value(u"testexpr"));
    }

    void caseWhen(const QJsonObject& f)
    {
        // CASE x WHEN ? compares each WHEN value with x. When x is not typed, no WHEN value is
        // marked.
        if (!typed(f.value(u"arg")))
            return;
        for (const QJsonValue when : f.value(u"args").toArray())
            mark(nodeOf(when).fields.value(u"expr"));
    }

    QList<bool> m_compared;
};

} // namespace

QList<bool> PostgresComparedMarkers::of(const QString& sql)
{
    // Each marker a parameter the parser reads, numbered in order and set
    // apart by blanks.
    qsizetype markers = 0;
    // n counts from zero, so after the last marker, markers holds their number: "a=? AND b=?"
    // becomes "a= $1  AND b= $2 " with markers set to 2. The blanks keep each $n from joining the
    // text beside it.
    const QString text =
        db::SqlScanner::replaceMarkers(sql, db::SqlScanner::Dialect::PostgreSQL, [&](qsizetype n) {
            markers = n + 1;
            return QStringLiteral(" $%1 ").arg(n + 1);
        });
    Marks marks(markers);
    const PostgresParse::Result parsed = PostgresParse::parse(text);
    if (!parsed.error)
        marks.visit(parsed.statements);
    return marks.compared();
}

} // namespace wexo::tmpl
