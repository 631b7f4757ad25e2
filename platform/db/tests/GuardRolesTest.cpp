#include "GuardRoles.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace wexo::db::test {
namespace {

// Roles belong to the whole server: every database and schema gets a pair
// of its own, also where their names read alike, and each name is a plain
// identifier the server keeps whole.
TEST(GuardRoles, EachDatabaseAndSchemaHasAPairOfItsOwn)
{
    const std::pair<QString, QString> places[] = {
        {QStringLiteral("wexosuite"), QStringLiteral("wexo")},
        {QStringLiteral("wexosuite"), QStringLiteral("test")},
        {QStringLiteral("county"), QStringLiteral("wexo")},
        {QStringLiteral("a_b"), QStringLiteral("c")},
        {QStringLiteral("a"), QStringLiteral("b_c")},
        {QStringLiteral("Wexo"), QStringLiteral("wexo")},
        {QStringLiteral("wexo"), QStringLiteral("wexo")},
        {QString(40, u'x') + u'1', QString(70, u'\u00e9')},
        {QString(40, u'x') + u'2', QString(70, u'\u00e9')},
    };
    const QRegularExpression plain(QStringLiteral("\\A[a-z_][a-z0-9_]{0,62}\\z"));
    QSet<QString> names;
    for (const auto& [database, schema] : places) {
        const GuardRoles roles = GuardRoles::named(database, schema);
        SCOPED_TRACE((database + u'.' + schema).toStdString());
        EXPECT_EQ(GuardRoles::named(database, schema).reader, roles.reader);
        for (const QString& name : {roles.reader, roles.writer}) {
            EXPECT_TRUE(plain.match(name).hasMatch()) << name.toStdString();
            names.insert(name);
        }
    }
    EXPECT_EQ(names.size(), 2 * qsizetype(std::size(places)));
}

} // namespace
} // namespace wexo::db::test
