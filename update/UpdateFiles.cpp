/*
 * Static helpers that turn a folder of update files into element names, and fixed-width lines into
 * records. List gives the folder's names, TrimExtension cuts each one, SplitCombinationName
 * decides whether it is a combination or a code-name file, and FileOfCutName maps the cut name
 * back to a listed file. Each line parser trims the whole line with TrimBlanks first, so field
 * positions count from the first non-blank character, then cuts each field with Field. No state is
 * shared; only List touches the disk.
 */
#include "UpdateFiles.h"

#include <QDir>

namespace wexo::update {

// The enum's value indexes the table, D 0, C 1, J 2, so LeaType::C gives "C".
QString leaTypeLetter(LeaType type)
{
    static const std::array<QString, 3> letters{QStringLiteral("D"), QStringLiteral("C"),
                                                QStringLiteral("J")};
    return letters[size_t(type)];
}

QString UpdateFiles::GetCodeAbbreviations(const QString& elementName)
{
    const QString name = elementName.toUpper();
    if (name == u"FUND" || name == u"FUNDS")
        return QStringLiteral("FU");
    if (name == u"RESOURCE" || name == u"RESOURCES")
        return QStringLiteral("RS");
    if (name == u"GOAL" || name == u"GOALS")
        return QStringLiteral("GO");
    if (name == u"FUNCTION" || name == u"FUNCTIONS")
        return QStringLiteral("FN");
    if (name == u"OBJECT" || name == u"OBJECTS")
        return QStringLiteral("OB");
    return NotFound;
}

QString UpdateFiles::TrimExtension(const QString& fileName)
{
    // A name with no dot comes back whole; a name starting with "." gives an empty cut name.
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QString UpdateFiles::FileOfCutName(const QStringList& listing, const QString& cutName)
{
    // The exact spelling is tried first, so when two listed names differ only in case the exact
    // one wins; otherwise the first case-insensitive match in listing order is taken.
    const QString wanted = cutName + QStringLiteral(".TXT");
    if (listing.contains(wanted))
        return wanted;
    for (const QString& name : listing) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

bool UpdateFiles::SplitCombinationName(const QString& cutName, QString& first, QString& second)
{
    // The x itself is dropped: "FUNDxRESOURCE" gives "FUND" and "RESOURCE", and an x at either end
    // leaves that side empty.
    const qsizetype x = cutName.indexOf(u'x', 0, Qt::CaseSensitive);
    if (x < 0)
        return false;
    first = cutName.left(x);
    second = cutName.mid(x + 1);
    return true;
}

QStringList UpdateFiles::List(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.TXT")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

QStringView UpdateFiles::TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 counts as a blank, so tabs stay; an all-blank text ends with begin equal to end
    // and gives an empty view.
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString UpdateFiles::Field(QStringView line, int first, int last)
{
    // Positions 9 to 12 take four characters from index 8; a start past the end of the line gives
    // an empty view, so short lines yield empty fields.
    return TrimBlanks(line.mid(first - 1, last - first + 1)).toString();
}

CombinationLine UpdateFiles::ParseCombinationLine(const QString& line)
{
    // Leading spaces are removed before cutting, so a line indented by one space still has its
    // codes at positions 1-4.
    const QStringView text = TrimBlanks(line);
    CombinationLine parsed;
    parsed.element1 = Field(text, 1, 4);
    parsed.element2 = Field(text, 5, 8);
    for (LeaType type : AllLeaTypes) {
        // D starts at 9, C at 17 and J at 25; each type holds two four-wide year fields.
        const int start = 9 + 8 * int(type);
        parsed.years[size_t(type)] = {Field(text, start, start + 3),
                                      Field(text, start + 4, start + 7)};
    }
    return parsed;
}

CodeNameLine UpdateFiles::ParseCodeNameLine(const QString& line)
{
    const QStringView text = TrimBlanks(line);
    CodeNameLine parsed;
    parsed.code = Field(text, 1, 4);
    parsed.name = Field(text, 5, 84);
    for (LeaType type : AllLeaTypes)
        parsed.named[size_t(type)] = text.mid(84 + int(type), 1) == u"Y";
    return parsed;
}

bool UpdateFiles::IsYear(const QString& field)
{
    // An empty field skips the loop and counts as a year; length is not checked here, so "12345"
    // passes too.
    for (QChar c : field) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace wexo::update
