#include "PostgresStatementCheck.h"

#include "PostgresParse.h"
#include "TemplateSql.h"
#include "db/DatabaseSchema.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/SqlScanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace wexo::tmpl {

namespace {

using Fields = QJsonObject;

QString english(double number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(number));
}

// A node of the tree as libpg_query writes it, {"Type": {fields}}: its type
// and fields; an empty type for anything else.
struct Node
{
    QString type;
    Fields fields;
};

Node nodeOf(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    if (object.size() != 1)
        return {};
    const auto only = object.begin();
    return {only.key(), only.value().toObject()};
}

// The texts of a list of String nodes; "*" for a star.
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

QString lowerAscii(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// What the count knows of a value: how many values of at most a cell's
// length it stands for where it is named, the characters of constants the
// plan writes for it, the characters it may hold, and whether the server
// folds it into a constant before the statement runs.
struct Value
{
    double units = 0;
    double plan = 0;
    double length = 0;
    bool constant = false;
    // A constant text, and what it holds, when the tree gives it.
    std::optional<QString> text;
};

// A relation a statement reads: its name (an alias, or the table's), and
// its columns with what each value holds.
struct Relation
{
    QString name;
    QStringList columns;
    QList<Value> values;
    // A relation of the owner's schema that is none of the program's
    // tables: the server refuses reading it (the roles of template
    // statements may read only the program's tables), so any name may be
    // its column.
    bool anyColumn = false;

    std::optional<Value> column(const QString& name) const
    {
        const qsizetype at = columns.indexOf(name);
        if (at >= 0)
            return values[at];
        if (anyColumn)
            return Value{1, 0, double(PostgresStatementCheck::TextLength), false, std::nullopt};
        return std::nullopt;
    }
};

// What a query sees: the relations of its FROM, its WITH queries, the names
// of its select list (ORDER BY and GROUP BY may name them), and the query
// around it.
struct Scope
{
    const Scope* outer = nullptr;
    QList<Relation> relations;
    QList<Relation> withQueries;
    QStringList outputs;
};

// Where a value stands, for what it may name there.
enum class Place { Value, SelectItem, Ordering };

// The functions of the list that may take long over two long texts, and
// those that give back a text of their arguments' (which the server may
// hold once more).
const QStringList& longCalls()
{
    static const QStringList names{QStringLiteral("strpos"),  QStringLiteral("position"),
                                   QStringLiteral("replace"), QStringLiteral("btrim"),
                                   QStringLiteral("ltrim"),   QStringLiteral("rtrim"),
                                   QStringLiteral("like")};
    return names;
}

const QStringList& textCalls()
{
    static const QStringList names{QStringLiteral("btrim"),         QStringLiteral("lag"),
                                   QStringLiteral("last_value"),    QStringLiteral("lead"),
                                   QStringLiteral("lower"),         QStringLiteral("ltrim"),
                                   QStringLiteral("max"),           QStringLiteral("min"),
                                   QStringLiteral("nth_value"),     QStringLiteral("first_value"),
                                   QStringLiteral("quote_literal"), QStringLiteral("replace"),
                                   QStringLiteral("rtrim"),         QStringLiteral("substr"),
                                   QStringLiteral("substring"),     QStringLiteral("to_char"),
                                   QStringLiteral("upper")};
    return names;
}

// The most characters to_char writes for its format: a pattern's text is
// at most this many characters per character of the pattern (the Julian
// day J ten, a Roman numeral RN fifteen for two, a localised name after TM
// thirty-two); text in double quotes and what no pattern reads is copied.
double formatLength(const QString& format)
{
    double length = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"') {
            const qsizetype close = format.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            length += double(end - i - 1);
            i = end;
        } else if (c == u'\\' && i + 1 < format.size()) {
            length += 1;
            ++i;
        } else if (format.mid(i, 2).compare(u"RN", Qt::CaseInsensitive) == 0) {
            length += 15;
            ++i;
        } else if (format.mid(i, 2).compare(u"TM", Qt::CaseInsensitive) == 0) {
            length += 32;
            ++i;
        } else if (c == u'J' || c == u'j') {
            length += 10;
        } else if (c.isLetter()) {
            length += 7;
        } else {
            length += 1;
        }
    }
    return length;
}

class Walker
{
public:
    Walker(const QString& sql, QString what, QString ownerSchema)
        : m_sql(sql), m_what(std::move(what)), m_owner(std::move(ownerSchema))
    {}

    void query(const Fields& select)
    {
        m_recursive = holdsRecursive(select);
        Scope outermost;
        Relation made = this->select(select, outermost);
        written(made, false);
        finish();
    }

    void write(const Node& statement, const QStringList& writable)
    {
        const Fields& s = statement.fields;
        m_recursive = holdsRecursive(s);
        if (s.contains(u"withClause"))
            refuse(QStringLiteral("may not begin with a WITH query: only its rows may change"));
        if (s.contains(u"returningList"))
            refuse(QStringLiteral("may not return rows (RETURNING)"));
        const Fields target = s.value(u"relation").toObject();
        const QString table = target.value(u"relname").toString();
        const QString schema = target.value(u"schemaname").toString();
        const bool writableTable =
            !target.contains(u"catalogname") && (schema.isEmpty() || schema == m_owner) &&
            std::any_of(writable.cbegin(), writable.cend(),
                        [&](const QString& name) { return lowerAscii(name) == table; });
        if (!writableTable)
            throw RuntimeError(TemplateSql::Refused,
                               QStringLiteral("A template statement may change only the rows of ") +
                                   writable.join(QStringLiteral(" and ")) + QStringLiteral(": ") +
                                   quoted(),
                               QStringLiteral("Template"));
        Scope scope;
        scope.relations.append(storedTable(target));
        if (statement.type == u"InsertStmt")
            insert(s, scope);
        else
            change(s, scope, statement.type == u"UpdateStmt" ? u"fromClause" : u"usingClause");
        finish();
    }

private:
    [[noreturn]] void refuse(const QString& fault) const
    {
        throw RuntimeError(TemplateSql::Refused,
                           m_what + u' ' + fault + QStringLiteral(": ") + quoted(),
                           QStringLiteral("Template"));
    }

    QString quoted() const
    {
        return m_sql.size() > 1000 ? m_sql.left(1000) + QStringLiteral("...") : m_sql;
    }

