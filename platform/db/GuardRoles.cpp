#include "GuardRoles.h"

#include "Connection.h"
#include "DriverErrors.h"
#include "ElementNumberBound.h"
#include "GuardPlan.h"
#include "ReadBound.h"
#include "SqlScanner.h"
#include "SqlText.h"
#include "WriteTextBound.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// A value as a literal of the text the server reads: a backslash doubled
// in an escape string, so that it holds whatever standard_conforming_strings
// says; null stays null.
QString literal(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text = ValueText(value);
    if (!text.contains(u'\\'))
        return QuoteLiteral(text);
    return u'E' + QuoteLiteral(text.replace(u'\\', QStringLiteral("\\\\")));
}

bool isRead(const QString& function)
{
    return function.endsWith(QLatin1String("_read"));
}

// The arguments as the functions take them; each type named with its
// schema, so that no type of the session's temporary schema stands for it.
QString signature(const QString& function)
{
    return function + (isRead(function) ? QStringLiteral("(pg_catalog.text, pg_catalog.bool, "
                                                         "pg_catalog.int8, pg_catalog.text)")
                                        : QStringLiteral("(pg_catalog.text, pg_catalog.text)"));
}

// The functions of older layouts: one that took the values apart, a read
// that took no bound of rows, and those that walked the plan themselves.
QStringList olderSignatures(const QString& function)
{
    if (!isRead(function))
        return {function + QStringLiteral("(text, text[])"),
                function + QStringLiteral("(pg_catalog.text)")};
    return {function + QStringLiteral("(text, text[], boolean)"),
            function + QStringLiteral("(pg_catalog.text, pg_catalog.bool)"),
            function + QStringLiteral("(pg_catalog.text, pg_catalog.bool, pg_catalog.int8)")};
}

// Where a body names its own digest: the MD5 of the body without it.
const QString DigestMark = QStringLiteral("@digest@");

// The body with its digest in place, so that it can check its own text
// (pg_proc.prosrc) without holding it.
QString withDigest(QString body)
{
    const QByteArray digest =
        QCryptographicHash::hash(QString(body).remove(DigestMark).toUtf8(), QCryptographicHash::Md5)
            .toHex();
    return body.replace(DigestMark, QString::fromLatin1(digest));
}

// The body's first step: refuse to run when the function is no longer all
// that the creation made it (only the program's role may call it besides its
// owner), its role may create temporary objects, or another role may act as
// its role (a member of it could make the function another one).
QString bodyStart(const QString& function, const QString& owner, const QString& program)
{
    return QStringLiteral(
               "  IF NOT EXISTS (SELECT FROM pg_catalog.pg_proc AS f\n"
               "      WHERE f.oid = %1::pg_catalog.regprocedure\n"
               "        AND f.proowner = %2::pg_catalog.regrole\n"
               "        AND f.prosecdef AND f.provolatile = 'v' AND f.proparallel = 'u'\n"
               "        AND NOT f.proisstrict AND NOT f.proleakproof\n"
               "        AND f.procost = 100 AND f.prorows = 1000 AND f.proconfig IS NULL\n"
               "        AND f.prolang = (SELECT l.oid FROM pg_catalog.pg_language AS l\n"
               "                         WHERE l.lanname = 'plpgsql')\n"
               "        AND f.proacl IS NOT NULL\n"
               "        AND NOT EXISTS (SELECT FROM pg_catalog.aclexplode(f.proacl) AS a\n"
               "                        WHERE a.grantee <> f.proowner\n"
               "                          AND (a.grantee <> %5::pg_catalog.regrole\n"
               "                               OR a.privilege_type <> 'EXECUTE' OR "
               "a.is_grantable))\n"
               "        AND NOT EXISTS (SELECT FROM pg_catalog.pg_auth_members AS m\n"
               "                        WHERE m.roleid = f.proowner)\n"
               "        AND pg_catalog.md5(pg_catalog.replace(f.prosrc, '%3', '')) = '%3')\n"
               "     OR pg_catalog.has_database_privilege(pg_catalog.current_database(),\n"
               "                                          'TEMPORARY') THEN\n"
               "    RAISE EXCEPTION 'The function % %', %1, %4;\n"
               "  END IF;\n")
        .arg(QuoteLiteral(signature(function)), QuoteLiteral(owner), DigestMark,
             QuoteLiteral(GuardRoles::ChangedMark), QuoteLiteral(program));
}

