/*
 * Checks the parsing helpers of UpdateFiles and the line reading of UpdateFile. Combination lines
 * and code-name lines are cut at fixed columns, and the tests pin each column with traced cases.
 * Element names map to their two-letter abbreviations, file names lose their extensions, a cut
 * name is matched back to its .TXT file, and a combination name is split at its first lower-case
 * x. Folder listing, Windows-1252 decoding and refusals are tested against files written to a
 * temporary folder, and each refusal is expected as a RuntimeError naming the file and the line.
 */
#include "update/UpdateFiles.h"

#include "platform/base/RuntimeError.h"
#include "update/UpdateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo::update;

namespace {

// Writes the bytes as the whole file. A failed open ends only this helper, through ASSERT_TRUE,
// and leaves the calling test running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

struct CombinationCase
{
    const char* what;
    const char* line;
    const char* element1;
    const char* element2;
    // First and last year of D, C and J.
    std::array<const char*, 6> years;
};

TEST(UpdateFilesTest, CombinationLinesAreCutAtFixedPositionsAfterTrimming)
{
    // After trimming, columns 0-3 hold element1 and 4-7 element2, followed by four-column years: D
    // first and last, C first and last, J first and last. In "every year given", 31 characters
    // give 0100, 9770, 1999, 2003, 2000, 2004, 2001, and a J last year cut short to "200".
    const CombinationCase cases[] = {
        {"fund 01 with resource 8000, D from 1999, C from 2003, J none",
         "01  80001999    2003                ",
         "01",
         "8000",
         {"1999", "", "2003", "", "", ""}},
        {"no years at all",
         "01  8000                        ",
         "01",
         "8000",
         {"", "", "", "", "", ""}},
        {"leading blanks shift every field to the left",
         "  01  8000    1999",
         "01",
         "8000",
         {"", "1999", "", "", "", ""}},
        {"16 characters hold the D years only",
         "01  800019992003",
         "01",
         "8000",
         {"1999", "2003", "", "", "", ""}},
        {"every year given",
         "0100977019992003200020042001200",
         "0100",
         "9770",
         {"1999", "2003", "2000", "2004", "2001", "200"}},
        {"years of zero stay as written",
         "01  800000000000",
         "01",
         "8000",
         {"0000", "0000", "", "", "", ""}},
        {"an empty line", "", "", "", {"", "", "", "", "", ""}},
    };
    for (const CombinationCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CombinationLine line = UpdateFiles::ParseCombinationLine(QString::fromLatin1(c.line));
        EXPECT_EQ(line.element1, QString::fromLatin1(c.element1));
        EXPECT_EQ(line.element2, QString::fromLatin1(c.element2));
        for (LeaType type : AllLeaTypes) {
            // The years array is indexed at twice the LeaType value, so its pairs must follow that
            // order.
            const size_t i = 2 * size_t(type);
            EXPECT_EQ(line.of(type).first, QString::fromLatin1(c.years[i]))
                << leaTypeLetter(type).toStdString();
            EXPECT_EQ(line.of(type).last, QString::fromLatin1(c.years[i + 1]))
                << leaTypeLetter(type).toStdString();
        }
    }
}

struct CodeNameCase
{
    const char* what;
    QString line;
    const char* code;
    QString name;
    std::array<bool, 3> named; // D, C, J
};

TEST(UpdateFilesTest, CodeNameLinesGiveTheCodeTheNameAndTheFlags)
{
    // The name is padded to 80 columns, so after the four code columns the flags begin at column
    // 84: one each for D, C and J.
    const QString padded = QStringLiteral("General Fund").leftJustified(80);
    const QString longName = QString(90, u'N');
    // Only an upper-case Y names a code for a type. A name longer than 80 characters is cut at
    // column 84, and what follows is read as flags. With leftJustified(85), the single Y sits at
    // column 85, which is the C flag.
    const CodeNameCase cases[] = {
        {"named for D and J",
         QStringLiteral("01  ") + padded + QStringLiteral("Y Y"),
         "01",
         QStringLiteral("General Fund"),
         {true, false, true}},
        {"a lower-case y names nothing",
         QStringLiteral("01  ") + padded + QStringLiteral("yyy"),
         "01",
         QStringLiteral("General Fund"),
         {false, false, false}},
        {"trailing blanks trimmed away leave the flags empty",
         QStringLiteral("01  ") + padded + QStringLiteral("   "),
         "01",
         QStringLiteral("General Fund"),
         {false, false, false}},
        {"a name past position 84 is cut there and its rest read as flags",
         QStringLiteral("8011") + longName.left(80) + QStringLiteral("NYN"),
         "8011",
         longName.left(80),
         {false, true, false}},
        {"a short line names the code for no LEA type",
         QStringLiteral("8011State Aid"),
         "8011",
         QStringLiteral("State Aid"),
         {false, false, false}},
        {"only C",
         QStringLiteral("979ZEnding Fund Balance").leftJustified(85) + QStringLiteral("Y"),
         "979Z",
         QStringLiteral("Ending Fund Balance"),
         {false, true, false}},
    };
    for (const CodeNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CodeNameLine line = UpdateFiles::ParseCodeNameLine(c.line);
        EXPECT_EQ(line.code, QString::fromLatin1(c.code));
        EXPECT_EQ(line.name, c.name);
        for (LeaType type : AllLeaTypes)
            EXPECT_EQ(line.isFor(type), c.named[size_t(type)]) << leaTypeLetter(type).toStdString();
    }
}

TEST(UpdateFilesTest, ElementNamesAndFileNames)
{
    // Singular and plural forms match in any letter case, but the name is not trimmed. " FUND" is
    // therefore not found, and so is a combination name written with an upper-case X.
    const std::pair<const char*, const char*> abbreviations[] = {
        {"FUND", "FU"},           {"FUNDS", "FU"},     {"fund", "FU"},
        {"Resource", "RS"},       {"RESOURCES", "RS"}, {"GOAL", "GO"},
        {"GOALS", "GO"},          {"FUNCTION", "FN"},  {"FUNCTIONS", "FN"},
        {"OBJECT", "OB"},         {"OBJECTS", "OB"},   {" FUND", "NOT FOUND"},
        {"PROGRAM", "NOT FOUND"}, {"", "NOT FOUND"},   {"FUNDXRESOURCE", "NOT FOUND"},
    };
    for (const auto& [name, abbreviation] : abbreviations)
        EXPECT_EQ(UpdateFiles::GetCodeAbbreviations(QString::fromLatin1(name)),
                  QString::fromLatin1(abbreviation))
            << name;

    // The name is cut at its first dot, so a backup named FUNDxRESOURCE.OLD.TXT gives the same cut
    // name as FUNDxRESOURCE.TXT.
    EXPECT_EQ(UpdateFiles::TrimExtension(QStringLiteral("FUNDxRESOURCE.OLD.TXT")),
              QStringLiteral("FUNDxRESOURCE"));
    EXPECT_EQ(UpdateFiles::TrimExtension(QStringLiteral("OBJECT")), QStringLiteral("OBJECT"));

    // A cut name stands for its ".TXT" file: the exact spelling first, else
    // the file whose name differs in letter case only.
    const QStringList listing{"FUND.TXT", "fundxresource.txt", "FUNDxRESOURCE.OLD.TXT",
                              "Object.Txt", "object.TXT"};
    // "object" finds its exact spelling, object.TXT. "OBJECT" has no exact match and takes
    // Object.Txt, the first entry in the listing that differs only in case. FUNDxRESOURCE.OLD.TXT
    // never stands for FUNDxRESOURCE, and a name with no file answers empty.
    const std::pair<const char*, const char*> standsFor[] = {
        {"FUND", "FUND.TXT"},     {"FUNDxRESOURCE", "fundxresource.txt"},
        {"object", "object.TXT"}, {"OBJECT", "Object.Txt"},
        {"FUNDxGOAL", ""},        {"GOAL", ""},
    };
    for (const auto& [cutName, file] : standsFor)
        EXPECT_EQ(UpdateFiles::FileOfCutName(listing, QLatin1String(cutName)), QLatin1String(file))
            << cutName;

    QString first;
    QString second;
    EXPECT_TRUE(
        UpdateFiles::SplitCombinationName(QStringLiteral("FUNDSxRESOURCES"), first, second));
    EXPECT_EQ(first, QStringLiteral("FUNDS"));
    EXPECT_EQ(second, QStringLiteral("RESOURCES"));
    // The first lower-case x splits.
    EXPECT_TRUE(UpdateFiles::SplitCombinationName(QStringLiteral("AxBxC"), first, second));
    EXPECT_EQ(first, QStringLiteral("A"));
    EXPECT_EQ(second, QStringLiteral("BxC"));
    // An upper-case X makes a code-name file.
    EXPECT_FALSE(UpdateFiles::SplitCombinationName(QStringLiteral("FUNDXRESOURCE"), first, second));
    EXPECT_FALSE(UpdateFiles::SplitCombinationName(QStringLiteral("OBJECT"), first, second));
}

TEST(UpdateFilesTest, TheFolderListsItsTextFilesWithoutRegardToCaseInNameOrder)
{
    QTemporaryDir folder;
    // The names mix letter cases and include a .doc file, a file ending in .OLD, and, at the next
    // step, a folder named like a text file. None of these three may be listed.
    for (const char* name : {"object.txt", "FUNDxRESOURCE.TXT", "Fund.Txt", "notes.doc",
                             "FUNDxRESOURCE.OLD", "FUNDxGOAL.TXT"})
        writeFile(folder.filePath(QLatin1String(name)), "");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("FOLDER.TXT")));
    // The order ignores case: "fund.txt" comes before "fundxgoal.txt" because "." sorts before
    // "x".
    EXPECT_EQ(UpdateFiles::List(folder.path()),
              (QStringList{"Fund.Txt", "FUNDxGOAL.TXT", "FUNDxRESOURCE.TXT", "object.txt"}));
}

