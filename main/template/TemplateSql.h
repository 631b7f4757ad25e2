#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <utility>

namespace wexo::tmpl {

// The checks a template's SQL passes before it reaches the database.
// Templates are trusted to run queries, and nothing else: a statement must
// be one query that cannot write, and a table argument must name one of the
// ledger and element tables. (Criteria are checked by the readers.) A
// refusal throws RuntimeError Refused with a description naming what was
// refused.
class TemplateSql
{
public:
    static constexpr int Refused = 20201;

    // One statement that is a query: it begins with SELECT, holds no
    // statement separator, comment or word that writes or locks.
    static void checkQuery(const QString& sql);

    // One statement of any kind, without a comment: what a template's
    // EXECUTE runs, its cell texts bound to its markers.
    static void checkStatement(const QString& sql);

    // A query and the values bound to its "?" markers, in order.
    struct BoundQuery
    {
        QString sql;
        QVariantList params;
    };

    // The query a template wrote, with its values made bound values: the
    // owner placeholder becomes the owner prefix (a checked identifier);
    // every other placeholder, bare ({LEA}) or alone in a quoted text
    // ('{County}'), becomes a "?" marker bound to its value; each "?" the
    // template wrote is bound to the next of texts. Refused: a placeholder
    // inside a longer quoted text, and markers that do not match the texts.
    static BoundQuery bind(const QString& sql, const QString& owner,
                           const QList<std::pair<QString, QString>>& placeholders,
                           const QStringList& texts);

    // A table argument: the owner prefix followed by UserGL, StateGL,
    // UserElement or StateElement (letter case aside).
    static void checkTable(const QString& table, const QString& owner);
};

} // namespace wexo::tmpl