// A statement is planned before it runs, under the role, through a cursor,
// as the run will plan it, with no estimate of rows or costs in the plan:
// asked with no digest (checked empty), the function hands the plan over to the
// program, which walks it (GuardPlan) and refuses a statement whose hash
// tables would hold anything but stored columns; a plan longer than the
// program reads is refused here, before it is sent. Asked with the digest
// of the plan the program checked, the function plans the statement again
// and runs it only when the plan is the same, so that what runs is what
// was checked even where the tables' statistics or the session's settings
// changed between the calls. Nothing of the statement runs before this.
QString planStep(const QString& planned)
{
    return QStringLiteral(
               "  FOR plan_json IN EXECUTE 'EXPLAIN (VERBOSE, COSTS OFF, FORMAT JSON) ' || %1 "
               "LOOP\n"
               "  END LOOP;\n"
               "  plan_text := plan_json;\n"
               "  IF checked IS NULL OR checked OPERATOR(pg_catalog.=) '' THEN\n"
               "    IF pg_catalog.length(plan_text) > %2 THEN\n"
               "      RAISE EXCEPTION USING ERRCODE = 'program_limit_exceeded', MESSAGE = %3;\n"
               "    END IF;\n"
               "    RETURN QUERY SELECT plan_text, pg_catalog.md5(plan_text);\n"
               "    RETURN;\n"
               "  END IF;\n"
               "  IF pg_catalog.md5(plan_text) OPERATOR(pg_catalog.<>) checked THEN\n"
               "    RAISE EXCEPTION USING ERRCODE = 'object_not_in_prerequisite_state',\n"
               "      MESSAGE = %4;\n"
               "  END IF;\n")
        .arg(planned, QString::number(GuardPlan::Characters),
             QuoteLiteral(GuardPlan::pastCharactersText()),
             QuoteLiteral(QStringLiteral(
                 "The statement's plan changed between its check and its run (the tables' "
                 "statistics changed meanwhile): nothing of it ran. Load or save the form again")));
}

// A read opens the statement only as a cursor, which the server refuses for
// a text of more than one statement before running any of it. It fetches
// the rows one at a time and hands back no more than row_limit of them,
// making none after the last; it fails as soon as the rows it kept take
// more than a template may read, counted as the program counts their text
// (two bytes a character), so that a result the program could not hold is
// never sent, whatever one value or all of them take. Asked for the shape,
// the function returns a row (name, type) for each column of the query,
// which a run of no rows gives: the names from its row as JSON, the types
// as pg_typeof reads them beside a row of nulls, each named with its
// schema. A newline ends a comment the statement ends in. The plan is
// checked for either: a run of no rows still computes the statement's
// LIMIT where it joins the row of nulls, and its subqueries with it.
// Asked with no digest of its plan, it hands over the plan (planStep).
const QString ReadBody = QStringLiteral(
    "\nDECLARE\n"
    "  c refcursor;\n"
    "  r record;\n"
    "  kept bigint := 0;\n"
    "  bytes bigint := 0;\n"
    "  names text[];\n"
    "  types oid[];\n"
    "  plan_json json;\n"
    "  plan_text text;\n"
    "BEGIN\n%1%4"
    "  IF NOT shape THEN\n"
    "    OPEN c NO SCROLL FOR EXECUTE statement;\n"
    "    WHILE kept < row_limit LOOP\n"
    "      FETCH c INTO r;\n"
    "      EXIT WHEN NOT FOUND;\n"
    "      bytes := bytes + 2 * pg_catalog.length(r::pg_catalog.text);\n"
    "      IF bytes > %2 THEN\n"
    "        RAISE EXCEPTION USING ERRCODE = 'program_limit_exceeded', MESSAGE = %3;\n"
    "      END IF;\n"
    "      RETURN NEXT r;\n"
    "      kept := kept + 1;\n"
    "    END LOOP;\n"
    "    CLOSE c;\n"
    "    RETURN;\n"
    "  END IF;\n"
    "  OPEN c FOR EXECUTE 'SELECT * FROM (' || statement || E'\\n) AS q LIMIT 0';\n"
    "  FETCH c INTO r;\n"
    "  CLOSE c;\n"
    "  names := ARRAY(SELECT f.key FROM pg_catalog.json_each(pg_catalog.row_to_json(r))\n"
    "      WITH ORDINALITY AS f(key, value, i) ORDER BY f.i);\n"
    "  IF pg_catalog.cardinality(names) = 0 THEN\n"
    "    RETURN;\n"
    "  END IF;\n"
    "  OPEN c FOR EXECUTE (SELECT 'SELECT ARRAY[' ||\n"
    "      pg_catalog.string_agg('pg_catalog.pg_typeof(q.c' || i || ')::pg_catalog.oid',\n"
    "          ', ' ORDER BY i) ||\n"
    "      '] FROM (SELECT 1) AS one LEFT JOIN (SELECT * FROM (' || statement ||\n"
    "      E'\\n) AS q0 LIMIT 0) AS q(' ||\n"
    "      pg_catalog.string_agg('c' || i, ', ' ORDER BY i) || ') ON true'\n"
    "    FROM pg_catalog.generate_series(1, pg_catalog.cardinality(names)) AS i);\n"
    "  FETCH c INTO types;\n"
    "  CLOSE c;\n"
    "  RETURN QUERY SELECT c.n, pg_catalog.quote_ident(s.nspname) || '.' ||\n"
    "      pg_catalog.quote_ident(t.typname)\n"
    "    FROM ROWS FROM (pg_catalog.unnest(names), pg_catalog.unnest(types))\n"
    "      WITH ORDINALITY AS c(n, o, i)\n"
    "    JOIN pg_catalog.pg_type AS t ON t.oid = c.o\n"
    "    JOIN pg_catalog.pg_namespace AS s ON s.oid = t.typnamespace\n"
    "    ORDER BY c.i;\n"
    "END\n");

