#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace wexo::tmpl {

// A statement text read by PostgreSQL's own parser (libpg_query, the
// grammar of the server's major version), so that what a check decides on
// is the tree the server itself makes of the text: names as the server
// reads them (quoted, U&"..." with UESCAPE, keywords that are names),
// constants with their escapes undone, calls and casts as the grammar
// writes them.
class PostgresParse
{
public:
    // What the parser refused, and the character (from 1) where it stopped;
    // 0 when it names none.
    struct Error
    {
        QString message;
        qsizetype position = 0;
        // The parser read the text, but its tree is deeper than the
        // program's reader of it goes.
        bool deep = false;
    };

    // The statements of the text, each the parse tree of one (a node as
    // libpg_query writes it in JSON: {"SelectStmt": {...}}); or the
    // parser's refusal.
    struct Result
    {
        QJsonArray statements;
        std::optional<Error> error;
        // Whether the text holds a comment, as the server's lexer reads it.
        bool comment = false;
    };

    static Result parse(const QString& sql);
};

// Reading the tree PostgresParse gives.
namespace postgres {

// A node of the tree as libpg_query writes it, {"Type": {fields}}: its type
// and fields; an empty type for anything else.
struct Node
{
    QString type;
    QJsonObject fields;
};

Node nodeOf(const QJsonValue& value);

// The texts of a list of String nodes; "*" for a star.
QStringList namesOf(const QJsonValue& list);

} // namespace postgres

} // namespace wexo::tmpl
