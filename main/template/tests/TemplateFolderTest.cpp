/*
 * Checks that TemplateFolder::find resolves a bare file name only inside the given folder,
 * ignoring letter case and surrounding spaces. It returns an empty string for a missing name, an
 * empty name, or any name with a path, drive or parent part.
 */
#include "main/template/TemplateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using wexo::tmpl::TemplateFolder;

namespace {

TEST(TemplateFolder, FindsBareNamesInsideTheFolderOnly)
{
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("templates"));
    const QString folder = root.filePath(QStringLiteral("templates"));
    // SECRET.xlsx is written in the root, one level above the folder, so a lookup that followed
    // "../" would find a real file and fail.
    for (const QString& file :
         {folder + QStringLiteral("/01SUM.xlsx"), root.filePath(QStringLiteral("SECRET.xlsx"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char* name;
        const char* found; // file name in the folder, or "" for none
    };
    const Case cases[] = {
        {"01SUM.xlsx", "01SUM.xlsx"},
        {"01sum.XLSX", "01SUM.xlsx"}, // any letter case
        {" 01SUM.xlsx ", "01SUM.xlsx"},
        {"MISSING.xlsx", ""},
        {"../SECRET.xlsx", ""},
        {"..\\SECRET.xlsx", ""},
        {"templates/01SUM.xlsx", ""},
        {"/etc/passwd", ""},
        {"C:SECRET.xlsx", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString found = TemplateFolder::find(folder, QString::fromUtf8(c.name));
        // Expected paths use the stored spelling: "01sum.XLSX" expects the folder joined with
        // "01SUM.xlsx".
        const QString expected =
            *c.found ? QDir(folder).filePath(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(found, expected) << c.name;
    }
}

} // namespace