// A write, too, is opened only as a cursor, the statement as it stands
// with a RETURNING clause after it that gives a row for each row it
// changed, counted here. Nothing stands before the text, so no text closes
// what the function puts around it: the server refuses a text of more than
// one statement, or of any other than INSERT, UPDATE or DELETE, before
// running any of it. A text that begins with anything but one of those
// words (blanks aside) is refused first: a WITH before the statement may
// change rows as well, which the server allows nowhere else in it. Asked
// with no digest of its plan, it hands over the plan (planStep). A large
// object the statement made outlives its transaction, and only its owner
// (the role, which no login may act as) may remove it: the function removes
// its role's large objects once the statement has run.
const QString WriteBody = QStringLiteral(
    "\nDECLARE\n"
    "  r record;\n"
    "  changed bigint := 0;\n"
    "  plan_json json;\n"
    "  plan_text text;\n"
    "BEGIN\n%1"
    "  IF statement OPERATOR(pg_catalog.!~*)\n"
    "      E'^[ \\t\\n\\r\\f]*(insert|update|delete)\\\\M' THEN\n"
    "    RAISE EXCEPTION %2;\n"
    "  END IF;\n%3"
    "  FOR r IN EXECUTE statement || E'\\nRETURNING 1' LOOP\n"
    "    changed := changed + 1;\n"
    "  END LOOP;\n"
    "  PERFORM pg_catalog.lo_unlink(m.oid) FROM pg_catalog.pg_largeobject_metadata AS m\n"
    "    WHERE m.lomowner OPERATOR(pg_catalog.=) %4::pg_catalog.regrole::pg_catalog.oid;\n"
    "  RETURN QUERY SELECT changed;\n"
    "END\n");

// The body of a function as its creation makes it, owned by owner and
// called by the program's role.
QString body(const QString& function, const QString& owner, const QString& program)
{
    const QString start = bodyStart(function, owner, program);
    if (!isRead(function))
        return withDigest(WriteBody.arg(
            start,
            QuoteLiteral(
                QStringLiteral("A template statement may only insert, update or delete rows")),
            planStep(QStringLiteral("statement || E'\\nRETURNING 1'")), QuoteLiteral(owner)));
    return withDigest(ReadBody.arg(start, QString::number(ReadBound::TemplateBytes),
                                   QuoteLiteral(ReadBound::pastBytesText(ReadBound::TemplateBytes)),
                                   planStep(QStringLiteral("statement"))));
}

