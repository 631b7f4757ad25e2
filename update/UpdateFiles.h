#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace wexo::update {

// The LEA types of the update files, in the order their year columns stand
// in a combination line and the names' flags in a code-name line.
enum class LeaType { D = 0, C = 1, J = 2 };
inline constexpr std::array<LeaType, 3> AllLeaTypes{LeaType::D, LeaType::C, LeaType::J};
QString leaTypeLetter(LeaType type);

// The first and last year of use of one LEA type as the line gives them
// (trimmed texts, empty when blank or beyond the end of the line).
struct UseYears
{
    QString first;
    QString last;

    bool isEmpty() const { return first.isEmpty() && last.isEmpty(); }
};

// One line of a combination file: the codes of the two elements and the use
// years per LEA type (D, C, J).
struct CombinationLine
{
    QString element1;
    QString element2;
    std::array<UseYears, 3> years;

    const UseYears& of(LeaType type) const { return years[size_t(type)]; }
};

// One line of a code-name file: the code, its name and whether the name is
// for each LEA type (D, C, J).
struct CodeNameLine
{
    QString code;
    QString name;
    std::array<bool, 3> named{};

    bool isFor(LeaType type) const { return named[size_t(type)]; }
};

// The names and fixed-width lines of the validation update files. A folder
// holds two kinds side by side, told apart by the name cut at its first ".":
// a lower-case "x" makes a combination file of the element names before and
// after it (FUNDxRESOURCE.TXT), any other name a code-name file of that
// element (OBJECT.TXT).
//
// Lines are trimmed of blanks (spaces only, as the files pad with spaces)
// before their fields are cut at fixed 1-based positions; each field is
// trimmed again, and a field beyond the end of the line is empty.
class UpdateFiles
{
public:
    // The abbreviation of an element name compared in upper case without
    // trimming: FUND(S) "FU", RESOURCE(S) "RS", GOAL(S) "GO", FUNCTION(S)
    // "FN", OBJECT(S) "OB"; NotFound for any other text.
    static QString GetCodeAbbreviations(const QString& elementName);
    static inline const QString NotFound = QStringLiteral("NOT FOUND");

    // The name up to its first ".".
    static QString TrimExtension(const QString& fileName);
    // The file of a folder's listing that a cut name stands for: the cut
    // name followed by ".TXT", the listed name of exactly that spelling, else
    // one that differs in letter case only; empty when none is listed. So
    // FUNDxRESOURCE.OLD.TXT, cut to FUNDxRESOURCE, stands for
    // FUNDxRESOURCE.TXT.
    static QString FileOfCutName(const QStringList& listing, const QString& cutName);

    // The element names of a combination file's cut name, split at the first
    // lower-case "x"; false for the cut name of a code-name file.
    static bool SplitCombinationName(const QString& cutName, QString& first, QString& second);

    // The files of a folder whose names match "*.TXT" without regard to
    // case, sorted by name without regard to case: the names only.
    static QStringList List(const QString& folder);

    // Blanks (spaces) off both ends.
    static QStringView TrimBlanks(QStringView text);
    // Positions first to last (1-based, inclusive) of a line, trimmed.
    static QString Field(QStringView line, int first, int last);

    // Positions 1-4 and 5-8 the codes, then the first and last year of D
    // (9-12, 13-16), C (17-20, 21-24) and J (25-28, 29-32).
    static CombinationLine ParseCombinationLine(const QString& line);
    // Positions 1-4 the code, 5-84 the name, 85, 86, 87 "Y" (upper case
    // only) when the name is for D, C, J.
    static CodeNameLine ParseCodeNameLine(const QString& line);

    // Whether a year field can be stored: empty, or digits only.
    static bool IsYear(const QString& field);
};

} // namespace wexo::update
