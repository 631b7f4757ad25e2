#include "GuardRoles.h"

#include "Connection.h"
#include "DriverErrors.h"
#include "SqlScanner.h"
#include "SqlText.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace wexo::db {

namespace {

// Role names are limited to 63 bytes: a part of each name, in the
// characters an unquoted identifier keeps as written.
QString readablePart(const QString& name)
{
    constexpr qsizetype Length = 16;
    QString part;
    for (const QChar c : name.toLower()) {
        if (part.size() == Length)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            part += c;
    }
    return part;
}

QString quotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString signature(const QString& function)
{
    return function + (function.endsWith(QLatin1String("_read"))
                           ? QStringLiteral("(text, text[], boolean)")
                           : QStringLiteral("(text, text[])"));
}

// The body's first steps: refuse to run when the function is no longer what
// the creation made; end a prepared statement a failed call left behind
// (prepared statements outlive a rollback).
QString bodyStart(const QString& function, const QString& owner)
{
    return QStringLiteral(
               "  IF NOT EXISTS (SELECT FROM pg_catalog.pg_proc AS f\n"
               "      WHERE f.oid = %1::pg_catalog.regprocedure\n"
               "        AND f.proowner = %2::pg_catalog.regrole\n"
               "        AND f.prosecdef AND f.proconfig IS NULL AND f.proacl IS NOT NULL\n"
               "        AND NOT EXISTS (SELECT FROM pg_catalog.aclexplode(f.proacl) AS a\n"
               "                        WHERE a.grantee <> f.proowner)) THEN\n"
               "    RAISE EXCEPTION 'The function % was changed; it runs nothing until "
               "wexo-createdb --roles makes it again', %1;\n"
               "  END IF;\n"
               "  IF EXISTS (SELECT FROM pg_catalog.pg_prepared_statements\n"
               "             WHERE name = 'wexo_guarded') THEN\n"
               "    DEALLOCATE wexo_guarded;\n"
               "  END IF;\n")
        .arg(QuoteLiteral(signature(function)), QuoteLiteral(owner));
}

// The statement's values as the arguments of EXECUTE, each a literal the
// server quoted, so that it takes the type the statement gives its marker.
const QString Arguments = QStringLiteral(
    "  arguments text := coalesce('(' || (\n"
    "      SELECT pg_catalog.string_agg(pg_catalog.quote_nullable(v), ', ' ORDER BY i)\n"
    "      FROM pg_catalog.unnest(params) WITH ORDINALITY AS p(v, i)) || ')', '');\n");

// A statement with values goes into a PREPARE so that they are typed by
// their use, as a driver's bound values are; a newline ends a comment the
// statement ends in. Asked for the shape, the function returns a row (name,
// type) for each column of the query, which a query of no rows gives: the
// names from its row as JSON, the types as pg_typeof reads them beside a row
// of nulls.
QString readFunctionSql(const QString& function, const QString& owner)
{
    return QStringLiteral(
               "CREATE FUNCTION %1(statement text, params text[], shape boolean)\n"
               "RETURNS SETOF record LANGUAGE plpgsql SECURITY DEFINER AS $wexo$\n"
               "DECLARE\n%2"
               "  query text := statement || E'\\n';\n"
               "  empty record;\n"
               "  names text[];\n"
               "  types text[];\n"
               "BEGIN\n%3"
               "  IF shape THEN\n"
               "    query := 'SELECT * FROM (' || statement || E'\\n) AS q LIMIT 0';\n"
               "  END IF;\n"
               "  IF arguments <> '' THEN\n"
               "    EXECUTE 'PREPARE wexo_guarded AS ' || query;\n"
               "    query := 'EXECUTE wexo_guarded' || arguments;\n"
               "  END IF;\n"
               "  IF NOT shape THEN\n"
               "    RETURN QUERY EXECUTE query;\n"
               "  ELSE\n"
               "    EXECUTE query INTO empty;\n"
               "    names := ARRAY(SELECT f.key FROM pg_catalog.json_each(\n"
               "        pg_catalog.row_to_json(empty)) WITH ORDINALITY AS f(key, value, i)\n"
               "        ORDER BY f.i);\n"
               "    IF arguments <> '' THEN\n"
               "      DEALLOCATE wexo_guarded;\n"
               "    END IF;\n"
               "    query := (SELECT 'SELECT ARRAY[' ||\n"
               "        pg_catalog.string_agg('pg_catalog.pg_typeof(q.c' || i || ')::text', ', '\n"
               "            ORDER BY i) ||\n"
               "        '] FROM (SELECT 1) AS one LEFT JOIN (SELECT * FROM (' || statement ||\n"
               "        E'\\n) AS q0 LIMIT 0) AS q(' ||\n"
               "        pg_catalog.string_agg('c' || i, ', ' ORDER BY i) || ') ON true'\n"
               "      FROM pg_catalog.generate_series(1, pg_catalog.cardinality(names)) AS i);\n"
               "    IF arguments <> '' THEN\n"
               "      EXECUTE 'PREPARE wexo_guarded AS ' || query;\n"
               "      query := 'EXECUTE wexo_guarded' || arguments;\n"
               "    END IF;\n"
               "    IF query IS NOT NULL THEN\n"
               "      EXECUTE query INTO types;\n"
               "    END IF;\n"
               "    RETURN QUERY SELECT n, t FROM unnest(names, types) AS c(n, t);\n"
               "  END IF;\n"
               "  IF arguments <> '' THEN\n"
               "    DEALLOCATE wexo_guarded;\n"
               "  END IF;\n"
               "END\n"
               "$wexo$")
        .arg(function, Arguments, bodyStart(function, owner));
}

QString writeFunctionSql(const QString& function, const QString& owner)
{
    return QStringLiteral("CREATE FUNCTION %1(statement text, params text[]) RETURNS bigint\n"
                          "LANGUAGE plpgsql SECURITY DEFINER AS $wexo$\n"
                          "DECLARE\n%2"
                          "  query text := 'WITH wexo_changed AS (' || statement ||\n"
                          "      E'\\nRETURNING 1) SELECT pg_catalog.count(*) FROM wexo_changed';\n"
                          "  changed bigint;\n"
                          "BEGIN\n%3"
                          "  IF arguments <> '' THEN\n"
                          "    EXECUTE 'PREPARE wexo_guarded AS ' || query;\n"
                          "    query := 'EXECUTE wexo_guarded' || arguments;\n"
                          "  END IF;\n"
                          "  EXECUTE query INTO changed;\n"
                          "  IF arguments <> '' THEN\n"
                          "    DEALLOCATE wexo_guarded;\n"
                          "  END IF;\n"
                          "  RETURN changed;\n"
                          "END\n"
                          "$wexo$")
        .arg(function, Arguments, bodyStart(function, owner));
}

QString bareName(const QString& table)
{
    return table.mid(table.lastIndexOf(u'.') + 1);
}

} // namespace