    static bool holdsRecursive(const QJsonValue& value)
    {
        if (value.isArray()) {
            const QJsonArray array = value.toArray();
            return std::any_of(array.begin(), array.end(),
                               [](const QJsonValue& item) { return holdsRecursive(item); });
        }
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == u"withClause" && it.value().toObject().value(u"recursive").toBool())
                return true;
            if (holdsRecursive(it.value()))
                return true;
        }
        return false;
    }

    // The statement's totals against their bounds.
    void finish() const
    {
        if (m_joins > PostgresStatementCheck::Joins)
            refuse(QStringLiteral("may join values (||, ARRAY[...]) at most %1 times, each of "
                                  "which may double a text")
                       .arg(PostgresStatementCheck::Joins));
        QString built = m_built;
        if (built.isEmpty() && m_lengthening > 0 && m_longCalls > 1)
            built = QStringLiteral("a replace that lengthens its text");
        if (m_longCalls > 0 && !built.isEmpty())
            refuse(QStringLiteral("may not use %1 in a statement that builds a value with %2: a "
                                  "short pattern over a long built text is a call that no "
                                  "timeout or Cancel stops")
                       .arg(m_longCall, built));
        const double weight = m_units * (1 + m_makers);
        if (weight > PostgresStatementCheck::Holding)
            refuse(QStringLiteral(
                       "may name at most %1 values through its queries within queries, each "
                       "counted once more for each join, cast, CASE or call that gives back a "
                       "text, and this one names %2: PostgreSQL writes a query within in place "
                       "of each name of its values and holds each text it makes on the way in "
                       "memory. Name the values of a query within fewer times, or nest fewer "
                       "queries")
                       .arg(english(PostgresStatementCheck::Holding),
                            weight > 1e15 ? QStringLiteral("more than %1").arg(english(1e15))
                                          : english(weight)));
        if (m_plan > PostgresStatementCheck::PlanCharacters)
            refuse(QStringLiteral(
                       "names constants of %1 characters in all, each counted where a name of a "
                       "query within copies it, and the plan check, which reads the statement's "
                       "plan before it runs, may read at most %2")
                       .arg(english(m_plan > 1e15 ? 1e15 : m_plan),
                            english(PostgresStatementCheck::PlanCharacters)));
    }

    // --- Statements -----------------------------------------------------

    Relation select(const Fields& s, Scope& scope)
    {
        if (s.contains(u"intoClause"))
            refuse(QStringLiteral("may not write its rows into a table (SELECT ... INTO)"));
        if (s.contains(u"lockingClause"))
            refuse(QStringLiteral("may not lock rows (FOR UPDATE, FOR SHARE)"));
        if (s.contains(u"withClause"))
            with(s.value(u"withClause").toObject(), scope);
        const QString op = s.value(u"op").toString();
        if (!op.isEmpty() && op != u"SETOP_NONE")
            return setOperation(s, scope);
        Relation result;
        if (s.contains(u"valuesLists"))
            result = values(s.value(u"valuesLists").toArray(), scope);
        for (const QJsonValue item : s.value(u"fromClause").toArray())
            from(item, scope);
        for (const QJsonValue item : s.value(u"targetList").toArray())
            selectItem(nodeOf(item).fields, scope, result);
        scope.outputs = result.columns;
        top(s.value(u"whereClause"), scope);
        top(s.value(u"havingClause"), scope);
        for (const char16_t* list : {u"groupClause", u"sortClause", u"distinctClause"}) {
            for (const QJsonValue item : s.value(list).toArray())
                top(item, scope, Place::Ordering);
        }
        for (const QJsonValue item : s.value(u"windowClause").toArray())
            window(nodeOf(item).fields, scope);
        top(s.value(u"limitCount"), scope);
        top(s.value(u"limitOffset"), scope);
        return result;
    }

    // UNION, INTERSECT or EXCEPT: the columns of its first query, each
    // holding what the widest of both may hold.
    Relation setOperation(const Fields& s, Scope& scope)
    {
        if (m_recursive && s.value(u"op").toString() == u"SETOP_UNION" && !s.value(u"all").toBool())
            refuse(QStringLiteral("may join the rows of a recursive query only with UNION ALL, "
                                  "which keeps no table of the rows it made in memory"));
        Scope left{&scope, {}, {}, {}};
        Scope right{&scope, {}, {}, {}};
        Relation result = select(s.value(u"larg").toObject(), left);
        Relation other = select(s.value(u"rarg").toObject(), right);
        written(result, true);
        written(other, true);
        for (qsizetype i = 0; i < result.values.size() && i < other.values.size(); ++i) {
            Value& v = result.values[i];
            const Value& w = other.values[i];
            v = {std::max(v.units, w.units), std::max(v.plan, w.plan), std::max(v.length, w.length),
                 false, std::nullopt};
        }
        scope.outputs = result.columns;
        for (const QJsonValue item : s.value(u"sortClause").toArray())
            top(item, scope, Place::Ordering);
        top(s.value(u"limitCount"), scope);
        top(s.value(u"limitOffset"), scope);
        return result;
    }

    Relation values(const QJsonArray& rows, Scope& scope)
    {
        Relation result;
        for (const QJsonValue row : rows) {
            const QJsonArray items = nodeOf(row).fields.value(u"items").toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                Value v = top(items[i], scope);
                v.plan = 0;
                if (i >= result.values.size()) {
                    result.columns.append(QStringLiteral("column%1").arg(i + 1));
                    result.values.append(v);
                } else {
                    Value& w = result.values[i];
                    w = {std::max(v.units, w.units), std::max(v.plan, w.plan),
                         std::max(v.length, w.length), false, std::nullopt};
                }
            }
        }
        return result;
    }

    void with(const Fields& clause, Scope& scope)
    {
        const bool recursive = clause.value(u"recursive").toBool();
        for (const QJsonValue item : clause.value(u"ctes").toArray()) {
            const Fields cte = nodeOf(item).fields;
            const QString name = cte.value(u"ctename").toString();
            if (cte.value(u"ctematerialized").toString() == u"CTEMaterializeNever")
                refuse(QStringLiteral("may not write the WITH query %1 NOT MATERIALIZED, which "
                                      "PostgreSQL then writes out in place of each name of it")
                           .arg(name));
            const Node query = nodeOf(cte.value(u"ctequery"));
            if (query.type != u"SelectStmt")
                refuse(QStringLiteral("may change no rows in its WITH query %1").arg(name));
            const QStringList columns = namesOf(cte.value(u"aliascolnames"));
            if (recursive) {
                // The query names itself: as it begins, each column a value.
                Relation self{name, columns.isEmpty() ? outputNames(query.fields) : columns, {}};
                for (qsizetype i = 0; i < self.columns.size(); ++i)
                    self.values.append(
                        {1, 0, double(PostgresStatementCheck::TextLength), false, std::nullopt});
                scope.withQueries.append(self);
            }
            Scope inner{&scope, {}, {}, {}};
            Relation made = select(query.fields, inner);
            written(made, true);
            made.name = name;
            rename(made, columns);
            if (recursive)
                scope.withQueries.removeLast();
            scope.withQueries.append(made);
        }
    }

    void insert(const Fields& s, Scope& scope)
    {
        if (s.contains(u"selectStmt")) {
            Scope inner{nullptr, {}, {}, {}};
            Relation made = select(nodeOf(s.value(u"selectStmt")).fields, inner);
            written(made, false);
        }
        if (!s.contains(u"onConflictClause"))
            return;
        const Fields conflict = s.value(u"onConflictClause").toObject();
        Relation excluded = scope.relations.first();
        excluded.name = QStringLiteral("excluded");
        scope.relations.append(excluded);
        const Fields infer = conflict.value(u"infer").toObject();
        for (const QJsonValue element : infer.value(u"indexElems").toArray())
            expression(nodeOf(element).fields.value(u"expr"), scope);
        top(infer.value(u"whereClause"), scope);
        for (const QJsonValue item : conflict.value(u"targetList").toArray())
            top(nodeOf(item).fields.value(u"val"), scope);
        top(conflict.value(u"whereClause"), scope);
    }

    // An UPDATE (its FROM) or a DELETE (its USING): the relations it reads
    // besides its table, the values it sets, its condition.
    void change(const Fields& s, Scope& scope, const char16_t* relations)
    {
        for (const QJsonValue item : s.value(relations).toArray())
            from(item, scope);
        for (const QJsonValue item : s.value(u"targetList").toArray())
            top(nodeOf(item).fields.value(u"val"), scope);
        top(s.value(u"whereClause"), scope);
    }

    // --- Relations ------------------------------------------------------

    static void rename(Relation& relation, const QStringList& columns)
    {
        for (qsizetype i = 0; i < columns.size() && i < relation.columns.size(); ++i)
            relation.columns[i] = columns[i];
    }

    static void alias(Relation& relation, const QJsonValue& alias)
    {
        const Fields fields = alias.toObject();
        if (fields.contains(u"aliasname"))
            relation.name = fields.value(u"aliasname").toString();
        rename(relation, namesOf(fields.value(u"colnames")));
    }

    const Relation* withQuery(const Scope& scope, const QString& name) const
    {
        for (const Scope* s = &scope; s; s = s->outer) {
            for (qsizetype i = s->withQueries.size() - 1; i >= 0; --i) {
                if (s->withQueries[i].name == name)
                    return &s->withQueries[i];
            }
        }
        return nullptr;
    }

    // A table of the program, in the owner's schema or named bare; its
    // columns as the schema describes them, each a value of up to a cell.
    Relation storedTable(const Fields& range) const
    {
        const QString name = range.value(u"relname").toString();
        const QString schema = range.value(u"schemaname").toString();
        const QString written =
            range.contains(u"catalogname")
                ? range.value(u"catalogname").toString() + u'.' + schema + u'.' + name
            : schema.isEmpty() ? name
                               : schema + u'.' + name;
        const schema::TableDefinition* table = nullptr;
        for (const schema::TableDefinition& t : schema::DatabaseSchema::tables()) {
            if (lowerAscii(t.name) == name)
                table = &t;
        }
        const bool owners = !m_owner.isEmpty() && schema == m_owner;
        if (!table && owners && !range.contains(u"catalogname")) {
            Relation unknown{name, {}, {}, true};
            alias(unknown, range.value(u"alias"));
            return unknown;
        }
        if (!table || range.contains(u"catalogname") || (!schema.isEmpty() && schema != m_owner))
            refuse(QStringLiteral("may read only the program's tables, its own WITH queries and "
                                  "queries within, not %1")
                       .arg(written));
        Relation relation{name, {}, {}};
        for (const schema::ColumnDefinition& column : table->columnsFor(true)) {
            relation.columns.append(lowerAscii(column.name));
            relation.values.append(
                {1, 0, double(PostgresStatementCheck::TextLength), false, std::nullopt});
        }
        alias(relation, range.value(u"alias"));
        return relation;
    }

    void from(const QJsonValue& item, Scope& scope)
    {
        const Node node = nodeOf(item);
        const Fields& f = node.fields;
        if (node.type == u"RangeVar") {
            const Relation* query = f.contains(u"schemaname")
                                        ? nullptr
                                        : withQuery(scope, f.value(u"relname").toString());
            if (!query) {
                scope.relations.append(storedTable(f));
                return;
            }
            Relation relation = *query;
            alias(relation, f.value(u"alias"));
            scope.relations.append(relation);
        } else if (node.type == u"RangeSubselect") {
            // A query within sees the queries around it, and with LATERAL
            // the relations before it too.
            Scope around{scope.outer, {}, scope.withQueries, {}};
            const bool lateral = f.value(u"lateral").toBool();
            Scope inner{lateral ? &scope : &around, {}, {}, {}};
            const Fields subquery = nodeOf(f.value(u"subquery")).fields;
            Relation relation = select(subquery, inner);
            if (!isSimple(subquery))
                written(relation, true);
            relation.name.clear();
            alias(relation, f.value(u"alias"));
            scope.relations.append(relation);
        } else if (node.type == u"RangeFunction") {
            rangeFunction(f, scope);
        } else if (node.type == u"JoinExpr") {
            from(f.value(u"larg"), scope);
            from(f.value(u"rarg"), scope);
            top(f.value(u"quals"), scope);
            if (f.contains(u"alias")) {
                Relation joined;
                for (const Relation& r : std::as_const(scope.relations)) {
                    joined.columns += r.columns;
                    joined.values += r.values;
                }
                alias(joined, f.value(u"alias"));
                scope.relations.append(joined);
            }
        } else {
            refuse(QStringLiteral("may read only tables, WITH queries, queries within and "
                                  "calls of listed functions, not %1")
                       .arg(node.type));
        }
    }

    // A call in FROM: one column of the call's value, named after the alias
    // (or the function).
    void rangeFunction(const Fields& f, Scope& scope)
    {
        if (f.contains(u"coldeflist"))
            refuse(QStringLiteral("may not define the columns of a function's rows"));
        Relation relation;
        for (const QJsonValue item : f.value(u"functions").toArray()) {
            const QJsonArray parts = nodeOf(item).fields.value(u"items").toArray();
            const Node call = nodeOf(parts.first());
            if (call.type != u"FuncCall")
                refuse(QStringLiteral("may read in FROM only calls of listed functions"));
            relation.name = namesOf(call.fields.value(u"funcname")).last();
            relation.columns.append(relation.name);
            Value v = top(parts.first(), scope);
            v.plan = 0;
            relation.values.append(v);
        }
        if (f.value(u"ordinality").toBool()) {
            relation.columns.append(QStringLiteral("ordinality"));
            relation.values.append(Value{});
        }
        const Fields aliasFields = f.value(u"alias").toObject();
        if (aliasFields.contains(u"aliasname") && relation.columns.size() == 1 &&
            !aliasFields.contains(u"colnames"))
            relation.columns[0] = aliasFields.value(u"aliasname").toString();
        alias(relation, aliasFields);
        scope.relations.append(relation);
    }

    // --- Select lists ---------------------------------------------------

    // The name PostgreSQL gives a select item written without AS.
    static QString itemName(const QJsonValue& value)
    {
        const Node node = nodeOf(value);
        if (node.type == u"ColumnRef")
            return namesOf(node.fields.value(u"fields")).last();
        if (node.type == u"FuncCall")
            return namesOf(node.fields.value(u"funcname")).last();
        if (node.type == u"TypeCast") {
            const QString inner = itemName(node.fields.value(u"arg"));
            return inner.isEmpty()
                       ? namesOf(node.fields.value(u"typeName").toObject().value(u"names")).last()
                       : inner;
        }
        if (node.type == u"A_Indirection") {
            const QStringList names = namesOf(node.fields.value(u"indirection"));
            return names.isEmpty() ? QString() : names.last();
        }
        if (node.type == u"CaseExpr")
            return QStringLiteral("case");
        if (node.type == u"CoalesceExpr")
            return QStringLiteral("coalesce");
        if (node.type == u"A_ArrayExpr")
            return QStringLiteral("array");
        return {};
    }

    static QStringList outputNames(const Fields& select)
    {
        const QString op = select.value(u"op").toString();
        if (!op.isEmpty() && op != u"SETOP_NONE")
            return outputNames(select.value(u"larg").toObject());
        QStringList names;
        for (const QJsonValue item : select.value(u"targetList").toArray()) {
            const Fields target = nodeOf(item).fields;
            names.append(target.contains(u"name") ? target.value(u"name").toString()
                                                  : itemName(target.value(u"val")));
        }
        return names;
    }

    void selectItem(const Fields& target, Scope& scope, Relation& result)
    {
        const QJsonValue value = target.value(u"val");
        const Node node = nodeOf(value);
        const QStringList fields =
            node.type == u"ColumnRef" ? namesOf(node.fields.value(u"fields")) : QStringList();
        if (!fields.isEmpty() && fields.last() == u"*") {
            // A star spreads the columns of its relations.
            for (const Scope* s = &scope; s; s = s->outer) {
                for (const Relation& relation : s->relations) {
                    if (fields.size() > 1 && relation.name != fields[fields.size() - 2])
                        continue;
                    for (qsizetype i = 0; i < relation.columns.size(); ++i) {
                        result.columns.append(relation.columns[i]);
                        result.values.append(named(relation.values[i]));
                    }
                }
                if (fields.size() == 1 || !result.columns.isEmpty())
                    break;
            }
            return;
        }
        result.columns.append(target.contains(u"name") ? target.value(u"name").toString()
                                                       : itemName(value));
        result.values.append(expression(value, scope));
    }

    void window(const Fields& w, const Scope& scope)
    {
        for (const char16_t* list : {u"partitionClause", u"orderClause"}) {
            for (const QJsonValue item : w.value(list).toArray())
                top(item, scope, Place::Ordering);
        }
        top(w.value(u"startOffset"), scope);
        top(w.value(u"endOffset"), scope);
    }

    // --- Values -------------------------------------------------------

    // A value named where it stands: counted into the statement's totals.
    Value named(const Value& v)
    {
        m_units += std::max(1.0, v.units);
        return v;
    }

    Value columnRef(const Fields& f, const Scope& scope, Place place)
    {
        const QStringList fields = namesOf(f.value(u"fields"));
        if (fields.last() == u"*")
            refuse(QStringLiteral("may name %1 only as an item of a select list, where it stands "
                                  "for the row's columns, not as a whole row")
                       .arg(fields.join(u'.')));
        const QString column = fields.last();
        if (fields.size() == 1) {
            if (place == Place::Ordering && scope.outputs.contains(column))
                return {};
            for (const Scope* s = &scope; s; s = s->outer) {
                for (const Relation& relation : s->relations) {
                    if (const auto value = relation.column(column))
                        return named(*value);
                }
            }
            for (const Scope* s = &scope; s; s = s->outer) {
                for (const Relation& relation : s->relations) {
                    if (relation.name == column)
                        refuse(QStringLiteral("may not name the whole row of %1 as a value: name "
                                              "its columns (%1.column)")
                                   .arg(column));
                }
            }
            return named({1, 0, double(PostgresStatementCheck::TextLength), false, std::nullopt});
        }
        const QString owner = fields[fields.size() - 2];
        for (const Scope* s = &scope; s; s = s->outer) {
            for (const Relation& relation : s->relations) {
                if (relation.name != owner)
                    continue;
                const auto value = relation.column(column);
                if (!value)
                    refuse(QStringLiteral("names %1.%2, where %2 is no column of %1: PostgreSQL "
                                          "reads it as the call %2(%1) on the whole row of %1")
                               .arg(owner, column));
                return named(*value);
            }
        }
        return named({1, 0, double(PostgresStatementCheck::TextLength), false, std::nullopt});
    }

    Value constant(const Fields& f)
    {
        Value v;
        v.constant = true;
        if (f.contains(u"sval")) {
            const QString text = f.value(u"sval").toObject().value(u"sval").toString();
            v.text = text;
            v.length = double(text.size());
            v.units = 1;
        } else if (f.contains(u"fval")) {
            v.length = double(f.value(u"fval").toObject().value(u"fval").toString().size());
        } else if (f.contains(u"bsval")) {
            v.length = double(f.value(u"bsval").toObject().value(u"bsval").toString().size());
        } else if (f.contains(u"ival")) {
            v.length = double(
                QString::number(f.value(u"ival").toObject().value(u"ival").toInteger()).size());
        } else if (f.value(u"isnull").toBool()) {
            v.text = QString();
        }
        if (v.length > TemplateSql::ValueLength)
            refuse(QStringLiteral("writes a constant of %1 characters, and a value a template "
                                  "sends may hold at most %2, as a cell does")
                       .arg(english(v.length), english(TemplateSql::ValueLength)));
        v.plan = v.length;
        m_units += v.units;
        return v;
    }

    // Whether a pattern, needle or set of characters is a constant text of
    // at most PatternLength bytes: bare or cast, or an escape given to it.
    bool isShortConstant(const QJsonValue& value) const
    {
        const Node node = nodeOf(value);
        if (node.type == u"TypeCast")
            return isShortConstant(node.fields.value(u"arg"));
        if (node.type == u"FuncCall") {
            const QString name = namesOf(node.fields.value(u"funcname")).last();
            const QJsonArray args = node.fields.value(u"args").toArray();
            return (name == u"like_escape" || name == u"similar_to_escape") && !args.isEmpty() &&
                   std::all_of(args.begin(), args.end(),
                               [this](const QJsonValue& a) { return isShortConstant(a); });
        }
        if (node.type != u"A_Const")
            return false;
        const QString text = node.fields.value(u"sval").toObject().value(u"sval").toString();
        return text.toUtf8().size() <= PostgresStatementCheck::PatternLength;
    }

    void noteLongCall(const QString& what)
    {
        ++m_longCalls;
        if (m_longCall.isEmpty())
            m_longCall = what;
    }

    void noteBuilt(const QString& what)
    {
        if (m_built.isEmpty())
            m_built = what;
    }

    static bool isPatternOperator(const QString& op) { return op.contains(u'~'); }

    Value operation(const Fields& f, const Scope& scope)
    {
        const QString kind = f.value(u"kind").toString();
        const QStringList name = namesOf(f.value(u"name"));
        if (name.size() > 1)
            refuse(QStringLiteral("may write an operator only as itself, not in OPERATOR(...)"));
        const QString op = name.value(0);
        const bool pattern =
            kind == u"AEXPR_LIKE" || kind == u"AEXPR_ILIKE" || kind == u"AEXPR_SIMILAR" ||
            ((kind == u"AEXPR_OP" || kind == u"AEXPR_OP_ANY" || kind == u"AEXPR_OP_ALL") &&
             isPatternOperator(op));
        const bool named = kind == u"AEXPR_OP" || kind == u"AEXPR_OP_ANY" ||
                           kind == u"AEXPR_OP_ALL" || kind == u"AEXPR_DISTINCT" ||
                           kind == u"AEXPR_NOT_DISTINCT" || kind == u"AEXPR_NULLIF" ||
                           kind == u"AEXPR_IN";
        if (named && !pattern && !PostgresStatementCheck::operators().contains(op))
            refuse(QStringLiteral("may use only the operators on its list, not %1").arg(op));
        const QString shown = kind == u"AEXPR_LIKE"      ? QStringLiteral("LIKE")
                              : kind == u"AEXPR_ILIKE"   ? QStringLiteral("ILIKE")
                              : kind == u"AEXPR_SIMILAR" ? QStringLiteral("SIMILAR TO")
                                                         : op;
        if (pattern) {
            if (!isShortConstant(f.value(u"rexpr")))
                refuse(QStringLiteral("may take as the pattern of %1 only a constant text of at "
                                      "most %2 bytes")
                           .arg(shown)
                           .arg(PostgresStatementCheck::PatternLength));
            noteLongCall(shown);
        }
        if (op == u"||" && kind == u"AEXPR_OP") {
            if (m_recursive)
                refuse(QStringLiteral("may not join texts with || in a recursive query, where "
                                      "each row may double the text of the one before"));
            ++m_joins;
            ++m_makers;
            noteBuilt(op);
        }
        if (kind == u"AEXPR_NULLIF")
            ++m_makers;
        const Value left = expression(f.value(u"lexpr"), scope);
        const Value right = expression(f.value(u"rexpr"), scope);
        Value v;
        v.units = left.units + right.units;
        v.constant = left.constant && right.constant;
        if (op == u"||")
            v.length = left.length + right.length;
        else if (op == u"^")
            v.length = 147455; // the most digits of a numeric
        else
            v.length = std::max(left.length, right.length);
        // Only a text a cell may hold is kept, for what reads it whole (a
        // pattern, a format).
        if (v.constant && op == u"||" && left.text && right.text &&
            v.length <= PostgresStatementCheck::TextLength)
            v.text = *left.text + *right.text;
        return folded(v, left.plan + right.plan);
    }

    // A value the server folds into a constant is written in the plan as
    // that constant; any other as what it is made of.
    static Value folded(Value v, double parts)
    {
        v.plan = v.constant ? v.length : parts;
        return v;
    }

    // A value that the plan writes where it stands (a condition, a sort
    // key, a limit): its constants are counted.
    Value top(const QJsonValue& value, const Scope& scope, Place place = Place::Value)
    {
        const Value v = expression(value, scope, place);
        m_plan += v.plan;
        return v;
    }

    // Whether the server writes a query within in place of each name of its
    // values (it pulls up one that neither groups, aggregates, orders a
    // window, limits, removes duplicates nor joins queries): its select list
    // is then written where it is named, no other query's is.
    static bool isSimple(const Fields& s)
    {
        static const QStringList aggregates{QStringLiteral("avg"), QStringLiteral("count"),
                                            QStringLiteral("max"), QStringLiteral("min"),
                                            QStringLiteral("sum")};
        for (const char16_t* key :
             {u"groupClause", u"havingClause", u"distinctClause", u"limitCount", u"limitOffset",
              u"valuesLists", u"windowClause", u"withClause", u"larg"}) {
            if (s.contains(key))
                return false;
        }
        const auto aggregating = [&](const auto& self, const QJsonValue& value) -> bool {
            if (value.isArray()) {
                const QJsonArray array = value.toArray();
                return std::any_of(array.begin(), array.end(),
                                   [&](const QJsonValue& v) { return self(self, v); });
            }
            if (!value.isObject())
                return false;
            const QJsonObject object = value.toObject();
            if (object.contains(u"SelectStmt"))
                return false;
            const Fields call = object.value(u"FuncCall").toObject();
            if (call.contains(u"over") || call.value(u"agg_star").toBool() ||
                (!call.isEmpty() && aggregates.contains(namesOf(call.value(u"funcname")).last())))
                return true;
            return std::any_of(object.begin(), object.end(),
                               [&](const QJsonValue& v) { return self(self, v); });
        };
        return !aggregating(aggregating, s.value(u"targetList"));
    }

    // The select list of a query as the plan writes it: where it stands,
    // for the statement's own and for a query within that the server keeps
    // apart (whose values are then named, not copied), or where it is named.
    void written(Relation& made, bool apart)
    {
        for (Value& v : made.values) {
            m_plan += v.plan;
            if (apart)
                v.plan = 0;
        }
    }

    void checkFunctionName(const QStringList& names) const
    {
        const QString name = names.last();
        if (names.size() > 2 || (names.size() == 2 && names.first() != u"pg_catalog"))
            refuse(QStringLiteral("may call a function of no schema but pg_catalog: %1").arg(name));
        if (!PostgresStatementCheck::functions().contains(name))
            refuse(QStringLiteral("may not call %1").arg(name));
    }

    QString argumentFault(const QString& what) const
    {
        return QStringLiteral("may take as %1 only a constant text of at most %2 bytes")
            .arg(what)
            .arg(PostgresStatementCheck::PatternLength);
    }

    // The arguments that make a call long are short constants; what a call
    // builds to a length the statement gives is at most a cell.
    void checkArguments(const QString& name, const QJsonArray& args,
                        const QList<Value>& values) const
    {
        const bool second = args.size() < 2 || isShortConstant(args[1]);
        if ((name == u"btrim" || name == u"ltrim" || name == u"rtrim") && !second)
            refuse(argumentFault(QStringLiteral("the characters %1 removes").arg(name)));
        if (name == u"strpos" && !second)
            refuse(argumentFault(QStringLiteral("the text strpos looks for")));
        if (name == u"position" && !second)
            refuse(argumentFault(QStringLiteral("the text position looks for")));
        if (name == u"like" && !second)
            refuse(argumentFault(QStringLiteral("the pattern of like")));
        if (name == u"replace" && (!second || (args.size() > 2 && !isShortConstant(args[2]))))
            refuse(argumentFault(QStringLiteral("the search text and the replacement of replace")));
        // substring(text FROM pattern) and substring(text SIMILAR pattern
        // ESCAPE character) read a pattern; their positions are numbers.
        const bool similar = args.size() == 3 && values[2].text;
        if (name == u"substring" && args.size() > 1 && (values[1].text || similar) &&
            !isShortConstant(args[1]))
            refuse(argumentFault(QStringLiteral("the pattern of substring")));
        if (name == u"repeat") {
            const Node count = nodeOf(args.size() == 2 ? args[1] : QJsonValue());
            const qint64 times = count.fields.value(u"ival").toObject().value(u"ival").toInteger();
            const bool constant = args.size() == 2 && values[0].text && count.type == u"A_Const" &&
                                  count.fields.contains(u"ival");
            if (!constant || times > PostgresStatementCheck::TextLength ||
                double(values[0].text->toUtf8().size()) * double(times) >
                    PostgresStatementCheck::TextLength)
                refuse(QStringLiteral("may repeat only a constant text a constant number of "
                                      "times, giving at most %1 bytes")
                           .arg(english(PostgresStatementCheck::TextLength)));
        }
    }

    Value call(const Fields& f, const Scope& scope)
    {
        const QStringList names = namesOf(f.value(u"funcname"));
        checkFunctionName(names);
        const QString name = names.last();
        const QJsonArray args = f.value(u"args").toArray();
        QList<Value> values;
        for (const QJsonValue arg : args)
            values.append(expression(arg, scope));
        for (const QJsonValue item : f.value(u"agg_order").toArray())
            expression(item, scope);
        expression(f.value(u"agg_filter"), scope);
        if (f.contains(u"over"))
            window(f.value(u"over").toObject(), scope);
        checkArguments(name, args, values);
        if (longCalls().contains(name))
            noteLongCall(name);
        if (textCalls().contains(name))
            ++m_makers;
        Value v;
        v.constant = !values.isEmpty() && std::all_of(values.cbegin(), values.cend(),
                                                      [](const Value& a) { return a.constant; });
        double parts = 0;
        for (const Value& a : std::as_const(values)) {
            v.units += a.units;
            v.length = std::max(v.length, a.length);
            parts += a.plan;
        }
        if (name == u"repeat") {
            const qint64 times =
                nodeOf(args[1]).fields.value(u"ival").toObject().value(u"ival").toInteger();
            v.text = values[0].text->repeated(qsizetype(std::max<qint64>(0, times)));
            v.length = double(v.text->size());
            v.units = 1;
        } else if (name == u"to_char") {
            toChar(values, v);
        } else if (name == u"quote_literal") {
            if (m_recursive)
                refuse(recursiveGrowth());
            noteBuilt(name);
            v.length = 2 * v.length + 3;
            v.units *= 2;
        } else if (name == u"replace" && args.size() == 3 &&
                   values[2].text.value_or(QString()).size() >
                       values[1].text.value_or(QString()).size()) {
            if (m_recursive)
                refuse(QStringLiteral("may not lengthen a text with replace in a recursive "
                                      "query, where each row may grow the text of the one "
                                      "before"));
            ++m_lengthening;
            v.units *= PostgresStatementCheck::PatternLength;
            v.length *= PostgresStatementCheck::PatternLength;
        }
        return folded(v, parts);
    }

    QString recursiveGrowth() const
    {
        return QStringLiteral("may not call quote_literal, or to_char with a format that is not "
                              "a constant, in a recursive query: their text may be longer than "
                              "what they are given, and each row may lengthen the text of the "
                              "one before");
    }

    // to_char(value, format): a text as long as its format makes it.
    void toChar(const QList<Value>& values, Value& v) const
    {
        if (values.size() != 2)
            return;
        const Value& format = values[1];
        if (!format.text && m_recursive)
            refuse(recursiveGrowth());
        v.length = format.text ? formatLength(*format.text) : 32 * format.length;
        v.units = std::max(1.0, std::ceil(v.length / PostgresStatementCheck::TextLength));
        if (v.length > TemplateSql::ValueLength)
            refuse(QStringLiteral("may not call to_char with a format that makes a text of up "
                                  "to %1 characters, and a value may hold at most %2, as a cell "
                                  "does")
                       .arg(english(v.length), english(TemplateSql::ValueLength)));
    }

    void checkType(const Fields& typeName) const
    {
        const QStringList names = namesOf(typeName.value(u"names"));
        const QString name = names.size() == 2 && names.first() == u"pg_catalog" ? names.last()
                             : names.size() == 1                                 ? names.first()
                                                                                 : QString();
        if (typeName.contains(u"arrayBounds") || typeName.value(u"setof").toBool())
            refuse(QStringLiteral("may cast to no array"));
        if (name.isEmpty() || typeName.contains(u"pct_type") ||
            !PostgresStatementCheck::types().contains(name))
            refuse(QStringLiteral("may cast only to the types on its list, not to %1")
                       .arg(names.join(u'.')));
        static const QStringList padded{QStringLiteral("bpchar"), QStringLiteral("char"),
                                        QStringLiteral("character"), QStringLiteral("bit")};
        const QJsonArray mods = typeName.value(u"typmods").toArray();
        if (padded.contains(name) && !mods.isEmpty() &&
            nodeOf(mods.first()).fields.value(u"ival").toObject().value(u"ival").toInteger() >
                PostgresStatementCheck::TextLength)
            refuse(QStringLiteral("may pad a text to at most %1 characters")
                       .arg(english(PostgresStatementCheck::TextLength)));
    }

    Value cast(const Fields& f, const Scope& scope)
    {
        const Fields typeName = f.value(u"typeName").toObject();
        checkType(typeName);
        const Value arg = expression(f.value(u"arg"), scope);
        ++m_makers;
        const QString name = namesOf(typeName.value(u"names")).last();
        const bool unbounded = !typeName.contains(u"typmods") &&
                               (name == u"text" || name == u"varchar" || name == u"bpchar");
        if (unbounded && !arg.constant)
            noteBuilt(QStringLiteral("a cast to %1").arg(name));
        Value v = arg;
        if (name == u"bpchar" || name == u"bit") {
            const QJsonArray mods = typeName.value(u"typmods").toArray();
            if (!mods.isEmpty())
                v.length = std::max(v.length, double(nodeOf(mods.first())
                                                         .fields.value(u"ival")
                                                         .toObject()
                                                         .value(u"ival")
                                                         .toInteger()));
        }
        return folded(v, arg.plan);
    }

    Value subLink(const Fields& f, const Scope& scope)
    {
        const QString kind = f.value(u"subLinkType").toString();
        if (kind == u"ARRAY_SUBLINK")
            refuse(QStringLiteral("may not gather a query's rows into an array (ARRAY(...))"));
        if (kind == u"MULTIEXPR_SUBLINK" || kind == u"ROWCOMPARE_SUBLINK")
            refuse(QStringLiteral("may not compare or set a row of values with a query"));
        if (f.contains(u"operName")) {
            const QStringList op = namesOf(f.value(u"operName"));
            if (op.size() > 1 || !PostgresStatementCheck::operators().contains(op.value(0)))
                refuse(QStringLiteral("may use only the operators on its list, not %1")
                           .arg(op.join(u'.')));
        }
        expression(f.value(u"testexpr"), scope);
        Scope inner{&scope, {}, {}, {}};
        Relation made = select(nodeOf(f.value(u"subselect")).fields, inner);
        written(made, true);
        if (kind == u"EXPR_SUBLINK" && !made.values.isEmpty())
            return made.values.first();
        return {};
    }

    Value indirection(const Fields& f, const Scope& scope)
    {
        const Value v = expression(f.value(u"arg"), scope);
        for (const QJsonValue item : f.value(u"indirection").toArray()) {
            const Node node = nodeOf(item);
            if (node.type != u"A_Indices")
                refuse(QStringLiteral("may not take a field of a row ((value).name): name the "
                                      "column of its relation"));
            expression(node.fields.value(u"lidx"), scope);
            expression(node.fields.value(u"uidx"), scope);
        }
        return v;
    }

    Value sum(const QJsonValue& list, const Scope& scope)
    {
        Value v;
        v.constant = true;
        double parts = 0;
        for (const QJsonValue item : list.toArray()) {
            const Value a = expression(item, scope);
            v.units += a.units;
            v.length = std::max(v.length, a.length);
            v.constant = v.constant && a.constant;
            parts += a.plan;
        }
        v.plan = parts;
        return v;
    }

    Value caseExpression(const Fields& f, const Scope& scope)
    {
        ++m_makers;
        Value v = expression(f.value(u"arg"), scope);
        for (const QJsonValue item : f.value(u"args").toArray()) {
            const Fields when = nodeOf(item).fields;
            expression(when.value(u"expr"), scope);
            const Value result = expression(when.value(u"result"), scope);
            v.units += result.units;
            v.length = std::max(v.length, result.length);
        }
        const Value otherwise = expression(f.value(u"defresult"), scope);
        v.units += otherwise.units;
        v.length = std::max(v.length, otherwise.length);
        v.constant = false;
        return v;
    }

    Value sqlValue(const Fields& f) const
    {
        static const QStringList times{
            QStringLiteral("SVFOP_CURRENT_DATE"),        QStringLiteral("SVFOP_CURRENT_TIME"),
            QStringLiteral("SVFOP_CURRENT_TIME_N"),      QStringLiteral("SVFOP_CURRENT_TIMESTAMP"),
            QStringLiteral("SVFOP_CURRENT_TIMESTAMP_N"), QStringLiteral("SVFOP_LOCALTIME"),
            QStringLiteral("SVFOP_LOCALTIME_N"),         QStringLiteral("SVFOP_LOCALTIMESTAMP"),
            QStringLiteral("SVFOP_LOCALTIMESTAMP_N")};
        const QString op = f.value(u"op").toString();
        if (!times.contains(op))
            refuse(QStringLiteral("may read no name of the session or the server (%1)")
                       .arg(op.mid(6)));
        return {0, 0, 40, false, std::nullopt};
    }

    Value expression(const QJsonValue& value, const Scope& scope, Place place = Place::Value)
    {
        if (value.isUndefined() || value.isNull())
            return {};
        const Node node = nodeOf(value);
        const Fields& f = node.fields;
        const QString& type = node.type;
        if (type.isEmpty())
            return {};
        if (type == u"ColumnRef")
            return columnRef(f, scope, place);
        if (type == u"A_Const")
            return constant(f);
        if (type == u"ParamRef") {
            m_units += 1;
            return {1, 0, double(TemplateSql::ValueLength), true, std::nullopt};
        }
        if (type == u"A_Expr")
            return operation(f, scope);
        if (type == u"FuncCall")
            return call(f, scope);
        if (type == u"TypeCast")
            return cast(f, scope);
        if (type == u"SubLink")
            return subLink(f, scope);
        if (type == u"A_Indirection")
            return indirection(f, scope);
        if (type == u"CaseExpr")
            return caseExpression(f, scope);
        if (type == u"SQLValueFunction")
            return sqlValue(f);
        if (type == u"RowExpr")
            refuse(QStringLiteral("may not build a row constructor (a row of values, as in (a, "
                                  "b) or ROW(a, b)): name its values one by one"));
        if (type == u"A_ArrayExpr") {
            if (m_recursive)
                refuse(QStringLiteral("may not build an array (ARRAY[...]) in a recursive query, "
                                      "where each row may double the array of the one before"));
            ++m_joins;
            ++m_makers;
            noteBuilt(QStringLiteral("ARRAY[...]"));
            Value v = sum(f.value(u"elements"), scope);
            v.constant = false;
            return v;
        }
        if (type == u"CoalesceExpr" || type == u"MinMaxExpr") {
            ++m_makers;
            return sum(f.value(u"args"), scope);
        }
        if (type == u"BoolExpr" || type == u"GroupingFunc")
            return sum(f.value(u"args"), scope);
        if (type == u"List")
            return sum(f.value(u"items"), scope);
        if (type == u"GroupingSet")
            return sum(f.value(u"content"), scope);
        if (type == u"NullTest" || type == u"BooleanTest" || type == u"CollateClause") {
            const Value v = expression(f.value(u"arg"), scope);
            return type == u"CollateClause" ? v : Value{};
        }
        if (type == u"SortBy")
            return expression(f.value(u"node"), scope, place);
        if (type == u"MultiAssignRef")
            return expression(f.value(u"source"), scope);
        if (type == u"SetToDefault")
            return {};
        refuse(QStringLiteral("may not use %1").arg(type));
    }

    const QString& m_sql;
    const QString m_what;
    const QString m_owner;
    bool m_recursive = false;
    int m_joins = 0;
    double m_makers = 0;
    double m_units = 0;
    double m_plan = 0;
    int m_longCalls = 0;
    int m_lengthening = 0;
    QString m_longCall;
    QString m_built;
};

