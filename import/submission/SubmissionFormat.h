#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace wexo::submission {

// The submission file: the data of one LEA for one reporting period, written
// by the export and read by the import. One record per line (CR LF), items
// separated by commas, every item in double quotes except the bare #NULL#.
// A file is a sequence of groups (header, details, group end) and ends with
// a file end; an official file is framed by an official header block and an
// official trailer block with counts.
namespace format {

inline constexpr char LineEnd[] = "\r\n";
inline const QString Null = QStringLiteral("#NULL#");
// How a line break inside a text is written.
inline const QString LineBreakMark = QStringLiteral("^^");
// A line break of an explanation or error message as read back.
inline const QString CrLf = QStringLiteral("\r\n");
// A line break of an element's value as read back: as the form's editors
// store one.
inline const QString EditorLineBreak = QStringLiteral("\n");

// Group tags (the fifth item of a tagged group header).
inline const QString TagElement = QStringLiteral("ELEMENT");
inline const QString TagExplanation = QStringLiteral("EXPL");
inline const QString TagCheckLog = QStringLiteral("TRCLOG");
inline const QString TagOfficial = QStringLiteral("OFFICIAL");
inline const QString TagOfficialEnd = QStringLiteral("OFFICIALEND");

// The second item of a group end and of a file end.
inline const QString GroupEndMark = QStringLiteral("EOD");
inline const QString FileEndMark = QStringLiteral("EOF");
inline const QString EndMarker = QStringLiteral("-1");

inline const QString VersionLabel = QStringLiteral("VERSION");
// The count rows of the official trailer, in their fixed order.
inline const QStringList CountLabels = {
    QStringLiteral("Group Count"),          QStringLiteral("Detail Count"),
    QStringLiteral("General Ledger Count"), QStringLiteral("Element Count"),
    QStringLiteral("Explanations Count"),   QStringLiteral("TRC Log Count")};

// The item counts of the records.
inline constexpr int LedgerDetailItems = 3;
inline constexpr int ElementDetailItems = 2;
inline constexpr int ExplanationDetailItems = 5;
inline constexpr int CheckLogDetailItems = 16;
inline constexpr int HeaderItems = 4;
inline constexpr int TaggedHeaderItems = 5;
inline constexpr int EndItems = 6;
// Position (from 0) of the text that carries line breaks as "^^": the
// explanation and the check log's error message.
inline constexpr int ExplanationTextItem = 4;
inline constexpr int CheckLogMessageItem = 7;

} // namespace format

// The four data kinds, in the order their groups follow each other in a file.
enum class DataKind { Ledger, Element, Explanation, CheckLog };

// The tag of a kind's group header; empty for the ledger (untagged header).
QString groupTag(DataKind kind);
// Number of items of a kind's detail row.
int detailItems(DataKind kind);

// "2002/03" for fiscal year "2002": the trimmed year, "/" and the following
// year modulo 100 in two digits ("1999/00", "2009/10").
QString fiscalYearLabel(const QString& fiscalYear);

// The county code (two characters, as stored) followed by the trimmed LEA
// identifier: characters 1-2 and 3-7 of the seven-character code.
QString countyLEACode(const QString& countyCode, const QString& lea);
// The file of an LEA: its county-LEA code and ".DAT".
QString fileName(const QString& countyCode, const QString& lea);

// A value without its leading and trailing blanks (spaces only: a line break
// at either end is part of the text).
QString trimBlanks(const QString& text);

// The text of an explanation or error message as written: trimmed, each
// CR LF replaced by "^^"; a lone CR or LF becomes "^^" too, so that a line
// of the file never breaks inside an item.
QString encodeLineBreaks(const QString& text);
// The reverse: every "^^" read back as a line break, CR LF unless another is
// given.
QString decodeLineBreaks(const QString& text, const QString& lineBreak = format::CrLf);
// Whether the reader restores the line breaks of a detail item (position
// from 0): every text of the element, explanation and check-log rows; not
// the ledger's codes and amounts, the severities, the check log's amounts
// and its sequence.
bool restoresLineBreaks(DataKind kind, int item);

} // namespace wexo::submission