bool GuardRoles::complete() const
{
    return existing.contains(reader) && existing.contains(writer) && functionsExist;
}

QString GuardRoles::readFunction() const
{
    return quotedName(schema) + QStringLiteral(".wexo_guarded_read");
}

QString GuardRoles::writeFunction() const
{
    return quotedName(schema) + QStringLiteral(".wexo_guarded_write");
}

const QStringList& GuardRoles::writableTables()
{
    static const QStringList tables{QStringLiteral("USERGL"), QStringLiteral("USERELEMENT")};
    return tables;
}

GuardRoles GuardRoles::named(const QString& database, const QString& schema)
{
    // The digest tells apart the names whose readable parts are alike.
    const QByteArray digest = QCryptographicHash::hash((database + QChar(0) + schema).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(10);
    const QString stem =
        QStringLiteral("wexo_%1_%2_%3_")
            .arg(readablePart(database), readablePart(schema), QString::fromLatin1(digest));
    GuardRoles roles;
    roles.reader = stem + QStringLiteral("read");
    roles.writer = stem + QStringLiteral("write");
    roles.program = stem + QStringLiteral("user");
    roles.schema = schema;
    return roles;
}

std::optional<GuardRoles> GuardRoles::of(Connection& connection)
{
    QSqlQuery query(connection.database());
    const auto failed = [&] {
        connection.SetErrors(
            {DriverErrors::fromSqlError(query.lastError(), connection.ErrorSource())});
        return std::nullopt;
    };
    if (!query.exec(QStringLiteral("SELECT current_database(), current_schema()")) || !query.next())
        return failed();
    GuardRoles roles = named(query.value(0).toString(), query.value(1).toString());
    if (!query.prepare(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname IN (?, ?, ?)")))
        return failed();
    query.addBindValue(roles.reader);
    query.addBindValue(roles.writer);
    query.addBindValue(roles.program);
    if (!query.exec())
        return failed();
    while (query.next())
        roles.existing.append(query.value(0).toString());
    if (!query.prepare(QStringLiteral(
            "SELECT count(*) FROM pg_catalog.pg_proc AS p JOIN pg_catalog.pg_roles AS r ON "
            "r.oid = p.proowner WHERE (p.oid = pg_catalog.to_regprocedure(?) AND r.rolname = ?) "
            "OR (p.oid = pg_catalog.to_regprocedure(?) AND r.rolname = ?)")))
        return failed();
    query.addBindValue(signature(roles.readFunction()));
    query.addBindValue(roles.reader);
    query.addBindValue(signature(roles.writeFunction()));
    query.addBindValue(roles.writer);
    if (!query.exec() || !query.next())
        return failed();
    roles.functionsExist = query.value(0).toInt() == 2;
    return roles;
}

QString GuardRoles::numberedMarkers(const QString& sql)
{
    QString numbered;
    qsizetype copied = 0;
    int number = 0;
    for (const SqlScanner::Token& token :
         SqlScanner::tokens(sql, SqlScanner::Dialect::PostgreSQL)) {
        if (!token.isSymbol(sql, u'?'))
            continue;
        numbered += QStringView(sql).mid(copied, token.start - copied);
        numbered += u'$' + QString::number(++number);
        copied = token.start + token.length;
    }
    return numbered + sql.mid(copied);
}

QString GuardRoles::arrayLiteral(const QVariantList& values)
{
    QStringList elements;
    for (const QVariant& value : values) {
        if (value.isNull()) {
            elements.append(QStringLiteral("NULL"));
            continue;
        }
        QString text = ValueText(value);
        text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        elements.append(u'"' + text + u'"');
    }
    return u'{' + elements.join(u',') + u'}';
}

QString GuardRoles::shapeQuery() const
{
    return QStringLiteral(
               "SELECT name, type FROM %1(?, ?::text[], true) AS c(name text, type text)")
        .arg(readFunction());
}

QString GuardRoles::readQuery(const QList<std::pair<QString, QString>>& columns) const
{
    QStringList names;
    QStringList definitions;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names.append(QStringLiteral("c%1 AS %2").arg(i + 1).arg(quotedName(columns[i].first)));
        // A type as the server writes its name: quoted where it must be.
        definitions.append(QStringLiteral("c%1 %2").arg(i + 1).arg(columns[i].second));
    }
    return QStringLiteral("SELECT %1 FROM %2(?, ?::text[], false) AS c(%3)")
        .arg(names.join(QStringLiteral(", ")), readFunction(),
             definitions.join(QStringLiteral(", ")));
}

QString GuardRoles::grantStatement(const QString& login) const
{
    return QStringLiteral("GRANT %1 TO %2").arg(program, quotedName(login));
}

QStringList GuardRoles::setUpStatements(const QStringList& tables) const
{
    QStringList statements;
    for (const QString& role : {reader, writer, program}) {
        if (!existing.contains(role))
            statements.append(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    }
    const QString both = reader + QStringLiteral(", ") + writer;
    const QString schemaName = quotedName(schema);
    statements.append(
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2, %3").arg(schemaName, both, program));
    for (const QString& table : tables) {
        statements.append(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, both));
        if (writableTables().contains(bareName(table), Qt::CaseInsensitive))
            statements.append(
                QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, writer));
        statements.append(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, program));
    }
    statements.append(QStringLiteral("GRANT %1 TO %2").arg(both, program));
    statements.append(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(program));
    const std::pair<QString, QString> functions[] = {
        {readFunction(), readFunctionSql(readFunction(), reader)},
        {writeFunction(), writeFunctionSql(writeFunction(), writer)},
    };
    for (const auto& [function, definition] : functions) {
        statements.append(QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(signature(function)));
        statements.append(definition);
        statements.append(
            QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(signature(function)));
    }
    // A new owner must be able to create in the schema; the roles may only
    // while they take the functions over.
    statements.append(QStringLiteral("GRANT CREATE ON SCHEMA %1 TO %2").arg(schemaName, both));
    statements.append(
        QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(signature(readFunction()), reader));
    statements.append(
        QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(signature(writeFunction()), writer));
    statements.append(QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(schemaName, both));
    return statements;
}

} // namespace wexo::db
