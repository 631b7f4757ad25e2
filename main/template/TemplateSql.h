#pragma once

#include <QString>

namespace wexo::tmpl {

// The checks a template's SQL and criteria pass before they reach the
// database. Templates are trusted to run queries, and nothing else: a
// statement must be one query that cannot write, a criterion that the
// readers would paste as a condition must be a plain comparison, and a table
// argument must name one of the ledger and element tables. A refusal throws
// RuntimeError Refused with a description naming what was refused.
class TemplateSql
{
public:
    static constexpr int Refused = 20201;

    // One statement that is a query: it begins with SELECT, holds no
    // statement separator, comment or word that writes or locks.
    static void checkQuery(const QString& sql);

    // The number of "?" markers outside literals and quoted names.
    static int markerCount(const QString& sql);

    // A criterion of a reading function (LEA, year, period, column code,
    // account segment or element). Answers it unchanged; one that would be
    // read as a raw condition (it names its own column) must pass the
    // criteria check, else it is refused.
    static QString criterion(const QString& value);

    // A table argument: the owner prefix followed by UserGL, StateGL,
    // UserElement or StateElement (letter case aside).
    static void checkTable(const QString& table, const QString& owner);
};

} // namespace wexo::tmpl