TEST(UpdateFilesTest, FilesReadAsWindows1252LinesWithEitherLineEnd)
{
    QTemporaryDir folder;
    // One line ends in CR LF, one in LF alone, and the last in no line end. The bytes above 0x7F
    // must decode as the expected strings show.
    writeFile(folder.filePath(QStringLiteral("FUND.TXT")),
              "01  Caf\xe9teria\r\n02  \x80 and \x93quotes\x94\n03  no line end");
    UpdateFile file(folder.path(), QStringLiteral("FUND.TXT"));
    QStringList lines;
    QString line;
    while (file.readLine(line))
        lines << line;
    EXPECT_EQ(lines, (QStringList{QStringLiteral("01  Caf\u00e9teria"),
                                  QStringLiteral("02  \u20ac and \u201cquotes\u201d"),
                                  QStringLiteral("03  no line end")}));
    // After three lines, the count is at the last line read.
    EXPECT_EQ(file.lineNumber(), 3);
}

TEST(UpdateFilesTest, UnreadableInputIsRefusedNamingTheFileAndLine)
{
    QTemporaryDir folder;
    const QByteArray tooLong(UpdateFile::MaxLineLength + 1, 'A');
    writeFile(folder.filePath(QStringLiteral("LONG.TXT")), "01  Fund\r\n" + tooLong + "\r\n");
    // The length is given explicitly, so the embedded NUL byte and the rest of the line are
    // written.
    writeFile(folder.filePath(QStringLiteral("NUL.TXT")), QByteArray("01  Fu\0nd\r\n", 11));
    const std::pair<const char*, const char*> cases[] = {
        {"LONG.TXT", "LONG.TXT, line 2: the line is longer than 4096 characters."},
        {"NUL.TXT", "NUL.TXT, line 1: the line holds a NUL character."},
    };
    for (const auto& [name, refusal] : cases) {
        UpdateFile file(folder.path(), QLatin1String(name));
        try {
            QString line;
            // Reading until the refusal is thrown. Reaching the end without one fails the case.
            while (file.readLine(line)) {
            }
            ADD_FAILURE() << name << " was read";
        } catch (const wexo::RuntimeError& error) {
            EXPECT_EQ(error.description(), QLatin1String(refusal));
            EXPECT_EQ(error.number(), UpdateFile::ErrorBadLine);
        }
    }
    // A line exactly as long as allowed is read.
    writeFile(folder.filePath(QStringLiteral("FULL.TXT")),
              QByteArray(UpdateFile::MaxLineLength, 'B') + "\r\n");
    UpdateFile full(folder.path(), QStringLiteral("FULL.TXT"));
    QString line;
    ASSERT_TRUE(full.readLine(line));
    EXPECT_EQ(line.size(), UpdateFile::MaxLineLength);

    try {
        // A missing file is refused by the constructor, before any line is read, with
        // ErrorCannotOpen and the file's name in the description.
        UpdateFile missing(folder.path(), QStringLiteral("MISSING.TXT"));
        ADD_FAILURE() << "a missing file opened";
    } catch (const wexo::RuntimeError& error) {
        EXPECT_EQ(error.number(), UpdateFile::ErrorCannotOpen);
        EXPECT_TRUE(error.description().contains(QStringLiteral("MISSING.TXT")));
    }
}

} // namespace