QString definition(const QString& function, const QString& owner, const QString& program)
{
    const QString head =
        isRead(function)
            ? QStringLiteral("CREATE FUNCTION %1(statement text, shape boolean, row_limit bigint, "
                             "checked text) RETURNS SETOF record\n")
            : QStringLiteral("CREATE FUNCTION %1(statement text, checked text) RETURNS SETOF "
                             "record\n");
    return head.arg(function) + QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER AS $wexo$") +
           body(function, owner, program) + QStringLiteral("$wexo$");
}

QString bareName(const QString& table)
{
    return table.mid(table.lastIndexOf(u'.') + 1);
}

} // namespace

bool GuardRoles::complete() const
{
    return existing.contains(reader) && existing.contains(writer) && functionsCurrent;
}

QString GuardRoles::inSchema(const QString& name) const
{
    return quotedName(schema) + u'.' + name;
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
    roles.database = database;
    roles.schema = schema;
    return roles;
}

QString GuardRoles::schemaQuery(const QString& ownerPrefix)
{
    return ownerPrefix.isEmpty() ? QStringLiteral("SELECT pg_catalog.current_schema() AS name")
                                 : QStringLiteral("SELECT (pg_catalog.parse_ident(?))[1] AS name");
}

QString GuardRoles::tablesOwnerQuery(const QString& schemaName)
{
    // In a schema the login was given (public, owned by pg_database_owner,
    // or one an administrator made) the schema's owner need not be the
    // tables' one: VERSION, which every database of the program has, names
    // the login that made them.
    return QStringLiteral(
               "SELECT pg_catalog.pg_get_userbyid(COALESCE((SELECT c.relowner FROM "
               "pg_catalog.pg_class AS c WHERE c.relnamespace = n.oid AND c.relname = 'version' "
               "AND c.relkind = 'r'), n.nspowner)) FROM pg_catalog.pg_namespace AS n WHERE "
               "n.nspname = %1")
        .arg(schemaName);
}

std::optional<GuardRoles> GuardRoles::of(Connection& connection)
{
    const QString prefix = connection.OwnerPrefix();
    QSqlQuery query(connection.database());
    const bool prepared =
        query.prepare(QStringLiteral("SELECT pg_catalog.current_database(), s.name FROM (%1) AS s")
                          .arg(schemaQuery(prefix)));
    if (prepared && !prefix.isEmpty())
        query.addBindValue(prefix.chopped(1));
    if (!prepared || !query.exec() || !query.next()) {
        connection.SetErrors(
            {DriverErrors::fromSqlError(query.lastError(), connection.ErrorSource())});
        return std::nullopt;
    }
    GuardRoles roles = named(query.value(0).toString(), query.value(1).toString());
    if (!roles.readAgain(connection))
        return std::nullopt;
    return roles;
}