// The text with each "?" marker (as the server's lexer reads the text) made
// a parameter the parser reads, and where each stood.
QString withParameters(const QString& sql, QList<qsizetype>& markers)
{
    QString text;
    qsizetype copied = 0;
    for (const db::SqlScanner::Token& token :
         db::SqlScanner::tokens(sql, db::SqlScanner::Dialect::PostgreSQL)) {
        if (!token.isSymbol(sql, u'?'))
            continue;
        text += QStringView(sql).mid(copied, token.start - copied);
        text += QStringLiteral("$1");
        markers.append(token.start);
        copied = token.start + 1;
    }
    return text + sql.mid(copied);
}

// The one statement of the text as the parser reads it; refused, with the
// parser's message and where it stopped in the text as written, when it
// reads none, more than one or a comment.
Node parsed(const QString& sql, const QString& what)
{
    const auto fail = [&](const QString& fault) {
        throw RuntimeError(TemplateSql::Refused,
                           what + u' ' + fault + QStringLiteral(": ") +
                               (sql.size() > 1000 ? sql.left(1000) + QStringLiteral("...") : sql),
                           QStringLiteral("Template"));
    };
    QList<qsizetype> markers;
    const PostgresParse::Result result = PostgresParse::parse(withParameters(sql, markers));
    if (result.error) {
        qsizetype position = result.error->position;
        for (const qsizetype marker : std::as_const(markers)) {
            if (position > marker + 1)
                --position;
        }
        const QString at =
            position > 0 ? QStringLiteral(" at character %1").arg(position) : QString();
        fail(QStringLiteral("cannot be read as PostgreSQL reads it: %1%2")
                 .arg(result.error->message, at));
    }
    if (result.statements.size() > 1)
        fail(QStringLiteral("must be one statement"));
    if (result.comment)
        fail(QStringLiteral("may hold no comment"));
    return nodeOf(result.statements.first());
}

