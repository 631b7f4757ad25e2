#include "GuardPlan.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace wexo::db::test {
namespace {

// A node of a plan as EXPLAIN (VERBOSE, COSTS OFF, FORMAT JSON) writes it.
QString node(const QString& fields, const QStringList& children = {})
{
    QString text = u'{' + fields;
    if (!children.isEmpty())
        text += QStringLiteral(", \"Plans\": [") + children.join(u',') + u']';
    return text + u'}';
}

QString plan(const QString& root)
{
    return QStringLiteral("[{\"Plan\": ") + root + QStringLiteral("}]");
}

// A scan of a stored table under its alias, putting out the given values.
QString scan(const QString& alias, const QString& outputs, const QString& relationship)
{
    return node(QStringLiteral("\"Node Type\": \"Seq Scan\", \"Parent Relationship\": \"%1\", "
                               "\"Relation Name\": \"lea\", \"Alias\": \"%2\", \"Output\": [%3]")
                    .arg(relationship, alias, outputs));
}

// What a hash join keeps in memory: the rows of its Hash, the inner side.
QString hashJoin(const QString& inner)
{
    return plan(node(
        QStringLiteral("\"Node Type\": \"Hash Join\", \"Output\": [\"b.leaid\"]"),
        {scan(QStringLiteral("b"), QStringLiteral("\"b.leaid\""), QStringLiteral("Outer")),
         node(QStringLiteral("\"Node Type\": \"Hash\", \"Parent Relationship\": \"Inner\", "
                             "\"Output\": [%1]")
                  .arg(inner),
              {node(QStringLiteral("\"Node Type\": \"Subquery Scan\", \"Parent Relationship\": "
                                   "\"Outer\", \"Alias\": \"s\", \"Output\": [%1]")
                        .arg(inner))})}));
}

// A subplan under a node, used by the given expression of its filter.
QString subplan(const QString& parent, const QString& uses, const QString& outputs)
{
    return plan(node(
        QStringLiteral("\"Node Type\": \"%1\", \"Output\": [\"b.leaid\"], \"Filter\": \"%2\"")
            .arg(parent, uses),
        {scan(QStringLiteral("b"), QStringLiteral("\"b.leaid\""), QStringLiteral("Outer")),
         node(QStringLiteral("\"Node Type\": \"Seq Scan\", \"Parent Relationship\": \"SubPlan\", "
                             "\"Subplan Name\": \"SubPlan 1\", \"Relation Name\": \"usergl\", "
                             "\"Alias\": \"g\", \"Output\": [%1]")
                  .arg(outputs))}));
}

// A hash table holds only columns as the tables store them: a value the
// statement builds, an aggregate or a column of a subquery in one refuses
// the plan, naming it; the same values where nothing is hashed, or hashed
// stored columns (quoted aliases too), pass.
TEST(GuardPlan, AHashTableHoldsOnlyStoredColumns)
{
    struct Case
    {
        QString plan;
        QString held;
    };
    const QString built = QStringLiteral("\"(repeat('x'::text, 10) || g.leaid)\"");
    const Case cases[] = {
        {plan(scan(QStringLiteral("b"), built, QStringLiteral("Outer"))), QString()},
        {hashJoin(QStringLiteral("\"s.t\"")), QStringLiteral("s.t")},
        {hashJoin(QStringLiteral("\"b.leaid\"")), QString()},
        {hashJoin(QStringLiteral("\"count(*)\"")), QStringLiteral("count(*)")},
        {subplan(QStringLiteral("Seq Scan"), QStringLiteral("(NOT (hashed SubPlan 1))"), built),
         QStringLiteral("(repeat('x'::text, 10) || g.leaid)")},
        {subplan(QStringLiteral("Seq Scan"), QStringLiteral("(NOT (hashed SubPlan 1))"),
                 QStringLiteral("\"g.leaid\"")),
         QString()},
        // Run once a row, not hashed.
        {subplan(QStringLiteral("Seq Scan"), QStringLiteral("(b.leaid = (SubPlan 1))"), built),
         QString()},
        // Where the plan does not show its use, it may be hashed.
        {subplan(QStringLiteral("Seq Scan"), QStringLiteral("(b.leaid IS NOT NULL)"), built),
         QStringLiteral("(repeat('x'::text, 10) || g.leaid)")},
        {subplan(QStringLiteral("Limit"), QStringLiteral("(b.leaid = (SubPlan 1))"), built),
         QStringLiteral("(repeat('x'::text, 10) || g.leaid)")},
        {plan(node(QStringLiteral("\"Node Type\": \"Hash Join\", \"Output\": [\"b.leaid\"]"),
                   {node(QStringLiteral("\"Node Type\": \"Hash\", \"Parent Relationship\": "
                                        "\"Inner\", \"Output\": [\"\\\"My T\\\".leaid\"]"),
                         {node(QStringLiteral(
                             "\"Node Type\": \"Seq Scan\", \"Parent Relationship\": \"Outer\", "
                             "\"Relation Name\": \"lea\", \"Alias\": \"My T\", \"Output\": "
                             "[\"\\\"My T\\\".leaid\"]"))})})),
         QString()},
        {plan(node(QStringLiteral("\"Node Type\": \"SetOp\", \"Strategy\": \"Hashed\", "
                                  "\"Command\": \"Except\", \"Output\": [\"b.leaid\"]"))),
         QStringLiteral("except")},
        {plan(node(QStringLiteral("\"Node Type\": \"SetOp\", \"Strategy\": \"Sorted\", "
                                  "\"Command\": \"Except\", \"Output\": [\"b.leaid\"]"))),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan.toStdString());
        const QString fault = GuardPlan::fault(c.plan);
        if (c.held.isEmpty()) {
            EXPECT_EQ(fault, QString()) << fault.toStdString();
            continue;
        }
        EXPECT_TRUE(fault.contains(QStringLiteral("would keep %1 in a hash table").arg(c.held)))
            << fault.toStdString();
        EXPECT_TRUE(fault.contains(QStringLiteral("NOT EXISTS"))) << fault.toStdString();
    }
}

// A plan the program cannot read, or longer than it reads, refuses its
// statement; a long value is named by its start.
TEST(GuardPlan, APlanItCannotReadRefusesItsStatement)
{
    EXPECT_TRUE(GuardPlan::fault(QStringLiteral("[{\"Plan\": "))
                    .contains(QStringLiteral("cannot be read")));
    EXPECT_TRUE(GuardPlan::fault(QStringLiteral("{\"Plan\": {}}"))
                    .contains(QStringLiteral("cannot be read")));
    EXPECT_EQ(GuardPlan::fault(QString(GuardPlan::Characters + 1, u' ')),
              GuardPlan::pastCharactersText());
    const QString fault =
        GuardPlan::fault(hashJoin(u'"' + QString(200, u'x') + QStringLiteral(" || s.t\"")));
    EXPECT_TRUE(fault.contains(QString(77, u'x') + QStringLiteral("..."))) << fault.toStdString();
    EXPECT_FALSE(fault.contains(QString(78, u'x'))) << fault.toStdString();
}

} // namespace
} // namespace wexo::db::test