bool GuardRoles::readAgain(Connection& connection)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // Both functions as this program makes them, compared with its own copy
    // (the digest a body holds proves nothing: whoever replaces the body
    // can compute it again), owned by roles that have no more rights than
    // the creation gave them and that no other role may act as, and callable
    // by the program's role alone; and how many functions of older layouts
    // the schema still holds.
    const QStringList older = olderSignatures(readFunction()) + olderSignatures(writeFunction());
    const bool prepared = query.prepare(
        QStringLiteral(
            "SELECT (SELECT pg_catalog.pg_get_userbyid(n.nspowner) FROM pg_catalog.pg_namespace AS "
            "n "
            "WHERE n.nspname = ?), "
            "(SELECT pg_catalog.string_agg(r.rolname, ',') FROM pg_catalog.pg_roles AS r "
            "WHERE r.rolname IN (?, ?, ?)), "
            "(SELECT pg_catalog.count(*) FROM pg_catalog.pg_proc AS p "
            "JOIN pg_catalog.pg_roles AS r ON r.oid = p.proowner "
            "JOIN pg_catalog.pg_roles AS u ON u.rolname = ? "
            "WHERE p.prokind = 'f' AND p.prosecdef AND p.provolatile = 'v' AND p.proparallel = 'u' "
            "AND NOT p.proisstrict AND NOT p.proleakproof AND p.procost = 100 "
            "AND p.proconfig IS NULL AND p.probin IS NULL AND p.proargmodes IS NULL "
            "AND p.pronargdefaults = 0 AND p.protrftypes IS NULL "
            "AND p.prosupport::pg_catalog.oid = 0 "
            "AND p.prolang = (SELECT l.oid FROM pg_catalog.pg_language AS l "
            "WHERE l.lanname = 'plpgsql') "
            "AND p.proacl IS NOT NULL AND NOT EXISTS (SELECT FROM pg_catalog.aclexplode(p.proacl) "
            "AS a WHERE a.grantee <> p.proowner AND NOT (a.grantee = u.oid AND a.privilege_type = "
            "'EXECUTE' AND NOT a.is_grantable)) "
            "AND EXISTS (SELECT FROM pg_catalog.aclexplode(p.proacl) AS a WHERE a.grantee = u.oid "
            "AND a.privilege_type = 'EXECUTE') "
            "AND NOT r.rolsuper AND NOT r.rolcanlogin AND NOT r.rolcreaterole AND NOT "
            "r.rolcreatedb "
            "AND NOT r.rolreplication AND NOT r.rolbypassrls "
            "AND NOT EXISTS (SELECT FROM pg_catalog.pg_auth_members AS m WHERE m.member = r.oid "
            "OR m.roleid = r.oid) "
            "AND NOT pg_catalog.has_database_privilege(r.oid, pg_catalog.current_database(), "
            "'TEMPORARY') "
            "AND p.proretset AND p.prorows = 1000 "
            "AND p.prorettype = 'pg_catalog.record'::pg_catalog.regtype "
            "AND ((p.oid = pg_catalog.to_regprocedure(?) AND r.rolname = ? AND p.prosrc = ?) "
            "OR (p.oid = pg_catalog.to_regprocedure(?) AND r.rolname = ? AND p.prosrc = ?))), "
            "(SELECT pg_catalog.count(*) FROM pg_catalog.pg_proc AS p "
            "WHERE p.oid IN (%1))")
            .arg(QStringList(older.size(), QStringLiteral("pg_catalog.to_regprocedure(?)"))
                     .join(QStringLiteral(", "))));
    if (prepared) {
        query.addBindValue(schema);
        query.addBindValue(reader);
        query.addBindValue(writer);
        query.addBindValue(program);
        query.addBindValue(program);
        for (const auto& [function, owner] :
             {std::pair{readFunction(), reader}, std::pair{writeFunction(), writer}}) {
            query.addBindValue(signature(function));
            query.addBindValue(owner);
            query.addBindValue(body(function, owner, program));
        }
        for (const QString& each : older)
            query.addBindValue(each);
    }
    if (!prepared || !query.exec() || !query.next()) {
        connection.SetErrors(
            {DriverErrors::fromSqlError(query.lastError(), connection.ErrorSource())});
        return false;
    }
    existing = query.value(1).toString().split(u',', Qt::SkipEmptyParts);
    const bool current = query.value(2).toInt() == 2;
    olderFunctions = query.value(3).toInt() > 0;
    query.finish();
    if (!query.prepare(tablesOwnerQuery(QStringLiteral("?"))))
        return false;
    query.addBindValue(schema);
    if (!query.exec()) {
        connection.SetErrors(
            {DriverErrors::fromSqlError(query.lastError(), connection.ErrorSource())});
        return false;
    }
    schemaOwner = query.next() ? query.value(0).toString() : QString();
    functionsCurrent = current;
    const std::optional<bool> bounded = WriteTextBound::current(connection, *this);
    if (!bounded)
        return false;
    const std::optional<bool> numbers = ElementNumberBound::current(connection, *this);
    if (!numbers)
        return false;
    functionsCurrent = functionsCurrent && *bounded && *numbers;
    return true;
}

const QString GuardRoles::ChangedMark =
    QStringLiteral("was changed, or its role may create temporary objects: it runs nothing "
                   "until wexo-createdb --roles makes it again");

