#include "PostgresStatementCheck.h"

#include "PostgresNumbers.h"
#include "PostgresParse.h"
#include "TemplateSql.h"
#include "db/DatabaseSchema.h"
#include "platform/base/ElementNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/ElementNumberBound.h"
#include "platform/db/SqlScanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>

namespace wexo::tmpl {

namespace {

using Fields = QJsonObject;

QString english(double number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(number));
}

using postgres::namesOf;
using postgres::Node;
using postgres::nodeOf;

QString lowerAscii(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// What a value is as the server types it, as far as its arithmetic goes:
// a whole number (integer types, which fail rather than grow past their
// width), a double precision (the same), a numeric, something else (a
// truth value, a date), or not known (a text, a constant of no type yet),
// which numeric arithmetic reads as a numeric of the digits its text holds.
enum class Kind { Unknown, Integer, Float, Numeric, Other };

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
    Kind kind = Kind::Unknown;
    // The digits of a number, where they are known closer than its text's
    // length gives them.
    std::optional<NumericDigits> digits;
    // The digits of a text any part of which reads as a number of at most
    // them (a stored element value, which the database holds to them): a
    // call that gives a part of it keeps them.
    std::optional<NumericDigits> partDigits;
    // The number a constant stands for, when the tree gives it.
    std::optional<double> number;
    // The numeric work of computing it, each call and operator counted at
    // the largest operands it may take (PostgresNumbers), once more for each
    // place the server copies it to.
    double work = 0;
    // A value of a query within that the server computes apart: what a
    // condition naming it copies (its work and the characters of its
    // constants), where the server pushes the condition down into the
    // query and writes the value out in place of the name.
    struct Pushed
    {
        double work = 0;
        double plan = 0;
    } pushed;
};

// A value that stands for units values of a cell's length and holds at
// most length characters.
Value sized(double units, double length, bool constant = false)
{
    Value v;
    v.units = units;
    v.length = length;
    v.constant = constant;
    return v;
}

// A value of any type that no relation known describes: a text of a cell's
// length, or a numeric of the most digits the type holds.
Value anyValue()
{
    Value v = sized(1, double(PostgresStatementCheck::TextLength));
    v.digits = NumericDigits{PostgresNumbers::MaxWhole, PostgresNumbers::MaxScale,
                             PostgresNumbers::MaxWhole + PostgresNumbers::MaxScale};
    return v;
}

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
            return anyValue();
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

// The calls of the list that give a part of their text, its letters'
// case changed at most: every number in it is one in their text.
const QStringList& partCalls()
{
    static const QStringList names{QStringLiteral("btrim"),  QStringLiteral("ltrim"),
                                   QStringLiteral("rtrim"),  QStringLiteral("trim"),
                                   QStringLiteral("lower"),  QStringLiteral("upper"),
                                   QStringLiteral("substr"), QStringLiteral("substring")};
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
    Walker(const QString& sql, const QByteArray& text, QString what, QString ownerSchema)
        : m_sql(sql), m_text(text), m_what(std::move(what)), m_owner(std::move(ownerSchema))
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
    // Whether the names read while it lives may be copied (m_copying).
    class Copying
    {
    public:
        Copying(Walker& walker, bool copying)
            : m_walker(walker), m_was(std::exchange(walker.m_copying, copying))
        {}
        ~Copying() { m_walker.m_copying = m_was; }
        Copying(const Copying&) = delete;
        Copying& operator=(const Copying&) = delete;

    private:
        Walker& m_walker;
        const bool m_was;
    };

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
        if (m_work > PostgresNumbers::Work) {
            const QString costliest =
                m_costlyDigits <= 0 ? m_costly
                : m_costly == u"^"  ? QStringLiteral("^ or power, which may compute %1 digits")
                                         .arg(english(m_costlyDigits))
                                   : QStringLiteral("%1 of numbers of up to %2 digits")
                                         .arg(m_costly, english(m_costlyDigits));
            refuse(QStringLiteral(
                       "computes numbers that may grow past what the server works out within a "
                       "timeout (the costliest: %1): its numeric arithmetic may take %2 "
                       "products of digit groups, and a statement may take at most %3, about "
                       "half a second of the server's work, which neither the timeout nor Cancel "
                       "stops inside a row. Raise to a constant power, divide and take "
                       "remainders of numbers of their columns' size, and cast to numeric a "
                       "stored element value itself (trimmed, or through NULLIF or COALESCE, if "
                       "need be), whose numbers the database holds to %4 digits, rather than a "
                       "text the statement builds, which counts as the longest number its length "
                       "can write")
                       .arg(costliest, english(std::min(m_work, 1e15)),
                            english(PostgresNumbers::Work), english(double(ElementNumber::Run))));
        }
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

    // A query; copied when the server may write its select list out again
    // where its values are named (see copiedOut).
    Relation select(const Fields& s, Scope& scope, bool copied = false)
    {
        if (s.contains(u"intoClause"))
            refuse(QStringLiteral("may not write its rows into a table (SELECT ... INTO)"));
        if (s.contains(u"lockingClause"))
            refuse(QStringLiteral("may not lock rows (FOR UPDATE, FOR SHARE)"));
        if (s.contains(u"withClause"))
            with(s.value(u"withClause").toObject(), scope);
        const QString op = s.value(u"op").toString();
        if (!op.isEmpty() && op != u"SETOP_NONE")
            return setOperation(s, scope, copied);
        Relation result;
        if (s.contains(u"valuesLists"))
            result = values(s.value(u"valuesLists").toArray(), scope, copied);
        for (const QJsonValue item : s.value(u"fromClause").toArray())
            from(item, scope);
        {
            const Copying names(*this, copied);
            for (const QJsonValue item : s.value(u"targetList").toArray())
                selectItem(nodeOf(item).fields, scope, result);
        }
        scope.outputs = result.columns;
        {
            const Copying names(*this, true);
            top(s.value(u"whereClause"), scope);
            top(s.value(u"havingClause"), scope);
        }
        const Copying names(*this, false);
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
    // holding what the widest of both may hold. A condition the server
    // pushes down into it is written into both queries.
    Relation setOperation(const Fields& s, Scope& scope, bool copied)
    {
        if (m_recursive && s.value(u"op").toString() == u"SETOP_UNION" && !s.value(u"all").toBool())
            refuse(QStringLiteral("may join the rows of a recursive query only with UNION ALL, "
                                  "which keeps no table of the rows it made in memory"));
        Scope left{&scope, {}, {}, {}};
        Scope right{&scope, {}, {}, {}};
        const auto [queries, at] = std::exchange(m_self, {});
        Relation result = select(s.value(u"larg").toObject(), left, copied);
        if (queries) {
            QList<Value>& self = (*queries)[at].values;
            for (qsizetype i = 0; i < self.size() && i < result.values.size(); ++i) {
                const Kind kind = result.values[i].kind;
                if (kind == Kind::Integer || kind == Kind::Float) {
                    number(self[i], kind);
                } else if (kind == Kind::Other || kind == Kind::Unknown) {
                    // A text as long as a cell or the first query's, which
                    // the step may not lengthen.
                    self[i].kind = kind;
                    self[i].digits.reset();
                    self[i].length = std::max(self[i].length, longestText(result.values[i]));
                }
            }
        }
        // A recursive query's second query is its step, which the server
        // runs again on each row the step before made.
        const bool step = std::exchange(m_recursiveStep, m_recursiveStep || queries);
        Relation other = select(s.value(u"rarg").toObject(), right, copied);
        m_recursiveStep = step;
        if (queries)
            keptWidth((*queries)[at].values, other.values);
        QList<Value::Pushed> pushed;
        for (qsizetype i = 0; i < result.values.size() && i < other.values.size(); ++i) {
            const Value& v = result.values[i];
            const Value& w = other.values[i];
            pushed.append({v.work + v.pushed.work + w.work + w.pushed.work,
                           v.plan + v.pushed.plan + w.plan + w.pushed.plan});
        }
        written(result, true);
        written(other, true);
        for (qsizetype i = 0; i < pushed.size(); ++i) {
            Value& v = result.values[i];
            v = widest(v, other.values[i]);
            v.pushed = pushed[i];
        }
        scope.outputs = result.columns;
        for (const QJsonValue item : s.value(u"sortClause").toArray())
            top(item, scope, Place::Ordering);
        top(s.value(u"limitCount"), scope);
        top(s.value(u"limitOffset"), scope);
        return result;
    }

    // Each column of text the step of a recursive query gives holds at most
    // what the row before held: a text it makes longer (the text of a number
    // it computes from it, where || and the rest are refused) would grow at
    // each step.
    void keptWidth(const QList<Value>& self, const QList<Value>& step) const
    {
        for (qsizetype i = 0; i < self.size() && i < step.size(); ++i) {
            const bool text = self[i].kind == Kind::Unknown || self[i].kind == Kind::Other;
            if (text && longestText(step[i]) > longestText(self[i]))
                refuse(QStringLiteral("may not make a text longer in the step of a recursive "
                                      "query (the query after UNION ALL) than the row before "
                                      "held it (%1 characters, here up to %2), or each row may "
                                      "lengthen the text of the one before")
                           .arg(english(longestText(self[i])),
                                english(std::min(longestText(step[i]), 1e15))));
        }
    }

    // A VALUES list. The server writes a list of one row out in place of
    // each name of its values, as it does the select list of a query within
    // (isSimple); a list of several rows it computes once, where it stands.
    Relation values(const QJsonArray& rows, Scope& scope, bool copied)
    {
        Relation result;
        if (rows.size() == 1) {
            const Copying names(*this, copied);
            const QJsonArray items = nodeOf(rows.first()).fields.value(u"items").toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                result.columns.append(QStringLiteral("column%1").arg(i + 1));
                result.values.append(expression(items[i], scope));
            }
            return result;
        }
        const Copying names(*this, false);
        for (const QJsonValue row : rows) {
            const QJsonArray items = nodeOf(row).fields.value(u"items").toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                Value v = top(items[i], scope);
                v.plan = 0;
                v.work = 0;
                if (i >= result.values.size()) {
                    result.columns.append(QStringLiteral("column%1").arg(i + 1));
                    result.values.append(v);
                } else {
                    Value& w = result.values[i];
                    w = widest(w, v);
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
                // The query names itself: as it begins, each column a value,
                // whose type its first query gives (the set operation reads
                // that first); a numeric's step may grow it as far as the
                // type allows.
                Relation self{name, columns.isEmpty() ? outputNames(query.fields) : columns, {}};
                for (qsizetype i = 0; i < self.columns.size(); ++i)
                    self.values.append(anyValue());
                scope.withQueries.append(self);
                const QString op = query.fields.value(u"op").toString();
                if (!op.isEmpty() && op != u"SETOP_NONE")
                    m_self = {&scope.withQueries, scope.withQueries.size() - 1};
            }
            Scope inner{&scope, {}, {}, {}};
            // The server writes a WITH query named once in place of its
            // name, and then it is a query within like any other; one it
            // keeps whole (recursive, MATERIALIZED) it computes once.
            const bool whole =
                recursive || cte.value(u"ctematerialized").toString() == u"CTEMaterializeAlways";
            Relation made = select(query.fields, inner, !whole && copiedOut(query.fields));
            m_self = {};
            if (!whole && isSimple(query.fields))
                pulledUp(made);
            else
                keptApart(made, !whole && copiedOut(query.fields));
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
        const Copying names(*this, true);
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
            relation.values.append(storedValue(table->name, column));
        }
        alias(relation, range.value(u"alias"));
        return relation;
    }

    // A column as the database's creation makes it: a text, an integer, or
    // an amount, numeric(19,4); an element value a text whose numbers the
    // database holds to a run of digits and a short exponent.
    static Value storedValue(const QString& table, const schema::ColumnDefinition& column)
    {
        const schema::ColumnType type = column.type;
        Value v = sized(1, double(PostgresStatementCheck::TextLength));
        if (db::ElementNumberBound::holds(table, column.name)) {
            v.partDigits = PostgresNumbers::ofRun(double(ElementNumber::Run),
                                                  double(ElementNumber::ExponentDigits));
            v.digits = v.partDigits;
        } else if (type == schema::ColumnType::Integer) {
            v.kind = Kind::Integer;
            v.digits = NumericDigits{10, 0, 10};
            v.length = 11;
        } else if (type == schema::ColumnType::Amount) {
            v.kind = Kind::Numeric;
            v.digits = NumericDigits{15, 4, 19};
            v.length = PostgresNumbers::textLength(*v.digits);
        }
        return v;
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
            Relation relation = select(subquery, inner, copiedOut(subquery));
            if (isSimple(subquery))
                pulledUp(relation);
            else
                keptApart(relation, copiedOut(subquery));
            relation.name.clear();
            alias(relation, f.value(u"alias"));
            scope.relations.append(relation);
        } else if (node.type == u"RangeFunction") {
            rangeFunction(f, scope);
        } else if (node.type == u"JoinExpr") {
            from(f.value(u"larg"), scope);
            from(f.value(u"rarg"), scope);
            const Copying names(*this, true);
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
            // The server computes the call once; one it folds into a
            // constant it writes where each name of it stands.
            Value v = expression(parts.first(), scope);
            v.work = 0;
            if (!v.constant) {
                m_plan += v.plan;
                v.plan = 0;
            }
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

    // A value named where it stands: counted into the statement's totals,
    // with what the server copies where it pushes a condition down.
    Value named(const Value& v)
    {
        Value w = v;
        if (m_copying) {
            w.work += v.pushed.work;
            w.plan += v.pushed.plan;
        }
        w.pushed = {};
        m_units += std::max(1.0, w.units);
        m_work += w.work;
        return w;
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
            return named(anyValue());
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
        return named(anyValue());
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
            // A text the server may read as a number: its digits as written.
            double number = 0;
            if (const auto digits = PostgresNumbers::ofLiteral(text, &number)) {
                v.digits = digits;
                v.number = number;
            }
        } else if (f.contains(u"fval")) {
            // A number with a point or an exponent, or past bigint: a numeric.
            const QString written = f.value(u"fval").toObject().value(u"fval").toString();
            v.length = double(written.size());
            v.kind = Kind::Numeric;
            double number = 0;
            const std::optional<NumericDigits> digits =
                PostgresNumbers::ofLiteral(written, &number);
            v.digits = digits.value_or(PostgresNumbers::ofText(v.length));
            if (digits)
                v.number = number;
        } else if (f.contains(u"bsval")) {
            v.length = double(f.value(u"bsval").toObject().value(u"bsval").toString().size());
            v.kind = Kind::Other;
        } else if (f.value(u"ival").toObject().contains(u"ival")) {
            const qint64 number = f.value(u"ival").toObject().value(u"ival").toInteger();
            v.length = double(QString::number(number).size());
            v.kind = Kind::Integer;
            v.digits = NumericDigits{v.length, 0, v.length};
            v.number = double(number);
        } else if (f.contains(u"boolval")) {
            v.kind = Kind::Other;
        } else if (f.value(u"isnull").toBool()) {
            v.text = QString();
            v.digits = NumericDigits{};
        } else if (f.contains(u"ival")) {
            // An integer the tree writes without its value: zero, or a
            // negative one (the parser folds a sign into its constant),
            // read where it stands.
            const std::optional<qint64> number = writtenInteger(f);
            v.length = number ? double(QString::number(*number).size()) : 11;
            v.kind = Kind::Integer;
            v.digits = NumericDigits{v.length, 0, v.length};
            if (number)
                v.number = double(*number);
        }
        if (v.length > TemplateSql::ValueLength)
            refuse(QStringLiteral("writes a constant of %1 characters, and a value a template "
                                  "sends may hold at most %2, as a cell does")
                       .arg(english(v.length), english(TemplateSql::ValueLength)));
        v.plan = v.length;
        m_units += v.units;
        return v;
    }

    // The integer written where a constant stands: signs, blanks and
    // parentheses before its digits.
    std::optional<qint64> writtenInteger(const Fields& f) const
    {
        const qint64 at = f.value(u"location").toInteger(-1);
        if (at < 0 || at >= m_text.size())
            return std::nullopt;
        bool negative = false;
        qsizetype i = qsizetype(at);
        for (; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '-')
                negative = !negative;
            else if (c != '+' && c != '(' && c != ' ' && c != '\t' && c != '\n' && c != '\r' &&
                     c != '\f')
                break;
        }
        qint64 number = 0;
        const qsizetype first = i;
        for (; i < m_text.size() && m_text[i] >= '0' && m_text[i] <= '9'; ++i) {
            if (i - first >= 10)
                return std::nullopt;
            number = number * 10 + (m_text[i] - '0');
        }
        if (i == first)
            return std::nullopt;
        return negative ? -number : number;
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

    // The most characters a value's text may hold: a number's as many as
    // its digits write.
    static double longestText(const Value& v)
    {
        return v.digits ? std::max(v.length, PostgresNumbers::textLength(*v.digits)) : v.length;
    }

    // The text a long call works through (LIKE and the other pattern
    // operators, strpos, position, replace, the trims) at each place of it:
    // at most what a stored column or a cell holds, whatever else the
    // statement builds. One the statement may have built longer (with ||,
    // ARRAY[...], quote_literal, a replace that lengthens, the text of a
    // number) makes a short pattern a long call.
    void checkScanned(const Value& text, const QString& call) const
    {
        const double length = longestText(text);
        if (length > PostgresStatementCheck::TextLength)
            refuse(QStringLiteral(
                       "may use %1 only over a text of at most %2 characters, as a column or a "
                       "cell holds, and here it reads a text the statement builds (with ||, "
                       "ARRAY[...], quote_literal, a replace that lengthens or the text of a "
                       "number) of up to %3: a short pattern over a long built text is a call "
                       "that no timeout or Cancel stops. Use %1 on the columns themselves")
                       .arg(call, english(PostgresStatementCheck::TextLength),
                            english(std::min(length, 1e15))));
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
        if (pattern && !isShortConstant(f.value(u"rexpr")))
            refuse(QStringLiteral("may take as the pattern of %1 only a constant text of at "
                                  "most %2 bytes, written whole or bound whole to one ? "
                                  "marker; a pattern the statement builds (? || '%', '%' "
                                  "|| Code) is none. Put the whole pattern in the cell (0165% "
                                  "for the codes that begin with 0165) and write %1 ?, which "
                                  "runs on both databases")
                       .arg(shown)
                       .arg(PostgresStatementCheck::PatternLength));
        if (op == u"||" && kind == u"AEXPR_OP") {
            if (m_recursiveStep)
                refuse(QStringLiteral("may not join texts with || in the step of a recursive "
                                      "query (the query after UNION ALL), where each row may "
                                      "double the text of the one before"));
            ++m_joins;
            ++m_makers;
        }
        if (kind == u"AEXPR_NULLIF")
            ++m_makers;
        const bool unary = !f.contains(u"lexpr");
        const Value left = expression(f.value(u"lexpr"), scope);
        const Value right = expression(f.value(u"rexpr"), scope);
        if (pattern)
            checkScanned(left, shown);
        Value v;
        v.units = left.units + right.units;
        v.constant = left.constant && right.constant;
        v.work = left.work + right.work;
        v.length = std::max(left.length, right.length);
        if (op == u"||" && kind == u"AEXPR_OP") {
            v.length = left.length + right.length;
        } else if (kind == u"AEXPR_OP" && arithmeticOperators().contains(op)) {
            arithmetic(op, unary ? std::optional<Value>() : left, right, v);
        } else if (kind == u"AEXPR_NULLIF") {
            v.kind = left.kind;
            v.digits = left.digits;
            v.partDigits = left.partDigits;
        } else {
            v.kind = Kind::Other;
        }
        // BETWEEN compares its value twice (SYMMETRIC four times, its bounds
        // twice), IN with a list that is not all constants once for each.
        double copies = 0;
        if (kind == u"AEXPR_BETWEEN" || kind == u"AEXPR_NOT_BETWEEN")
            copies = 1;
        else if (kind == u"AEXPR_BETWEEN_SYM" || kind == u"AEXPR_NOT_BETWEEN_SYM")
            copies = 3;
        else if (kind == u"AEXPR_IN" && !right.constant)
            copies = double(nodeOf(f.value(u"rexpr")).fields.value(u"items").toArray().size());
        if (copies > 0) {
            const double more = copies * left.work + (copies > 1 ? right.work : 0);
            m_work += more;
            v.work += more;
        }
        // Only a text a cell may hold is kept, for what reads it whole (a
        // pattern, a format).
        if (v.constant && op == u"||" && left.text && right.text &&
            v.length <= PostgresStatementCheck::TextLength)
            v.text = *left.text + *right.text;
        return folded(v, left.plan + right.plan);
    }

    static const QStringList& arithmeticOperators()
    {
        static const QStringList list{QStringLiteral("+"), QStringLiteral("-"),
                                      QStringLiteral("*"), QStringLiteral("/"),
                                      QStringLiteral("%"), QStringLiteral("^")};
        return list;
    }

    // --- Numbers ------------------------------------------------------

    // The digits of a value as an operand of numeric arithmetic: a text's
    // as many as it may hold.
    static NumericDigits digitsOf(const Value& v)
    {
        if (v.digits)
            return *v.digits;
        switch (v.kind) {
        case Kind::Integer:
            return {19, 0, 19};
        case Kind::Float:
            // A double precision read as a numeric: 17 digits, at most 308
            // places away from the point.
            return {309, 340, 17};
        default:
            return PostgresNumbers::ofText(v.length);
        }
    }

    // The digits any part of a text reads as a number of.
    static NumericDigits partDigitsOf(const Value& v)
    {
        return v.partDigits.value_or(PostgresNumbers::ofText(v.length));
    }

    // The type and digits of a value a number makes; one longer than a cell
    // counts as the cells its text fills.
    void number(Value& v, Kind kind, const NumericDigits& digits = {})
    {
        v.kind = kind;
        v.text.reset();
        v.partDigits.reset();
        if (kind == Kind::Numeric) {
            v.digits = digits;
            v.length = PostgresNumbers::textLength(digits);
        } else if (kind == Kind::Integer) {
            v.digits = NumericDigits{19, 0, 19};
            v.length = 20;
        } else {
            v.digits.reset();
            v.length = 24;
        }
        const double cells = std::ceil(v.length / PostgresStatementCheck::TextLength);
        if (cells > std::max(v.units, 1.0)) {
            m_units += cells - std::max(v.units, 0.0);
            v.units = cells;
        }
    }

    // The numeric work of one call or operator, counted where it stands.
    void compute(Value& v, const PostgresNumbers::Result& result, const QString& what,
                 double operandDigits)
    {
        number(v, Kind::Numeric, result.digits);
        m_work += result.work;
        v.work += result.work;
        if (result.work > m_costliest) {
            m_costliest = result.work;
            m_costly = what;
            m_costlyDigits = operandDigits;
        }
    }

    static double most(const NumericDigits& a, const NumericDigits& b)
    {
        return std::max(a.whole + a.scale, b.whole + b.scale);
    }

    // What the type of two operands gives: a double precision where either
    // is one, a whole number of two whole numbers, else a numeric.
    static Kind arithmeticKind(const Value& a, const Value& b)
    {
        if (a.kind == Kind::Other || b.kind == Kind::Other)
            return Kind::Other;
        if (a.kind == Kind::Float || b.kind == Kind::Float)
            return Kind::Float;
        if (a.kind == Kind::Integer && b.kind == Kind::Integer)
            return Kind::Integer;
        return Kind::Numeric;
    }

    void arithmetic(const QString& op, const std::optional<Value>& left, const Value& right,
                    Value& v)
    {
        if (!left) {
            // A sign: the value as it is.
            v.kind = right.kind;
            v.digits = right.digits;
            v.length = right.length + 1;
            if (right.number)
                v.number = op == u"-" ? -*right.number : *right.number;
            return;
        }
        const Kind kind = arithmeticKind(*left, right);
        if (kind == Kind::Other) {
            // A date or time and an interval or a number of days.
            v.kind = Kind::Other;
            return;
        }
        if (kind != Kind::Numeric) {
            // A whole number fails past its width; a double precision past
            // its range, and integers raised to a power are one.
            number(v, op == u"^" ? Kind::Float : kind);
            return;
        }
        const NumericDigits a = digitsOf(*left);
        const NumericDigits b = digitsOf(right);
        if (op == u"+" || op == u"-")
            compute(v, PostgresNumbers::add(a, b), op, most(a, b));
        else if (op == u"*")
            compute(v, PostgresNumbers::multiply(a, b), op, most(a, b));
        else if (op == u"/")
            compute(v, PostgresNumbers::divide(a, b), op, most(a, b));
        else if (op == u"%")
            compute(v, PostgresNumbers::remainder(a, b), op, most(a, b));
        else {
            const PostgresNumbers::Result result = power(a, right);
            compute(v, result, QStringLiteral("^"), result.computed);
        }
    }

    // base ^ exponent: a constant exponent as it is written, any other as
    // large as its digits allow, and then possibly a whole number.
    static PostgresNumbers::Result power(const NumericDigits& base, const Value& exponent)
    {
        if (exponent.number && std::isfinite(*exponent.number)) {
            const double e = *exponent.number;
            // Past a 32-bit integer the server takes the way of a fraction.
            const bool integral = e == std::floor(e) && std::abs(e) < 2147483648.0;
            return PostgresNumbers::power(base, std::abs(e), integral, e > 0);
        }
        const double whole = digitsOf(exponent).whole;
        return PostgresNumbers::power(base, std::pow(10.0, std::min(whole, 12.0)), true, false);
    }

    // The widest of two values where one of them is given (CASE, COALESCE,
    // a set operation's columns): its type as the server chooses it, its
    // digits the most of either.
    // One column of two rows (a set operation's, a VALUES list's): what
    // either may hold.
    static Value widest(const Value& v, const Value& w)
    {
        Value r = sized(std::max(v.units, w.units), std::max(v.length, w.length));
        r.plan = std::max(v.plan, w.plan);
        r.work = std::max(v.work, w.work);
        widen(r, v, true);
        widen(r, w, false);
        return r;
    }

    static void widen(Value& v, const Value& w, bool first)
    {
        if (first) {
            v.kind = w.kind;
            v.digits = w.digits;
            v.partDigits = w.partDigits;
            return;
        }
        if (v.partDigits || w.partDigits)
            v.partDigits = widest(partDigitsOf(v), partDigitsOf(w));
        if (v.kind == Kind::Float || w.kind == Kind::Float)
            v.kind = Kind::Float;
        else if (v.kind == Kind::Numeric || w.kind == Kind::Numeric)
            v.kind = Kind::Numeric;
        else if (v.kind != w.kind)
            v.kind = Kind::Unknown;
        if (!v.digits && !w.digits)
            return;
        v.digits = widest(digitsOf(v), digitsOf(w));
    }

    static NumericDigits widest(const NumericDigits& a, const NumericDigits& b)
    {
        return {std::max(a.whole, b.whole), std::max(a.scale, b.scale), std::max(a.all, b.all)};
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
              u"windowClause", u"withClause", u"larg"}) {
            if (s.contains(key))
                return false;
        }
        if (s.value(u"valuesLists").toArray().size() > 1)
            return false;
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
            if (apart) {
                v.plan = 0;
                v.work = 0;
            }
        }
    }

    // The select list of a query within that the server writes in place of
    // each name of its values: its work is done where it is named, not
    // where it is written.
    void pulledUp(const Relation& made)
    {
        for (const Value& v : made.values)
            m_work -= v.work;
    }

    // Whether the server may write the select list of a query within out
    // again where its values are named: in place of each name where it
    // pulls the query up, into each condition on them that it pushes down
    // into the query where it computes it apart. It does neither into a
    // query that limits its rows.
    static bool copiedOut(const Fields& s)
    {
        return !s.contains(u"limitCount") && !s.contains(u"limitOffset");
    }

    // The select list of a query within that the server computes apart,
    // where it stands; pushed into, each condition that names a value of it
    // copies the value once more.
    void keptApart(Relation& made, bool pushedInto)
    {
        for (Value& v : made.values)
            v.pushed = pushedInto ? Value::Pushed{v.pushed.work + v.work, v.pushed.plan + v.plan}
                                  : Value::Pushed{};
        written(made, true);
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
    // Whether the arguments of substring after its text are a pattern (and
    // an escape) rather than whole numbers.
    static bool readsPattern(const QList<Value>& values)
    {
        return values.size() > 1 &&
               !std::all_of(values.cbegin() + 1, values.cend(),
                            [](const Value& v) { return v.kind == Kind::Integer; });
    }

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
        // ESCAPE character) read a pattern, substring(text FROM start FOR
        // count) whole numbers: the server reads a pattern wherever the
        // arguments are not all whole numbers, whatever makes them.
        if (name == u"substring" && readsPattern(values) &&
            std::any_of(args.begin() + 1, args.end(),
                        [this](const QJsonValue& a) { return !isShortConstant(a); }))
            refuse(argumentFault(
                QStringLiteral("the pattern of substring (FROM or SIMILAR) and its escape")));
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
        if (longCalls().contains(name) || (name == u"substring" && readsPattern(values)))
            checkScanned(values.value(0), name);
        if (textCalls().contains(name))
            ++m_makers;
        Value v;
        v.constant = !values.isEmpty() && std::all_of(values.cbegin(), values.cend(),
                                                      [](const Value& a) { return a.constant; });
        double parts = 0;
        for (const Value& a : std::as_const(values)) {
            v.units += a.units;
            v.length = std::max(v.length, a.length);
            v.work += a.work;
            parts += a.plan;
        }
        numericCall(name, values, v);
        if (partCalls().contains(name) && values.value(0).partDigits) {
            v.partDigits = values[0].partDigits;
            v.digits = v.partDigits;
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
            if (m_recursiveStep)
                refuse(recursiveGrowth());
            v.length = 2 * v.length + 3;
            v.units *= 2;
        } else if (name == u"replace" && args.size() == 3 &&
                   values[2].text.value_or(QString()).size() >
                       values[1].text.value_or(QString()).size()) {
            if (m_recursiveStep)
                refuse(QStringLiteral("may not lengthen a text with replace in the step of a "
                                      "recursive query (the query after UNION ALL), where each "
                                      "row may grow the text of the one before"));
            v.units *= PostgresStatementCheck::PatternLength;
            v.length *= PostgresStatementCheck::PatternLength;
        }
        return folded(v, parts);
    }

    // What a call of the list gives as a number, and the numeric work of
    // those that compute one.
    void numericCall(const QString& name, const QList<Value>& values, Value& v)
    {
        static const QStringList wholeNumbers{
            QStringLiteral("count"),       QStringLiteral("row_number"), QStringLiteral("rank"),
            QStringLiteral("dense_rank"),  QStringLiteral("ntile"),      QStringLiteral("length"),
            QStringLiteral("char_length"), QStringLiteral("ascii"),      QStringLiteral("strpos"),
            QStringLiteral("position")};
        static const QStringList doubles{
            QStringLiteral("cume_dist"), QStringLiteral("percent_rank"), QStringLiteral("degrees"),
            QStringLiteral("radians"),   QStringLiteral("pi"),           QStringLiteral("random"),
            QStringLiteral("date_part")};
        static const QStringList others{
            QStringLiteral("now"),          QStringLiteral("date"),
            QStringLiteral("to_date"),      QStringLiteral("like"),
            QStringLiteral("to_timestamp"), QStringLiteral("date_trunc"),
            QStringLiteral("timezone"),     QStringLiteral("pg_typeof")};
        // Those that give one of their arguments (a window function its
        // first, or lag's and lead's default).
        static const QStringList widest{QStringLiteral("min"),      QStringLiteral("max"),
                                        QStringLiteral("greatest"), QStringLiteral("least"),
                                        QStringLiteral("coalesce"), QStringLiteral("nullif")};
        static const QStringList windowed{
            QStringLiteral("lag"), QStringLiteral("lead"), QStringLiteral("first_value"),
            QStringLiteral("last_value"), QStringLiteral("nth_value")};
        if (wholeNumbers.contains(name))
            return number(v, Kind::Integer);
        if (doubles.contains(name))
            return number(v, Kind::Float);
        if (others.contains(name)) {
            v.kind = Kind::Other;
            return;
        }
        if (widest.contains(name) || windowed.contains(name)) {
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (windowed.contains(name) && i != 0 && i != 2)
                    continue;
                widen(v, values[i], i == 0);
            }
            return;
        }
        if (values.isEmpty())
            return;
        const Value& a = values[0];
        // A whole number or a double precision takes the double precision
        // function, any other the numeric one.
        const bool numeric = a.kind != Kind::Integer && a.kind != Kind::Float;
        const NumericDigits digits = digitsOf(a);
        const double places = values.size() > 1 && values[1].number ? *values[1].number : 2000;
        if (name == u"abs") {
            if (numeric)
                compute(v, {digits, PostgresNumbers::groups(digits)}, name, 0);
            else
                number(v, a.kind);
        } else if (name == u"sign") {
            if (numeric)
                compute(v, {{1, digits.scale, 1}, PostgresNumbers::groups(digits)}, name, 0);
            else
                number(v, Kind::Float);
        } else if (name == u"ceil" || name == u"ceiling" || name == u"floor" ||
                   ((name == u"round" || name == u"trunc") && values.size() == 1)) {
            if (numeric)
                compute(v, PostgresNumbers::rounded(digits, 0), name, 0);
            else
                number(v, Kind::Float);
        } else if (name == u"round" || name == u"trunc") {
            compute(v, PostgresNumbers::rounded(digits, places), name, 0);
        } else if ((name == u"mod" || name == u"power") && values.size() == 2) {
            arithmetic(name == u"mod" ? QStringLiteral("%") : QStringLiteral("^"), a, values[1], v);
        } else if (name == u"sqrt" || name == u"exp" || name == u"ln" || name == u"log10" ||
                   (name == u"log" && values.size() == 1)) {
            if (!numeric)
                return number(v, Kind::Float);
            compute(v,
                    name == u"sqrt"  ? PostgresNumbers::squareRoot(digits)
                    : name == u"exp" ? PostgresNumbers::exp(digits)
                                     : PostgresNumbers::logarithm(digits),
                    name, digits.whole + digits.scale);
        } else if (name == u"log" && values.size() == 2) {
            // ln of both, one divided by the other.
            const PostgresNumbers::Result base = PostgresNumbers::logarithm(digits);
            const PostgresNumbers::Result of = PostgresNumbers::logarithm(digitsOf(values[1]));
            const PostgresNumbers::Result quotient =
                PostgresNumbers::divide(of.digits, base.digits);
            compute(v, {quotient.digits, base.work + of.work + quotient.work}, name,
                    most(digits, digitsOf(values[1])));
        } else if (name == u"sum" || name == u"avg") {
            if (a.kind == Kind::Float)
                return number(v, Kind::Float);
            compute(
                v, name == u"sum" ? PostgresNumbers::sum(digits) : PostgresNumbers::average(digits),
                name, 0);
        } else if (name == u"extract") {
            number(v, Kind::Numeric, {20, 6, 26});
        } else if (name == u"to_number" && values.size() == 2) {
            // At most a digit for each character of its format.
            const double length = values[1].length;
            compute(v, {{length, length, length}, PostgresNumbers::groups({length, 0, length})},
                    name, 0);
        }
    }

    QString recursiveGrowth() const
    {
        return QStringLiteral("may not call quote_literal, or to_char with a format that is not "
                              "a constant, in the step of a recursive query (the query after "
                              "UNION ALL): their text may be longer than what they are given, "
                              "and each row may lengthen the text of the one before");
    }

    // to_char(value, format): a text as long as its format makes it.
    void toChar(const QList<Value>& values, Value& v) const
    {
        if (values.size() != 2)
            return;
        const Value& format = values[1];
        if (!format.text && m_recursiveStep)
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
        castNumber(name, typeName.value(u"typmods").toArray(), arg, v);
        return folded(v, arg.plan);
    }

    // What a cast makes of a number: a numeric of its precision and scale
    // when they are given, else of the digits its value holds.
    void castNumber(const QString& name, const QJsonArray& mods, const Value& arg, Value& v)
    {
        static const QStringList wholeNumbers{QStringLiteral("int"),     QStringLiteral("int2"),
                                              QStringLiteral("int4"),    QStringLiteral("int8"),
                                              QStringLiteral("integer"), QStringLiteral("bigint"),
                                              QStringLiteral("smallint")};
        static const QStringList doubles{QStringLiteral("float"), QStringLiteral("float4"),
                                         QStringLiteral("float8"), QStringLiteral("real"),
                                         QStringLiteral("double")};
        static const QStringList texts{QStringLiteral("text"), QStringLiteral("varchar"),
                                       QStringLiteral("bpchar"), QStringLiteral("char"),
                                       QStringLiteral("character")};
        if (wholeNumbers.contains(name))
            return number(v, Kind::Integer);
        if (doubles.contains(name))
            return number(v, Kind::Float);
        if (texts.contains(name)) {
            v.kind = Kind::Unknown;
            return;
        }
        if (name != u"numeric" && name != u"decimal" && name != u"dec") {
            // Its text is another's (bit pads a value with zeros).
            v.kind = Kind::Other;
            v.digits.reset();
            v.partDigits.reset();
            return;
        }
        const auto modifier = [&](qsizetype i) {
            return double(
                nodeOf(mods[i]).fields.value(u"ival").toObject().value(u"ival").toInteger());
        };
        NumericDigits digits = digitsOf(arg);
        if (!mods.isEmpty()) {
            const double precision = modifier(0);
            const double scale = mods.size() > 1 ? modifier(1) : 0;
            digits = {std::max(precision - scale, 0.0), std::max(scale, 0.0), precision};
        }
        compute(v,
                {digits, PostgresNumbers::groups(digitsOf(arg)) + PostgresNumbers::groups(digits)},
                QStringLiteral("a cast to numeric"), 0);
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

    // Values side by side (a list, COALESCE, GREATEST, AND): the widest
    // of them. With text, the characters of their text as an array writes
    // it (each quoted, a quote or backslash in it escaped, a comma after it,
    // braces around all).
    Value sum(const QJsonValue& list, const Scope& scope, double* text = nullptr)
    {
        Value v;
        v.constant = true;
        double parts = 0;
        bool first = true;
        for (const QJsonValue item : list.toArray()) {
            const Value a = expression(item, scope);
            v.units += a.units;
            v.length = std::max(v.length, a.length);
            v.constant = v.constant && a.constant;
            v.work += a.work;
            widen(v, a, first);
            first = false;
            parts += a.plan;
            if (text)
                *text += 2 * a.length + 3;
        }
        if (text)
            *text += 2;
        v.plan = parts;
        return v;
    }

    // CASE: the widest of its results. The plan writes every part (the
    // server folds each constant part, a WHEN that is never true included,
    // while it writes the plan), so each part's constants and work count.
    Value caseExpression(const Fields& f, const Scope& scope)
    {
        ++m_makers;
        Value v = expression(f.value(u"arg"), scope);
        v.text.reset();
        v.number.reset();
        bool first = true;
        const auto result = [&](const Value& r) {
            v.units += r.units;
            v.length = std::max(v.length, r.length);
            v.plan += r.plan;
            v.work += r.work;
            widen(v, r, first);
            first = false;
        };
        for (const QJsonValue item : f.value(u"args").toArray()) {
            const Fields when = nodeOf(item).fields;
            const Value condition = expression(when.value(u"expr"), scope);
            v.plan += condition.plan;
            v.work += condition.work;
            result(expression(when.value(u"result"), scope));
        }
        if (f.contains(u"defresult"))
            result(expression(f.value(u"defresult"), scope));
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
        Value v = sized(0, 40);
        v.kind = Kind::Other;
        return v;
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
            return sized(1, double(TemplateSql::ValueLength), true);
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
            if (m_recursiveStep)
                refuse(QStringLiteral("may not build an array (ARRAY[...]) in the step of a "
                                      "recursive query (the query after UNION ALL), where each "
                                      "row may double the array of the one before"));
            ++m_joins;
            ++m_makers;
            double elements = 0;
            Value v = sum(f.value(u"elements"), scope, &elements);
            v.constant = false;
            v.length = elements;
            return v;
        }
        if (type == u"CoalesceExpr" || type == u"MinMaxExpr") {
            ++m_makers;
            return sum(f.value(u"args"), scope);
        }
        if (type == u"BoolExpr") {
            Value v = sum(f.value(u"args"), scope);
            v.kind = Kind::Other;
            v.digits.reset();
            return v;
        }
        if (type == u"GroupingFunc")
            return sum(f.value(u"args"), scope);
        if (type == u"List")
            return sum(f.value(u"items"), scope);
        if (type == u"GroupingSet")
            return sum(f.value(u"content"), scope);
        if (type == u"NullTest" || type == u"BooleanTest" || type == u"CollateClause") {
            const Value v = expression(f.value(u"arg"), scope);
            if (type == u"CollateClause")
                return v;
            Value truth;
            truth.kind = Kind::Other;
            truth.work = v.work;
            truth.plan = v.plan;
            return truth;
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
    // The text the parser read, in UTF-8, where the tree's locations point.
    const QByteArray& m_text;
    const QString m_what;
    const QString m_owner;
    // Whether the statement holds a recursive query anywhere.
    bool m_recursive = false;
    // Whether the walk is in the step of a recursive query, which the server
    // runs again on each row the step before made.
    bool m_recursiveStep = false;
    // Whether a name read here may be copied: into a condition the server
    // pushes down into a query within, or with the select list of a query
    // within the server writes out again (copiedOut).
    bool m_copying = false;
    int m_joins = 0;
    double m_makers = 0;
    double m_units = 0;
    double m_plan = 0;
    // The recursive WITH query whose set operation is read next, whose
    // columns take the types of its first query.
    std::pair<QList<Relation>*, qsizetype> m_self{nullptr, 0};
    // The statement's numeric work, and its costliest call or operator.
    double m_work = 0;
    double m_costliest = 0;
    QString m_costly;
    double m_costlyDigits = 0;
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
Node parsed(const QString& sql, const QString& what, QByteArray& text)
{
    const auto fail = [&](const QString& fault) {
        throw RuntimeError(TemplateSql::Refused,
                           what + u' ' + fault + QStringLiteral(": ") +
                               (sql.size() > 1000 ? sql.left(1000) + QStringLiteral("...") : sql),
                           QStringLiteral("Template"));
    };
    QList<qsizetype> markers;
    const QString read = withParameters(sql, markers);
    text = read.toUtf8();
    const PostgresParse::Result result = PostgresParse::parse(read);
    if (result.error && result.error->deep)
        fail(QStringLiteral("is past what the program reads: %1").arg(result.error->message));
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
    QByteArray text;
    const Node statement = parsed(sql, what, text);
    if (statement.type != u"SelectStmt")
        throw RuntimeError(TemplateSql::Refused,
                           QStringLiteral("Only a query may run from a template: ") +
                               sql.left(1000),
                           QStringLiteral("Template"));
    Walker(sql, text, what, ownerSchema(owner)).query(statement.fields);
}

void PostgresStatementCheck::checkStatement(const QString& sql, const QString& owner)
{
    const QString what = QStringLiteral("A template statement");
    QByteArray text;
    const Node statement = parsed(sql, what, text);
    if (statement.type != u"InsertStmt" && statement.type != u"UpdateStmt" &&
        statement.type != u"DeleteStmt")
        throw RuntimeError(
            TemplateSql::Refused,
            QStringLiteral("A template statement may only insert, update or delete rows: ") +
                sql.left(1000),
            QStringLiteral("Template"));
    Walker(sql, text, what, ownerSchema(owner)).write(statement, TemplateSql::writableTables());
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
