#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

namespace wexo::db {

// Splits SQL text into tokens as the engine's own lexer does, skipping
// comments and keeping literals whole, so that the layer can read and adapt
// statements without ever touching the inside of a quoted value, and so that
// a check of a statement sees the statement the engine will run.
//
// Each engine quotes its own way, and a statement read by the wrong rules
// can hide a second statement inside what looks like a literal. Both read
// every character past ASCII as part of a name (they read such bytes so),
// and only their own blanks as blanks.
// SQLite quotes names in "", `` and [], its block comments do not nest (one
// left open runs to the end), a line comment ends at a line feed only, and
// a parameter may be written $name(...), whatever the parentheses hold but
// blanks.
// PostgreSQL has no [] or `` quotes, but dollar-quoted strings ($$...$$,
// $tag$...$tag$, a tag of any name characters), escape strings in which a
// backslash escapes the next character (E'\''), Unicode escapes in texts
// and names (U&'...', U&"..."), block comments that nest, line comments
// that end at a line feed or carriage return, and a text that goes on in
// the next quote when only blanks holding a line break stand between them
// ('a'<newline>'b' is one text, read by the rules it began with). Strings
// follow standard_conforming_strings, which the connection sets on.
//
// What the lexer would refuse (an unclosed quote, name or comment, a
// character it does not read, a number run into a name) becomes an
// Unreadable token, one that runs to the end of the text when a quote or
// comment is left open.
class SqlScanner
{
public:
    enum class Kind { Word, Number, Literal, QuotedName, Parameter, Symbol, Unreadable };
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
        // A PostgreSQL name or text written with Unicode escapes (U&"...",
        // U&'...'), whose meaning its escapes and a UESCAPE after it give.
        bool isEscaped(const QString& sql) const
        {
            return (kind == Kind::QuotedName || kind == Kind::Literal) && length > 2 &&
                   (sql[start] == u'U' || sql[start] == u'u') && sql[start + 1] == u'&';
        }
    };

    static QList<Token> tokens(const QString& sql, Dialect dialect = Dialect::SQLite);

    // The text with each "?" marker (outside literals, names and comments,
    // as the engine's lexer reads the text) replaced by what replacement
    // gives for it, the markers numbered from 0 in order.
    static QString replaceMarkers(const QString& sql, Dialect dialect,
                                  const std::function<QString(qsizetype)>& replacement);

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