namespace {

// A value where its marker stands: a number as a number constant (a
// negative one in parentheses, so that no operator before or after it takes
// its sign), anything else as literal gives it. A whole number is a bigint,
// as SQLite's integers are 64 bits: the server would type a small one as an
// integer, whose products past 2,147,483,647 fail where SQLite's go on.
QString filledValue(const QVariant& value)
{
    const int type = value.isNull() ? QMetaType::UnknownType : value.typeId();
    const bool whole = type == QMetaType::Int || type == QMetaType::LongLong;
    const bool number = whole || (type == QMetaType::Double && std::isfinite(value.toDouble()));
    if (!number)
        return literal(value);
    const QString text = ValueText(value) + (whole ? QStringLiteral("::int8") : QString());
    return text.startsWith(u'-') ? u'(' + text + u')' : text;
}

} // namespace

std::optional<QString> GuardRoles::FilledMarkers(const QString& sql, const QVariantList& values)
{
    qsizetype markers = 0;
    const QString filled =
        SqlScanner::replaceMarkers(sql, SqlScanner::Dialect::PostgreSQL, [&](qsizetype n) {
            markers = n + 1;
            return n < values.size() ? u' ' + filledValue(values[n]) + u' ' : QString();
        });
    if (markers != values.size())
        return std::nullopt;
    return filled;
}

QString GuardRoles::GuardedText(const Connection& connection, const QString& sql,
                                const QVariantList& values)
{
    if (connection.engine() != Connection::Engine::PostgreSQL)
        return sql;
    return FilledMarkers(sql, values).value_or(sql);
}

QString GuardRoles::planQuery(bool read) const
{
    return QStringLiteral("SELECT p.plan, p.digest FROM %1 AS p(plan pg_catalog.text, digest "
                          "pg_catalog.text)")
        .arg(read ? readFunction() + QStringLiteral("(?, false, 0, '')")
                  : writeFunction() + QStringLiteral("(?, '')"));
}

QString GuardRoles::shapeQuery() const
{
    return QStringLiteral("SELECT c.name, c.type FROM %1(?, true, 0, ?) AS c(name pg_catalog.text, "
                          "type pg_catalog.text)")
        .arg(readFunction());
}

QString GuardRoles::readQuery(const QList<std::pair<QString, QString>>& columns) const
{
    QStringList names;
    QStringList definitions;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names.append(QStringLiteral("c%1 AS %2").arg(i + 1).arg(quotedName(columns[i].first)));
        // A type as the function names it: with its schema, quoted.
        definitions.append(QStringLiteral("c%1 %2").arg(i + 1).arg(columns[i].second));
    }
    return QStringLiteral("SELECT %1 FROM %2(?, false, ?, ?) AS c(%3)")
        .arg(names.join(QStringLiteral(", ")), readFunction(),
             definitions.join(QStringLiteral(", ")));
}

QString GuardRoles::writeQuery() const
{
    return QStringLiteral("SELECT w.changed FROM %1(?, ?) AS w(changed pg_catalog.int8)")
        .arg(writeFunction());
}

QString GuardRoles::endStatement(const QList<std::pair<QString, QString>>& settings) const
{
    QStringList calls;
    for (const auto& [name, value] : settings)
        calls.append(QStringLiteral("pg_catalog.set_config(%1, %2, false)")
                         .arg(literal(name), literal(value)));
    return QStringLiteral(
               "DO $wexo$\n"
               "DECLARE\n"
               "  p text;\n"
               "BEGIN\n"
               "  EXECUTE 'CLOSE ALL';\n"
               "  EXECUTE 'UNLISTEN *';\n"
               "  EXECUTE 'DISCARD TEMP';\n"
               "  EXECUTE 'RESET ALL';\n"
               "  PERFORM %1;\n"
               "  PERFORM pg_catalog.pg_advisory_unlock_all();\n"
               "  FOR p IN SELECT pg_catalog.quote_ident(s.name)\n"
               "      FROM pg_catalog.pg_prepared_statements AS s WHERE s.from_sql LOOP\n"
               "    EXECUTE 'DEALLOCATE ' || p;\n"
               "  END LOOP;\n"
               "END\n"
               "$wexo$")
        .arg(calls.join(QStringLiteral(", ")));
}

QString GuardRoles::planSettings()
{
    return QStringLiteral("SELECT pg_catalog.set_config('enable_hashagg', 'off', true), "
                          "pg_catalog.set_config('enable_hashjoin', 'off', true)");
}