QString ownerSchema(const QString& owner)
{
    return owner.isEmpty() ? QString() : lowerAscii(owner.chopped(1));
}

} // namespace

void PostgresStatementCheck::checkQuery(const QString& sql, const QString& owner)
{
    const QString what = QStringLiteral("A template query");
    const Node statement = parsed(sql, what);
    if (statement.type != u"SelectStmt")
        throw RuntimeError(TemplateSql::Refused,
                           QStringLiteral("Only a query may run from a template: ") +
                               sql.left(1000),
                           QStringLiteral("Template"));
    Walker(sql, what, ownerSchema(owner)).query(statement.fields);
}

void PostgresStatementCheck::checkStatement(const QString& sql, const QString& owner)
{
    const QString what = QStringLiteral("A template statement");
    const Node statement = parsed(sql, what);
    if (statement.type != u"InsertStmt" && statement.type != u"UpdateStmt" &&
        statement.type != u"DeleteStmt")
        throw RuntimeError(
            TemplateSql::Refused,
            QStringLiteral("A template statement may only insert, update or delete rows: ") +
                sql.left(1000),
            QStringLiteral("Template"));
    Walker(sql, what, ownerSchema(owner)).write(statement, TemplateSql::writableTables());
}

const QStringList& PostgresStatementCheck::functions()
{
    // Those the SQLite authorizer allows, under their PostgreSQL names
    // (repeat builds a text of a length as zeroblob does), what the sample
    // templates use, and what the grammar writes for LIKE ... ESCAPE,
    // SIMILAR TO and AT TIME ZONE. Each works on its arguments alone: none acts on the
    // session, other sessions, files, large objects or settings, or runs SQL
    // text of its own.
    static const QStringList names{
        QStringLiteral("abs"),          QStringLiteral("ascii"),
        QStringLiteral("avg"),          QStringLiteral("btrim"),
        QStringLiteral("ceil"),         QStringLiteral("ceiling"),
        QStringLiteral("char_length"),  QStringLiteral("chr"),
        QStringLiteral("coalesce"),     QStringLiteral("count"),
        QStringLiteral("cume_dist"),    QStringLiteral("date"),
        QStringLiteral("date_part"),    QStringLiteral("date_trunc"),
        QStringLiteral("degrees"),      QStringLiteral("dense_rank"),
        QStringLiteral("exp"),          QStringLiteral("extract"),
        QStringLiteral("first_value"),  QStringLiteral("floor"),
        QStringLiteral("greatest"),     QStringLiteral("lag"),
        QStringLiteral("last_value"),   QStringLiteral("lead"),
        QStringLiteral("least"),        QStringLiteral("length"),
        QStringLiteral("like"),         QStringLiteral("like_escape"),
        QStringLiteral("ln"),           QStringLiteral("log"),
        QStringLiteral("log10"),        QStringLiteral("lower"),
        QStringLiteral("ltrim"),        QStringLiteral("max"),
        QStringLiteral("min"),          QStringLiteral("mod"),
        QStringLiteral("now"),          QStringLiteral("nth_value"),
        QStringLiteral("ntile"),        QStringLiteral("nullif"),
        QStringLiteral("percent_rank"), QStringLiteral("pg_typeof"),
        QStringLiteral("pi"),           QStringLiteral("position"),
        QStringLiteral("power"),        QStringLiteral("quote_literal"),
        QStringLiteral("radians"),      QStringLiteral("random"),
        QStringLiteral("rank"),         QStringLiteral("repeat"),
        QStringLiteral("replace"),      QStringLiteral("round"),
        QStringLiteral("row_number"),   QStringLiteral("rtrim"),
        QStringLiteral("sign"),         QStringLiteral("similar_to_escape"),
        QStringLiteral("sqrt"),         QStringLiteral("strpos"),
        QStringLiteral("substr"),       QStringLiteral("substring"),
        QStringLiteral("sum"),          QStringLiteral("timezone"),
        QStringLiteral("to_char"),      QStringLiteral("to_date"),
        QStringLiteral("to_hex"),       QStringLiteral("to_number"),
        QStringLiteral("to_timestamp"), QStringLiteral("trim"),
        QStringLiteral("trunc"),        QStringLiteral("upper"),
    };
    return names;
}

