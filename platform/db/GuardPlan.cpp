#include "GuardPlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace wexo::db {

namespace {

// The message of a statement the plan refuses, "%1" standing for what the
// hash table would hold.
QString heldText(const QString& held)
{
    constexpr qsizetype Shown = 80;
    const QString shown = held.size() > Shown ? held.left(Shown - 3) + QStringLiteral("...") : held;
    return QStringLiteral(
               "The statement would keep %1 in a hash table, which the server holds in memory "
               "whatever its size (for a NOT IN or = ANY over a subquery, or a join): such a "
               "table may hold only columns as the tables store them. Write NOT EXISTS (select "
               "... where ...) in place of NOT IN or IN, or compare stored columns; nothing of "
               "the statement ran")
        .arg(shown);
}

struct Node
{
    QJsonObject plan;
    // Whether what the node puts out goes into a hash table kept in memory.
    bool kept = false;
};

// Whether a subplan's values are hashed: the plan says so where it shows
// the expression that uses it ("(hashed SubPlan 1)"); where it does not
// (under a LIMIT, VALUES lists, ON CONFLICT, a window's frame) it may be.
bool hashedSubplan(const QString& text, const QJsonObject& parent, const QJsonObject& child)
{
    static const QStringList hidden{QStringLiteral("Limit"), QStringLiteral("Values Scan"),
                                    QStringLiteral("ModifyTable"), QStringLiteral("WindowAgg")};
    const QJsonValue name = child.value(u"Subplan Name");
    if (!name.isString() || hidden.contains(parent.value(u"Node Type").toString()))
        return true;
    const QString subplan = name.toString();
    return text.contains(QStringLiteral("(hashed ") + subplan + u')') ||
           !text.contains(u'(' + subplan + u')');
}

// Every node of the plan, each with whether its output is kept in a hash
// table: the inner rows of a Hash and all below it, the rows of a hashed
// subplan; an InitPlan runs once and keeps nothing.
std::vector<Node> nodesOf(const QString& text, const QJsonArray& plans)
{
    std::vector<Node> nodes;
    std::vector<Node> pending;
    for (const QJsonValue& each : plans)
        pending.push_back({each.toObject().value(u"Plan").toObject(), false});
    while (!pending.empty()) {
        Node node = std::move(pending.back());
        pending.pop_back();
        for (const QJsonValue& each : node.plan.value(u"Plans").toArray()) {
            const QJsonObject child = each.toObject();
            const QString relationship = child.value(u"Parent Relationship").toString();
            bool kept = node.kept || child.value(u"Node Type").toString() == u"Hash";
            if (relationship == u"InitPlan")
                kept = false;
            else if (relationship == u"SubPlan")
                kept = hashedSubplan(text, node.plan, child);
            pending.push_back({child, kept});
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// A name as the plan writes it, quoted where it must be.
QString unquoted(const QString& name)
{
    if (!name.startsWith(u'"'))
        return name;
    return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// The first value a kept node puts out that is no column of a stored table
// (alias.column, the alias one of a table the plan scans), or the set
// operation the plan hashes; empty when there is none.
QString heldValue(const std::vector<Node>& nodes)
{
    static const QRegularExpression column(
        QStringLiteral("^(\"(?:[^\"]|\"\")+\"|[a-z_][a-z0-9_]*)[.]"
                       "(?:\"(?:[^\"]|\"\")+\"|[a-z_][a-z0-9_]*)$"));
    QSet<QString> tables;
    for (const Node& node : nodes) {
        if (node.plan.contains(u"Relation Name"))
            tables.insert(node.plan.value(u"Alias").toString());
    }
    for (const Node& node : nodes) {
        if (node.plan.value(u"Node Type").toString() == u"SetOp" &&
            node.plan.value(u"Strategy").toString() == u"Hashed")
            return node.plan.value(u"Command").toString().toLower();
        if (!node.kept)
            continue;
        for (const QJsonValue& each : node.plan.value(u"Output").toArray()) {
            const QString output = each.toString();
            const QRegularExpressionMatch match = column.match(output);
            if (!match.hasMatch() || !tables.contains(unquoted(match.captured(1))))
                return output;
        }
    }
    return QString();
}

} // namespace

QString GuardPlan::fault(const QString& plan)
{
    if (plan.size() > Characters)
        return pastCharactersText();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plan.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return QStringLiteral("The server's plan of the statement cannot be read (%1 at character "
                              "%2), so nothing of the statement ran")
            .arg(error.errorString())
            .arg(error.offset);
    const QString held = heldValue(nodesOf(plan, document.array()));
    return held.isEmpty() ? QString() : heldText(held);
}

QString GuardPlan::pastCharactersText()
{
    return QStringLiteral("The statement's plan is longer than the %1 characters the program "
                          "reads of a plan before the statement runs: nothing of it ran. Write "
                          "a statement that names fewer values, or fewer long ones")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(Characters));
}

} // namespace wexo::db
