#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace wexo {

// The strict grammar a raw condition of the criteria language must pass
// before it becomes part of a statement:
//
//   condition  := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | "(" condition ")" | predicate
//   predicate  := column-expr ( compare operand
//                             | [NOT] IN "(" operand { "," operand } ")"
//                             | [NOT] BETWEEN operand AND operand
//                             | [NOT] LIKE operand )
//   column-expr:= column | (LTRIM | RTRIM | TRIM) "(" column-expr ")"
//   operand    := column-expr | 'quoted text' | number | -number
//   compare    := = | <> | != | < | > | <= | >=
//
// A column is one of the table's own columns, optionally qualified
// ("a.colcode", "WEXO.UserGL.account"); names and keywords ignore case;
// quotes inside a literal are doubled. Nothing else is accepted: no
// statement separators, comments, other functions, sub-queries or
// conditions without a column on their left (such as 1=1).
class RawCriteria
{
public:
    // Empty text when condition passes the grammar over the given columns,
    // else why it does not.
    static QString Check(const QString& condition, const QStringList& columns);

    // The columns of the table named by table (an owner prefix is ignored);
    // for an unknown or empty name, the columns of every table.
    static QStringList ColumnsOf(const QString& table);

    // Throws RuntimeError 5 naming the value when it does not pass.
    static void Require(const QString& condition, const QStringList& columns);

    // A condition that passes, with each quoted text a "?" marker and the
    // text, unquoted, among the values bound to the markers in order: the
    // text a template wrote never becomes SQL. A text compared with a
    // column of numbers stays a literal. Throws as Require.
    struct Bound
    {
        QString text;
        QVariantList values;
    };
    static Bound Bind(const QString& condition, const QStringList& columns);

private:
    static void refuse(const QString& condition, const QString& why);
};

} // namespace wexo
