/*
 * Builds and checks a PostgreSQL row trigger that refuses a row when the writing role is the
 * current user and some column's text form is longer than Length characters. setUpStatements makes
 * the plpgsql function once, then drops and recreates the trigger on each given table whose bare
 * name is among GuardRoles::writableTables. current asks the catalog whether any table in the
 * schema that the writer may insert into or update lacks that exact trigger and function. Both
 * build the function's source with body, so any change to body leaves existing servers reported as
 * not current until set up again.
 */
#include "WriteTextBound.h"

#include "CatalogCount.h"
#include "GuardRoles.h"
#include "SqlText.h"

#include <QLocale>

namespace wexo::db {

namespace {

QString function(const GuardRoles& roles)
{
    // The schema-qualified function name, shared by the trigger's creation and by current's lookup
    // of the procedure.
    return roles.inSchema(WriteTextBound::TriggerName());
}

// Every value of the row as text: its columns whatever their names. Each
// catalog object is named with its schema, so that nothing of the session's
// own stands for it.
QString body(const GuardRoles& roles)
{
    // to_jsonb(NEW) gives each column as a JSON value and jsonb_each_text gives its text, so every
    // column of the row is measured, whatever its type. The third argument formats Length with US
    // English grouping for the message, as 32,767.
    return QStringLiteral("\nBEGIN\n"
                          "  IF CURRENT_USER = %1 AND EXISTS (SELECT FROM\n"
                          "      pg_catalog.jsonb_each_text(pg_catalog.to_jsonb(NEW)) AS v\n"
                          "      WHERE pg_catalog.char_length(v.value) > %2) THEN\n"
                          "    RAISE EXCEPTION 'A text the statement writes is longer than the %3 "
                          "characters that a template statement may write';\n"
                          "  END IF;\n"
                          "  RETURN NEW;\n"
                          "END\n")
        .arg(QuoteLiteral(roles.writer))
        .arg(WriteTextBound::Length)
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(WriteTextBound::Length));
}

} // namespace

QString WriteTextBound::TriggerName()
{
    return QStringLiteral("wexo_write_text_bound");
}

QStringList WriteTextBound::setUpStatements(const GuardRoles& roles, const QStringList& tables)
{
    // Dollar quoting with the $wexo$ tag holds the body, so its single quotes need no doubling.
    QStringList statements{QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $wexo$%2$wexo$")
                               .arg(function(roles), body(roles))};
    for (const QString& table : tables) {
        // Only the name after the last dot is checked, case-insensitively: "WEXO.LEA" and "lea"
        // both check "LEA". A name with no dot stays whole, because lastIndexOf gives -1.
        const QString bare = table.mid(table.lastIndexOf(u'.') + 1);
        if (!GuardRoles::writableTables().contains(bare, Qt::CaseInsensitive))
            continue;
        // Dropping first lets the trigger be created again with the current definition, since
        // CREATE TRIGGER fails when one of that name already exists on the table.
        statements.append(
            QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(TriggerName(), table));
        statements.append(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR "
                                         "EACH ROW EXECUTE FUNCTION %3()")
                              .arg(TriggerName(), table, function(roles)));
    }
    return statements;
}

std::optional<bool> WriteTextBound::current(Connection& connection, const GuardRoles& roles)
{
    // With no writing role yet, the trigger is reported as not current.
    if (!roles.existing.contains(roles.writer))
        return false;
    // tgtype 23: for each row, before, on insert and on update (of any
    // column: tgattr empty); enabled as the origin's (O), with no WHEN.
    const std::optional<qint64> missing = CatalogCount(
        connection,
        QStringLiteral(
            "SELECT pg_catalog.count(*) FROM pg_catalog.pg_class AS c "
            "JOIN pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace "
            "WHERE n.nspname = ? AND c.relkind IN ('r', 'p') "
            "AND (pg_catalog.has_table_privilege(?, c.oid, 'INSERT') "
            "OR pg_catalog.has_table_privilege(?, c.oid, 'UPDATE')) "
            "AND NOT EXISTS (SELECT FROM pg_catalog.pg_trigger AS t "
            "JOIN pg_catalog.pg_proc AS p ON p.oid = t.tgfoid "
            "WHERE t.tgrelid = c.oid AND t.tgname = ? AND t.tgenabled = 'O' AND t.tgtype = 23 "
            "AND t.tgqual IS NULL AND t.tgnargs = 0 AND t.tgattr = ''::pg_catalog.int2vector "
            "AND NOT t.tgisinternal "
            "AND p.oid = pg_catalog.to_regprocedure(?) AND p.prosrc = ? AND NOT p.prosecdef "
            "AND p.proconfig IS NULL AND p.prolang = (SELECT l.oid FROM pg_catalog.pg_language "
            "AS l WHERE l.lanname = 'plpgsql'))"),
        {roles.schema, roles.writer, roles.writer, TriggerName(),
         function(roles) + QStringLiteral("()"), body(roles)});
    // No count means the query failed. Otherwise the setup is current only when no table is
    // missing the trigger.
    if (!missing)
        return std::nullopt;
    return *missing == 0;
}

} // namespace wexo::db