QString GuardRoles::rightsLock()
{
    return QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(2003138671)");
}

QString GuardRoles::asLoginStatement(const QString& login)
{
    return QStringLiteral("SET LOCAL ROLE %1").arg(quotedName(login));
}

QString GuardRoles::grantStatement(const QString& login) const
{
    return QStringLiteral("GRANT %1 TO %2").arg(program, quotedName(login));
}

QStringList GuardRoles::roleStatements(const QString& owner) const
{
    QStringList statements;
    for (const QString& role : {reader, writer, program}) {
        if (!existing.contains(role))
            statements.append(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    }
    // No role may act as the roles that own the functions: the program's
    // role held them up to an earlier version, and an older set-up granted
    // them to logins.
    statements.append(
        QStringLiteral("DO $wexo$\n"
                       "DECLARE\n"
                       "  m record;\n"
                       "BEGIN\n"
                       "  FOR m IN SELECT pg_catalog.quote_ident(g.rolname) AS role,\n"
                       "      pg_catalog.quote_ident(u.rolname) AS member\n"
                       "    FROM pg_catalog.pg_auth_members AS a\n"
                       "    JOIN pg_catalog.pg_roles AS g ON g.oid = a.roleid\n"
                       "    JOIN pg_catalog.pg_roles AS u ON u.oid = a.member\n"
                       "    WHERE g.rolname IN (%1, %2) LOOP\n"
                       "    EXECUTE 'REVOKE ' || m.role || ' FROM ' || m.member;\n"
                       "  END LOOP;\n"
                       "END\n"
                       "$wexo$")
            .arg(QuoteLiteral(reader), QuoteLiteral(writer)));
    statements.append(
        QStringLiteral("GRANT %1 TO %2 WITH ADMIN OPTION").arg(program, quotedName(owner)));
    // The owner makes the functions theirs (only a role that may act as
    // another may give it an object) and gives them up at the end of its
    // part (setUpStatements); the right to give them up is the admin option.
    statements.append(QStringLiteral("GRANT %1, %2 TO %3 WITH ADMIN OPTION")
                          .arg(reader, writer, quotedName(owner)));
    return statements;
}

QString GuardRoles::roleStatementsDoneQuery()
{
    return QStringLiteral(
        "SELECT (SELECT pg_catalog.count(*) FROM pg_catalog.pg_auth_members AS m JOIN "
        "pg_catalog.pg_roles AS g ON g.oid = m.roleid JOIN pg_catalog.pg_roles AS u ON u.oid = "
        "m.member WHERE g.rolname IN (?, ?, ?) AND u.rolname = ? AND m.admin_option) = 3 AND NOT "
        "EXISTS (SELECT FROM pg_catalog.pg_auth_members AS m JOIN pg_catalog.pg_roles AS g ON "
        "g.oid = m.roleid JOIN pg_catalog.pg_roles AS u ON u.oid = m.member WHERE g.rolname IN "
        "(?, ?) AND u.rolname <> ?)");
}

QStringList GuardRoles::programRights(const QString& table)
{
    const QString bare = bareName(table);
    const auto is = [&bare](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&bare](const char* name) {
            return bare.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
    };
    // A data set's rows (import, save, deletion, locks and stamps), a
    // review's log and explanations, the import log, and the validation
    // table, which the validation update rebuilds.
    if (is({"USERGL", "USERELEMENT", "EXPLANATION", "TRCLOG", "IMPORTLOG", "VALIDATION"}))
        return {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                QStringLiteral("DELETE")};
    // LEA maintenance adds and changes LEAs, and deletes none.
    if (is({"LEA"}))
        return {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE")};
    // The state's data, the checks, the forms and counties, the version:
    // shared by every agency, and only read.
    return {QStringLiteral("SELECT")};
}

QStringList GuardRoles::setUpStatements(const QStringList& tables) const
{
    QStringList statements;
    const QString both = reader + QStringLiteral(", ") + writer;
    const QString schemaName = quotedName(schema);
    statements.append(
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2, %3").arg(schemaName, both, program));
    // The rights on the tables are set anew: every role but the tables'
    // owner loses what it held (the program's role held every right on every
    // table up to an earlier version, and an older set-up gave logins rights
    // of their own), then each of the three gets what it needs.
    QStringList named;
    for (const QString& table : tables)
        named.append(QStringLiteral("pg_catalog.to_regclass(%1)").arg(QuoteLiteral(table)));
    statements.append(
        QStringLiteral(
            "DO $wexo$\n"
            "DECLARE\n"
            "  g record;\n"
            "BEGIN\n"
            "  FOR g IN SELECT DISTINCT c.oid::pg_catalog.regclass::pg_catalog.text AS t,\n"
            "      CASE WHEN a.grantee = 0 THEN 'PUBLIC'\n"
            "        ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) END AS r\n"
            "    FROM pg_catalog.pg_class AS c\n"
            "    CROSS JOIN LATERAL pg_catalog.aclexplode(c.relacl) AS a\n"
            "    WHERE c.oid IN (%1) AND a.grantee <> c.relowner LOOP\n"
            "    EXECUTE 'REVOKE ALL ON ' || g.t || ' FROM ' || g.r;\n"
            "  END LOOP;\n"
            "END\n"
            "$wexo$")
            .arg(named.join(QStringLiteral(", "))));
    for (const QString& table : tables) {
        statements.append(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, both));
        if (writableTables().contains(bareName(table), Qt::CaseInsensitive))
            statements.append(
                QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, writer));
        statements.append(
            QStringLiteral("GRANT %1 ON %2 TO %3")
                .arg(programRights(table).join(QStringLiteral(", ")), table, program));
    }
    const QString databaseName = quotedName(database);
    statements.append(rightsLock());
    statements.append(
        QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC, %2").arg(databaseName, both));
    statements.append(
        QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO %2").arg(databaseName, program));
    // A login that does not own the database takes nothing from PUBLIC, and
    // the server only warns.
    statements.append(
        QStringLiteral(
            "DO $wexo$ BEGIN IF pg_catalog.has_database_privilege(%1, "
            "pg_catalog.current_database(), 'TEMPORARY') OR "
            "pg_catalog.has_database_privilege(%2, pg_catalog.current_database(), 'TEMPORARY') "
            "THEN RAISE EXCEPTION 'The roles of template statements may still create temporary "
            "objects in this database: only its owner can take that from every role'; END IF; "
            "END $wexo$")
            .arg(QuoteLiteral(reader), QuoteLiteral(writer)));
    for (const auto& [function, owner] :
         {std::pair{readFunction(), reader}, std::pair{writeFunction(), writer}}) {
        for (const QString& older : olderSignatures(function))
            statements.append(QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(older));
        statements.append(QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(signature(function)));
        statements.append(definition(function, owner, program));
        statements.append(
            QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(signature(function)));
        // The program's role calls the function; it may not act as its owner.
        statements.append(
            QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(signature(function), program));
    }
    // A new owner must be able to create in the schema; the roles may only
    // while they take the functions over.
    statements.append(QStringLiteral("GRANT CREATE ON SCHEMA %1 TO %2").arg(schemaName, both));
    statements.append(
        QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(signature(readFunction()), reader));
    statements.append(
        QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(signature(writeFunction()), writer));
    statements.append(QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(schemaName, both));
    statements.append(WriteTextBound::setUpStatements(*this, tables));
    statements.append(ElementNumberBound::setUpStatements(tables));
    // The owner gives up the roles it took for the functions, and no role
    // at all may act as them any longer.
    statements.append(QStringLiteral("REVOKE %1 FROM %2").arg(both, quotedName(schemaOwner)));
    statements.append(
        QStringLiteral(
            "DO $wexo$ BEGIN IF EXISTS (SELECT FROM pg_catalog.pg_auth_members AS m JOIN "
            "pg_catalog.pg_roles AS g ON g.oid = m.roleid WHERE g.rolname IN (%1, %2)) THEN "
            "RAISE EXCEPTION 'A role may still act as %3 or %4, which own the functions of "
            "template statements: no role may be a member of them'; END IF; END $wexo$")
            .arg(QuoteLiteral(reader), QuoteLiteral(writer), reader, writer));
    return statements;
}

} // namespace wexo::db