const QStringList& PostgresStatementCheck::operators()
{
    static const QStringList list{QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),
                                  QStringLiteral("/"),  QStringLiteral("%"),  QStringLiteral("^"),
                                  QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                  QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                  QStringLiteral("!="), QStringLiteral("||")};
    return list;
}

const QStringList& PostgresStatementCheck::types()
{
    static const QStringList list{
        QStringLiteral("bigint"),    QStringLiteral("bit"),       QStringLiteral("bool"),
        QStringLiteral("boolean"),   QStringLiteral("bpchar"),    QStringLiteral("char"),
        QStringLiteral("character"), QStringLiteral("date"),      QStringLiteral("dec"),
        QStringLiteral("decimal"),   QStringLiteral("double"),    QStringLiteral("float"),
        QStringLiteral("float4"),    QStringLiteral("float8"),    QStringLiteral("int"),
        QStringLiteral("int2"),      QStringLiteral("int4"),      QStringLiteral("int8"),
        QStringLiteral("integer"),   QStringLiteral("interval"),  QStringLiteral("numeric"),
        QStringLiteral("real"),      QStringLiteral("smallint"),  QStringLiteral("text"),
        QStringLiteral("time"),      QStringLiteral("timestamp"), QStringLiteral("timestamptz"),
        QStringLiteral("timetz"),    QStringLiteral("varbit"),    QStringLiteral("varchar")};
    return list;
}

} // namespace wexo::tmpl
