#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace wexo::db {

// Splits SQL text into tokens, skipping comments and keeping literals whole,
// so that the layer can read and adapt statements without ever touching the
// inside of a quoted value.
//
// Each engine quotes its own way, and a statement read by the wrong rules
// can hide a second statement inside what looks like a literal. SQLite
// quotes names in "", `` and [], and its block comments do not nest.
// PostgreSQL has no [] or `` quotes, but dollar-quoted strings ($$...$$,
// $tag$...$tag$), escape strings in which a backslash escapes the next
// character (E'\''), and block comments that nest.
class SqlScanner
{
public:
    enum class Kind { Word, Literal, QuotedName, Symbol };
    enum class Dialect { SQLite, PostgreSQL };

    struct Token
    {
        Kind kind;
        qsizetype start;
        qsizetype length;
        int depth; // parenthesis depth the token stands at

        QStringView text(const QString& sql) const { return QStringView(sql).mid(start, length); }
        bool isWord(const QString& sql, QStringView word) const
        {
            return kind == Kind::Word && text(sql).compare(word, Qt::CaseInsensitive) == 0;
        }
        bool isSymbol(const QString& sql, QChar symbol) const
        {
            return kind == Kind::Symbol && length == 1 && sql[start] == symbol;
        }
    };

    static QList<Token> tokens(const QString& sql, Dialect dialect = Dialect::SQLite);

    // The text without every "schema." qualifier that names the given schema
    // (compared without regard to case). Unchanged when schema is empty.
    static QString removeQualifier(const QString& sql, const QString& schema);

    // The text with every "column = ''" (or a literal of blanks only) compared
    // with NULL instead. For an integer column that selects what the blank
    // text selects on an engine that converts it (nothing), on an engine that
    // would refuse the whole statement instead.
    static QString nullBlankComparisons(const QString& sql, QStringView column,
                                        Dialect dialect = Dialect::SQLite);
};

} // namespace wexo::db
