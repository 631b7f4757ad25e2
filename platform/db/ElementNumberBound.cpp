#include "ElementNumberBound.h"

#include "CatalogCount.h"
#include "ElementNumber.h"
#include "GuardRoles.h"
#include "SqlText.h"

#include <QLocale>
#include <QRegularExpression>

namespace wexo::db {

namespace {

const QString Column = QStringLiteral("valueDATA");

QString bareName(const QString& table)
{
    return table.mid(table.lastIndexOf(u'.') + 1);
}

// A run of more than ElementNumber::Run digits and points, written in the
// repeats of at most 255 that the server's regular expressions take.
QString runPattern()
{
    constexpr qsizetype Step = 250;
    const qsizetype past = ElementNumber::Run + 1;
    QString pattern = QStringLiteral("([0-9.]{%1}){%2}").arg(Step).arg(past / Step);
    if (past % Step != 0)
        pattern += QStringLiteral("[0-9.]{%1}").arg(past % Step);
    return pattern;
}

QString english(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(n));
}

// Fails naming the first stored value of table past the bounds, and how
// many there are, so that the check is not refused for "some row".
QString pastValues(const QString& table)
{
    const QString past = QStringLiteral("NOT (%1)").arg(ElementNumberBound::condition(Column));
    return QStringLiteral(
               "DO $wexo$ DECLARE n pg_catalog.int8; r record; BEGIN "
               "SELECT pg_catalog.count(*) INTO n FROM %1 WHERE %2; "
               "IF n > 0 THEN "
               "SELECT leaid, fiscalyear, period, ColCode, elementCODES INTO r FROM %1 WHERE %2 "
               "LIMIT 1; "
               "RAISE EXCEPTION 'Stored values of %3 that hold a number longer than an element "
               "value may hold (more than %4 digits and points in a row, or an exponent of more "
               "than %5 digits after a number), or are longer than %6 characters: %, the first "
               "that of LEA %, fiscal year %, period %, column code %, element %. Change or "
               "remove them, then run wexo-createdb --roles again', n, r.leaid, r.fiscalyear, "
               "r.period, r.ColCode, r.elementCODES; END IF; END $wexo$")
        .arg(table, past, bareName(table).toUpper(), english(ElementNumber::Run),
             english(ElementNumber::ExponentDigits), english(ElementNumberBound::Length));
}

} // namespace

const QStringList& ElementNumberBound::tables()
{
    static const QStringList names{QStringLiteral("USERELEMENT"), QStringLiteral("STATEELEMENT")};
    return names;
}

bool ElementNumberBound::holds(const QString& table, const QString& column)
{
    return tables().contains(table, Qt::CaseInsensitive) &&
           column.compare(Column, Qt::CaseInsensitive) == 0;
}

QString ElementNumberBound::ConstraintName()
{
    return QStringLiteral("wexo_element_number_%1_%2")
        .arg(ElementNumber::Run)
        .arg(ElementNumber::ExponentDigits);
}

QString ElementNumberBound::condition(const QString& column)
{
    // The server's regular expressions read a text at four bytes a
    // character, and one no longer than the run holds none past it: the
    // check reads no text past Length, refusing it, and reads the runs of
    // only those longer than the run. CASE keeps that order.
    return QStringLiteral("CASE WHEN pg_catalog.length(%1) > %2 THEN false ELSE "
                          "(pg_catalog.length(%1) <= %3 OR %1 OPERATOR(pg_catalog.!~) '%4') AND "
                          "%1 OPERATOR(pg_catalog.!~) '[0-9.][eE][-+]?[0-9]{%5}' END")
        .arg(column)
        .arg(Length)
        .arg(ElementNumber::Run)
        .arg(runPattern())
        .arg(ElementNumber::ExponentDigits + 1);
}

QStringList ElementNumberBound::setUpStatements(const QStringList& tables)
{
    QStringList statements;
    for (const QString& table : tables) {
        if (!ElementNumberBound::tables().contains(bareName(table), Qt::CaseInsensitive))
            continue;
        statements.append(pastValues(table));
        statements.append(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2")
                              .arg(table, ConstraintName()));
        statements.append(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 CHECK (%3)")
                              .arg(table, ConstraintName(), condition(Column)));
    }
    return statements;
}

std::optional<bool> ElementNumberBound::current(Connection& connection, const GuardRoles& roles)
{
    QStringList names;
    for (const QString& table : tables())
        names.append(QuoteLiteral(table.toLower()));
    const std::optional<qint64> missing = CatalogCount(
        connection,
        QStringLiteral(
            "SELECT pg_catalog.count(*) FROM pg_catalog.pg_class AS c "
            "JOIN pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace "
            "WHERE n.nspname = ? AND c.relkind IN ('r', 'p') AND c.relname IN (%1) "
            "AND NOT EXISTS (SELECT FROM pg_catalog.pg_constraint AS k "
            "JOIN pg_catalog.pg_attribute AS a ON a.attrelid = c.oid AND a.attname = ? "
            "WHERE k.conrelid = c.oid AND k.conname = ? AND k.contype = 'c' AND k.convalidated "
            "AND k.conkey OPERATOR(pg_catalog.=) ARRAY[a.attnum])")
            .arg(names.join(QStringLiteral(", "))),
        {roles.schema, Column.toLower(), ConstraintName()});
    if (!missing)
        return std::nullopt;
    return *missing == 0;
}

void ElementNumberBound::describe(QList<DbError>& errors)
{
    // The row as the server gives it: the key's columns first, in the
    // order the tables define them, then the value, cut short.
    static const QRegularExpression row(
        QStringLiteral("Failing row contains \\(([^,]*), ([^,]*), ([^,]*), ([^,]*), ([^,]*), "));
    const QString name = ConstraintName();
    for (DbError& entry : errors) {
        if (!entry.description.contains(name))
            continue;
        const QRegularExpressionMatch key = row.match(entry.description);
        entry.description =
            QStringLiteral("An element value the statement writes%1 holds a number longer than an "
                           "element value may hold: more than %2 digits and points in a row, or "
                           "an exponent of more than %3 digits after a number")
                .arg(key.hasMatch()
                         ? QStringLiteral(" (LEA %1, fiscal year %2, period %3, column code %4, "
                                          "element %5)")
                               .arg(key.captured(1), key.captured(2), key.captured(3),
                                    key.captured(4), key.captured(5))
                         : QString(),
                     english(ElementNumber::Run), english(ElementNumber::ExponentDigits));
    }
}

} // namespace wexo::db
