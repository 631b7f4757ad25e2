// The mistakes of a template that the load passes over in silence, as its
// rules say: a misspelled keyword, a bracket left out, a directive where
// none is read, a name that names nothing. In debug mode each is noted once,
// with its sheet and cell (or its name) and what was expected, and the load
// shows them together when it ends, so that a template's author sees them.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace wexo::tmpl {

namespace {

// Keywords that R and RW directives accept; noteDirective matches them case-sensitively, so "usel"
// is refused and its note says "(in capitals)".
const QStringList kReadKeywords{
    QStringLiteral("USEL"),       QStringLiteral("USELU"), QStringLiteral("STEL"),
    QStringLiteral("GETELEMENT"), QStringLiteral("USGL"),  QStringLiteral("USGLU"),
    QStringLiteral("STGL"),       QStringLiteral("GETGL"), QStringLiteral("USSUMM"),
    QStringLiteral("STSUMM"),     QStringLiteral("LEA"),   QStringLiteral("FORM"),
    QStringLiteral("VALID"),      QStringLiteral("SELECT")};
// Keywords the save stores: a W directive may use any keyword in either list, but only these write
// what the user types.
const QStringList kWriteKeywords{QStringLiteral("USEL"), QStringLiteral("USELU"),
                                 QStringLiteral("USGL"), QStringLiteral("USGLU"),
                                 QStringLiteral("EXECUTE")};
// noteDirective upper-cases an instruction's keyword before looking it up here, so "shadecell" is
// accepted while "usel" is not.
const QStringList kInstructionKeywords{QStringLiteral("SHADECELL"),
                                       QStringLiteral("COPYCELL"),
                                       QStringLiteral("BORDERCOLORCELL"),
                                       QStringLiteral("BORDERSTYLECELL"),
                                       QStringLiteral("BORDERSTYLECOLORCELL"),
                                       QStringLiteral("CELLLOCK"),
                                       QStringLiteral("INPUTCELL"),
                                       QStringLiteral("HIDEROWS"),
                                       QStringLiteral("HIDECOLS"),
                                       QStringLiteral("LOADRS"),
                                       QStringLiteral("CLOADRS")};
// checkButton compares a button's command with these exactly, so "insertrow" is noted as unknown.
const QStringList kButtonCommands{QStringLiteral("SetCell"), QStringLiteral("UnHideNextRow"),
                                  QStringLiteral("InsertRow"), QStringLiteral("InsertCol")};

// Keeps only the first 60 characters, so a long cell entry cannot flood the dialog: a
// 100-character text shows as its first 60 between quotes.
QString quotedText(const QString& text)
{
    return u'"' + text.left(60) + u'"';
}

// The number parts of the format keywords and what each one is.
struct NumberParts
{
    // Compared with the directive's keyword after that is upper-cased, so it is written in
    // capitals here.
    const char* keyword;
    // Each pair is a token index and the wording used for it in the note, for example 4 and "the
    // side".
    QList<std::pair<int, const char*>> parts;
};

// Built once, on the first call, and shared by every later call of noteNumberParts.
const QList<NumberParts>& formatNumberParts()
{
    static const QList<NumberParts> parts{
        {"SHADECELL",
         {{4, "the background colour"}, {5, "the foreground colour"}, {6, "the pattern"}}},
        {"BORDERCOLORCELL", {{4, "the side"}, {5, "the colour"}}},
        {"BORDERSTYLECELL", {{4, "the side"}, {5, "the border style"}}},
        {"BORDERSTYLECOLORCELL", {{4, "the side"}, {5, "the border style"}, {6, "the colour"}}},
    };
    return parts;
}

// The ledger segments a read directive selects by: token, name, width in
// digits, and the column a condition written in the token must name.
struct Segment
{
    // The directive token that holds this segment; the six entries use tokens 4 to 9.
    int token;
    const char* name;
    // The exact number of digits a plain code must have: "0123" passes for an object, "123" does
    // not.
    int width;
    // Written in capitals, since patternOrCondition upper-cases the token before searching for it.
    const char* column;
};
// Only ledger reads are checked against these; element reads use token 4 for the element code
// instead.
constexpr Segment kSegments[] = {
    {4, "object", 4, "OBJECTCODE"},     {5, "function", 4, "FUNCTIONCODE"},
    {6, "goal", 4, "GOALCODE"},         {7, "project year", 1, "PROJECTYEAR"},
    {8, "resource", 4, "RESOURCECODE"}, {9, "fund", 2, "FUNDCODE"}};

// Element reads: placeholders are scanned in tokens 4 to 8, the fiscal year is token 5 and the
// column code token 6.
const QStringList kElementReads{QStringLiteral("USEL"), QStringLiteral("USELU"),
                                QStringLiteral("STEL"), QStringLiteral("GETELEMENT")};
// Ledger reads: placeholders are scanned in tokens 4 to 13, the fiscal year is token 10 and the
// column code token 11.
const QStringList kLedgerReads{QStringLiteral("USGL"),   QStringLiteral("USGLU"),
                               QStringLiteral("STGL"),   QStringLiteral("GETGL"),
                               QStringLiteral("USSUMM"), QStringLiteral("STSUMM")};

// Demands exactly width ASCII digits, with no blanks: " 123" fails for width 4, so callers trim
// first where blanks may occur.
bool isDigits(const QString& text, int width)
{
    return text.size() == width &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A pattern ("%", "_") or a condition naming its column: the reader's own
// forms, which the debug notes leave alone.
bool patternOrCondition(const QString& text, const char* column)
{
    // A "%" or "_" anywhere counts as a pattern; "projectyear = 2" counts as a condition because
    // its upper-cased text holds PROJECTYEAR.
    return text.contains(u'%') || text.contains(u'_') ||
           text.toUpper().contains(QLatin1String(column));
}

bool looksLikeCondition(const QString& text)
{
    // A comparison sign, or IN, BETWEEN or LIKE with a blank on each side, in any case: "code in
    // (1,2)" matches, "codeINx" does not.
    static const QRegularExpression comparison(QStringLiteral("[=<>]| (IN|BETWEEN|LIKE) "),
                                               QRegularExpression::CaseInsensitiveOption);
    return comparison.match(text).hasMatch();
}

using Note = std::function<void(const QString&)>;
using Placeholders = QList<std::pair<QString, QString>>;

QString partOf(const CellDirective& d, int token)
{
    // Ends in a blank so the callers' "%2is" reads "(part 4 of USEL) is"; the keyword is shown as
    // the directive writes it.
    return QStringLiteral("(part %1 of %2) ").arg(token).arg(d.keyword());
}

// A brace left in an argument is a placeholder the load did not know; its
// name in another letter case is the likeliest mistake.
void notePlaceholders(const CellDirective& d, int lastToken, const Placeholders& known,
                      const Note& note)
{
    // Matches one brace pair with no brace inside, so in "{{A}}" only "{A}" is found.
    static const QRegularExpression braces(QStringLiteral("\\{[^{}]*\\}"));
    // Scans every token from 4 through lastToken inclusive, one note per unknown placeholder
    // occurrence; NoteMistake drops exact repeats.
    for (int token = 4; token <= lastToken; ++token) {
        for (auto it = braces.globalMatch(d.token(token)); it.hasNext();) {
            const QString name = it.next().captured(0);
            // {LINE} is never noted, whatever token it stands in.
            if (name == QLatin1String("{LINE}"))
                continue;
            // Known names are held with their braces; if several differ from the found name only
            // in case, the last one is named.
            QString same;
            for (const auto& entry : known)
                if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                    same = QStringLiteral(" (letter case counts: ") + entry.first + u')';
            // Reached for every unknown brace pair, with or without a case hint.
            note(QStringLiteral("%1 %2is no placeholder the program fills%3, so the directive "
                                "reads nothing")
                     .arg(quotedText(name), partOf(d, token), same));
        }
    }
}

// The data set read: a year of four digits and a column code, neither
// empty, since both are compared as written.
void noteDataSetKey(const CellDirective& d, int fyToken, const Placeholders& known,
                    const Note& note)
{
    // The fiscal year is checked as written; only the four-digit test and the hint use its trimmed
    // form.
    const QString fy = d.token(fyToken);
    // An empty year is the first case, so it never also gets the four-digit note.
    if (fy.isEmpty()) {
        note(QStringLiteral("the fiscal year %1is empty, so the directive reads nothing")
                 .arg(partOf(d, fyToken)));
    } else if (!fy.contains(u'{') && !isDigits(fy.trimmed(), 4) &&
               !patternOrCondition(fy, "FISCALYEAR")) {
        // Strips the braces from each known name and compares the rest with the year, ignoring
        // case: "fy" against "{FY}" suggests "{FY}".
        QString hint;
        for (const auto& entry : known)
            if (entry.first.mid(1, entry.first.size() - 2)
                    .compare(fy.trimmed(), Qt::CaseInsensitive) == 0)
                hint = QStringLiteral("; a placeholder is written in braces: ") + entry.first;
        // Placeholders (any "{"), patterns and conditions naming FISCALYEAR never reach this note.
        note(QStringLiteral("the fiscal year %1 %2is no year of four digits, so the directive "
                            "reads nothing%3")
                 .arg(quotedText(fy), partOf(d, fyToken), hint));
    }
    // The column code follows the year and is checked on its own, so an empty year and an empty
    // column code give two notes.
    if (d.token(fyToken + 1).isEmpty())
        note(QStringLiteral("the column code %1is empty, so the directive reads nothing")
                 .arg(partOf(d, fyToken + 1)));
}

void noteElementCode(const CellDirective& d, const Note& note)
{
    // Token 4 of an element read is the element code.
    const QString code = d.token(4);
    // The blank test comes first and excludes the condition test, so one code gets at most one
    // note.
    if (!code.isEmpty() && code.trimmed() != code)
        note(QStringLiteral("the element code %1 %2begins or ends with a blank, which is part of "
                            "the code, so it matches no element")
                 .arg(quotedText(code), partOf(d, 4)));
    else if (looksLikeCondition(code) && !patternOrCondition(code, "ELEMENTCODES"))
        note(QStringLiteral("the element code %1 %2is read as a code, not as a condition (a "
                            "condition names its column, ELEMENTCODES), so it matches no element")
                 .arg(quotedText(code), partOf(d, 4)));
}

// Each segment given is a code of its width, a pattern or a condition
// naming its column; anything else is compared as a code and matches no
// line.
void noteSegments(const CellDirective& d, const Note& note)
{
    // A segment is passed over when empty, holding a placeholder, a code of its exact width, or a
    // pattern or condition naming its column.
    for (const Segment& segment : kSegments) {
        // token() may return an empty text for a segment the directive leaves out; such a segment
        // is skipped.
        const QString text = d.token(segment.token);
        if (text.isEmpty() || text.contains(u'{') || isDigits(text, segment.width) ||
            patternOrCondition(text, segment.column))
            continue;
        // Chooses between two notes: text that looks like a comparison but names no column, and
        // any other text that is no code.
        const QString name = QString::fromLatin1(segment.name);
        // For example "object = 1100" names no OBJECTCODE, so it is compared as a code.
        if (looksLikeCondition(text))
            note(QStringLiteral("the %1 %2 %3is read as a code, not as a condition (a condition "
                                "names its column, %4), so it matches no line")
                     .arg(name, quotedText(text), partOf(d, segment.token),
                          QString::fromLatin1(segment.column)));
        else
            note(QStringLiteral("the %1 %2 %3is no code of %4 digit%5, so it matches no line")
                     .arg(name, quotedText(text), partOf(d, segment.token))
                     .arg(segment.width)
                     .arg(segment.width == 1 ? QString() : QStringLiteral("s")));
    }
}

} // namespace

// Does nothing outside debug mode; identical place and text are kept once, in the order they were
// first noted.
void F1BookHandler::NoteMistake(const QString& place, const QString& what)
{
    // Every note in this file passes through here, so this flag alone keeps the list empty outside
    // debug mode.
    if (!m_debugFlag)
        return;
    const QString line = place + QStringLiteral(": ") + what;
    // An exact-text test: the same mistake at two cells gives two lines.
    if (!m_mistakes.contains(line))
        m_mistakes.append(line);
}

// Uses the current sheet's name, so the sheet being checked must be the current one when this is
// called.
QString F1BookHandler::cellPlace(int row, int col) const
{
    return QStringLiteral("Sheet ") + currentSheet().name() + QStringLiteral(", cell ") +
           sheet::A1Reference::cell(row, col);
}

// Asks the parent window for a property named OwnWriteKeywords, matched case-sensitively; a window
// without it writes nothing itself.
bool F1BookHandler::windowWrites(const QString& keyword) const
{
    const auto own = ui::CallByName::property(m_parentForm, QStringLiteral("OwnWriteKeywords"),
                                              Qt::CaseSensitive);
    // The keyword must appear in the window's list exactly as the directive writes it.
    return own && own->toStringList().contains(keyword);
}

// Modes are tested in the order unknown, instruction, keyword, so each directive stops at its
// first mistake of these kinds.
void F1BookHandler::noteDirective(const CellDirective& d, int row, int col)
{
    const QString mode = d.mode();
    const QString place = cellPlace(row, col);
    // A directive with no recognised mode gets this one note and no further checks.
    if (!d.isRead() && !d.isInstruction() && !d.isWrite()) {
        NoteMistake(place, QStringLiteral("the mode %1 is none of R, RW, W or I (in capitals)")
                               .arg(quotedText(mode)));
        return;
    }
    const QString keyword = d.keyword();
    if (d.isInstruction()) {
        // Covers LOADRS and CLOADRS in any case; token 5 is collected for blockCounterCells even
        // when the cell holds other mistakes.
        if (keyword.toUpper().endsWith(QLatin1String("LOADRS")))
            m_listGroups << d.token(5);
        // The row 1 and column 1 test is made only for known instructions, so one instruction gets
        // at most one note here.
        if (!kInstructionKeywords.contains(keyword.toUpper()))
            NoteMistake(place, QStringLiteral("the instruction %1 is none of %2")
                                   .arg(quotedText(keyword), kInstructionKeywords.join(u", ")));
        else if (row == 1 || col == 1)
            NoteMistake(place, QStringLiteral("an instruction is carried out only in a cell of "
                                              "its own, never in row 1 or column 1"));
        // Instructions never reach the keyword or read checks below.
        return;
    }
    // Case-sensitive tests, unlike the instruction test above.
    const bool reads = kReadKeywords.contains(keyword);
    const bool writes = kWriteKeywords.contains(keyword);
    // R and RW need a read keyword; W alone accepts either list: W with EXECUTE passes, R with
    // EXECUTE is noted.
    if (d.isRead() ? !reads : !reads && !writes) {
        // The note lists the read keywords for R and RW and the write keywords for W.
        NoteMistake(place, QStringLiteral("the keyword %1 is none of %2 (in capitals)")
                               .arg(quotedText(keyword),
                                    (d.isRead() ? kReadKeywords : kWriteKeywords).join(u", ")));
        // An unknown keyword skips the empty-read and write checks.
        return;
    }
    if (d.isRead())
        noteEmptyRead(d, place);
    // A reading keyword reads soundly, but the save passes it over: what
    // the user types into its cell is never stored, unless the window
    // writes such directives back itself.
    if (d.isWrite() && !writes && !windowWrites(keyword))
        NoteMistake(place, QStringLiteral("the write directive stores nothing: %1 only reads; "
                                          "the keywords that write are %2")
                               .arg(quotedText(keyword), kWriteKeywords.join(u", ")));
}

void F1BookHandler::noteEmptyRead(const CellDirective& d, const QString& place)
{
    // Only the reads listed in kElementReads and kLedgerReads are checked further; LEA, FORM,
    // VALID and SELECT return at once.
    const QString keyword = d.keyword();
    const bool element = kElementReads.contains(keyword);
    if (!element && !kLedgerReads.contains(keyword))
        return;
    // Captures place by reference; the helpers call it before this method returns.
    const auto note = [&](const QString& what) { NoteMistake(place, what); };
    // Placeholders are scanned first, then the data set key, then the element code or the ledger
    // segments.
    notePlaceholders(d, element ? 8 : 13, placeholders(), note);
    noteDataSetKey(d, element ? 5 : 10, placeholders(), note);
    if (element)
        noteElementCode(d, note);
    else
        noteSegments(d, note);
}

// own is the directive's cell, valueCell the (row, col) it names for the value; both are recorded
// for checkWriteCellsUnlocked.
void F1BookHandler::noteWriteCell(const CellDirective& d, std::pair<int, int> own,
                                  std::pair<int, int> valueCell)
{
    if (!d.isWrite())
        return;
    // A W directive in the very cell it writes; RW directives and EXECUTE are exempt: a W in cell
    // 7.3 naming 7.3 is noted.
    if (valueCell == own && !d.isRead() && d.keyword() != QLatin1String("EXECUTE")) {
        NoteMistake(cellPlace(own.first, own.second),
                    QStringLiteral("the W directive stands in the cell it writes, so that cell "
                                   "holds the directive and the save stores nothing; give it the "
                                   "position of the cell the user types in (row.column, for "
                                   "example 7.3)"));
        return;
    }
    // Only what the save stores is the user's to type: a reading keyword's
    // RW cell shows a figure (which a window may write back itself).
    if (d.isRead() && kWriteKeywords.contains(d.keyword()) && valueCell.first > 0 &&
        valueCell.second > 0)
        m_readWriteCells.append({valueCell, own});
}

// Collects the cells the program itself writes: each block group's field 2 names a cell, and these
// cells may stay locked.
QList<std::pair<int, int>> F1BookHandler::blockCounterCells()
{
    // The groups that lists and buttons fill: their counters are the
    // program's to write, locked as they should be.
    QStringList groups = m_listGroups;
    sheet::Book& b = book();
    // Names such as InsertFormRow3_1 or InsertFormCol12_4; their definition is the group's name.
    static const QRegularExpression blockList(QStringLiteral("^InsertForm(Row|Col)\\d+_\\d+$"));
    // Defined names are numbered from 1 to nameCount.
    for (int i = 1; i <= b.nameCount(); ++i) {
        const QString name = b.nameAt(i);
        // For a _click name, the second ";" token of its definition is taken as the group.
        if (blockList.match(name).hasMatch())
            groups << b.nameDefinition(name);
        else if (name.endsWith(QStringLiteral("_click")))
            groups << WexoUtilities::GetToken(b.nameDefinition(name), 2, QStringLiteral(";"));
    }
    QList<std::pair<int, int>> cells;
    // Groups from LOADRS, from the InsertForm names and from the buttons may repeat; each is read
    // again.
    for (const QString& group : std::as_const(groups)) {
        try {
            // The group name is trimmed, since it may come from a directive token written with
            // blanks.
            cells << namedCell(readBlockGroup(group.trimmed()).field(2));
        } catch (const RuntimeError&) {
            // A group that cannot be read is noted where it is named.
        }
    }
    return cells;
}

// Works on the current sheet; must run after that sheet's write cells and LOADRS groups are
// collected, since it clears both lists.
void F1BookHandler::checkWriteCellsUnlocked()
{
    const sheet::Sheet& sheet = currentSheet();
    // A cell counts as locked when the sheet reports it not editable.
    const auto locked = [&](std::pair<int, int> cell) {
        return !sheet.isEditable(cell.first, cell.second);
    };
    // The defined names are walked for block counters only when at least one write cell is locked.
    const bool anyLocked = std::any_of(m_readWriteCells.begin(), m_readWriteCells.end(),
                                       [&](const auto& entry) { return locked(entry.first); });
    const QList<std::pair<int, int>> counters =
        anyLocked ? blockCounterCells() : QList<std::pair<int, int>>();
    for (const auto& [cell, own] : std::as_const(m_readWriteCells)) {
        // Unlocked cells and counter cells pass; only the remaining locked ones are noted.
        if (!locked(cell) || counters.contains(cell))
            continue;
        // Noted at the directive's cell; the message names the locked value cell in A1 form.
        NoteMistake(cellPlace(own.first, own.second),
                    QStringLiteral("the RW directive's cell %1 is locked, so the user cannot type "
                                   "in it (\"Locked cells cannot be changed.\"); unlock the cell "
                                   "in the template, or make the directive R if it only shows a "
                                   "value")
                        .arg(sheet::A1Reference::cell(cell.first, cell.second)));
    }
    // Cleared even outside debug mode, so the next sheet starts empty.
    m_readWriteCells.clear();
    m_listGroups.clear();
}

// Text starting with "[" gets the opening note, even if it also ends with "]"; text with neither
// bracket gets none.
void F1BookHandler::noteLooseBracket(int row, int col, const QString& text)
{
    const QString place = cellPlace(row, col);
    if (text.startsWith(u'['))
        NoteMistake(place, QStringLiteral("%1 opens a directive that does not end with \"]\" and "
                                          "that no part in row 1 closes")
                               .arg(quotedText(text)));
    else if (text.endsWith(u']'))
        NoteMistake(place, QStringLiteral("%1 closes a directive that does not begin with \"[\" "
                                          "and that no part in column 1 opens")
                               .arg(quotedText(text)));
}

// Checks the colour, side, style and pattern parts of the format instructions; notes go to
// m_stepCell, and nothing is noted without one.
void F1BookHandler::noteNumberParts(const CellDirective& d)
{
    if (!m_debugFlag || m_stepCell.first < 1)
        return;
    const QString keyword = d.keyword().toUpper();
    for (const NumberParts& entry : formatNumberParts()) {
        if (keyword != QLatin1String(entry.keyword))
            continue;
        for (const auto& [token, what] : entry.parts) {
            const QString text = d.token(token);
            // Tests only the start of the text: "12abc" and "-.5" pass, "red" and "+x" fail.
            static const QRegularExpression number(QStringLiteral("^ *[+-]?\\.?[0-9]"));
            // A part that is empty or blank is not noted.
            if (!text.trimmed().isEmpty() && !number.match(text).hasMatch())
                NoteMistake(cellPlace(m_stepCell.first, m_stepCell.second),
                            QStringLiteral("part %1 (%2) of %3 is %4, not a number")
                                .arg(token)
                                .arg(QString::fromLatin1(what), keyword, quotedText(text)));
        }
    }
}

// Visits every sheet, not only the current one, and notes any entry in A1.
void F1BookHandler::checkEvaluationCells()
{
    if (!m_debugFlag)
        return;
    sheet::Book& b = book();
    for (int i = 1; i <= b.sheetCount(); ++i) {
        const QString text = b.sheet(i).entry(1, 1);
        if (!text.isEmpty())
            NoteMistake(QStringLiteral("Sheet ") + b.sheet(i).name() + QStringLiteral(", cell A1"),
                        QStringLiteral("the program computes names and formulas in A1, so %1 is "
                                       "overwritten; leave A1 empty")
                            .arg(quotedText(text)));
    }
}

// Row 1 from column 2 and column 1 from row 2; A1 is left to checkEvaluationCells.
void F1BookHandler::checkHeadingInstructions()
{
    if (!m_debugFlag)
        return;
    const sheet::Sheet& sheet = currentSheet();
    const auto check = [&](int row, int col) {
        const QString text = CellDirective::cellText(sheet, row, col);
        // Only complete instruction directives are passed on; noteDirective then notes an unknown
        // keyword or the heading position.
        if (CellDirective::isComplete(text) && CellDirective::fromText(text).isInstruction())
            noteDirective(CellDirective::fromText(text), row, col);
    };
    for (int col = 2; col <= sheet.lastCol(); ++col)
        check(1, col);
    for (int row = 2; row <= sheet.lastRow(); ++row)
        check(row, 1);
}

// Walks every defined name; a name fitting none of the four forms gets no note.
void F1BookHandler::checkNames()
{
    if (!m_debugFlag)
        return;
    sheet::Book& b = book();
    static const QRegularExpression blockList(QStringLiteral("^InsertForm(Row|Col)\\d+_\\d+$"));
    static const QRegularExpression pairName(QStringLiteral("^ac_(\\d+)$"));
    const auto place = [](const QString& name) { return QStringLiteral("Name ") + name; };
    for (int i = 1; i <= b.nameCount(); ++i) {
        const QString name = b.nameAt(i);
        if (name.endsWith(QStringLiteral("_click"))) {
            checkButton(name);
        } else if (name.endsWith(QStringLiteral("_button"))) {
            // chopped(7) removes "_button": "Add_button" expects "Add_click".
            const QString click = name.chopped(7) + QStringLiteral("_click");
            if (!b.hasName(click))
                NoteMistake(place(name), QStringLiteral("the button has no command: the book "
                                                        "defines no %1")
                                             .arg(click));
        } else if (const auto list = blockList.match(name); list.hasMatch()) {
            // The InsertForm name's definition must itself be a defined name before its fields are
            // checked; "Col" selects columns.
            const QString group = b.nameDefinition(name);
            if (!b.hasName(group))
                NoteMistake(place(name), QStringLiteral("the block group %1 it names is not "
                                                        "defined")
                                             .arg(quotedText(group)));
            else
                checkBlockFields(group, list.captured(1) == u"Col");
        } else if (const auto match = pairName.match(name); match.hasMatch()) {
            // Each ac_n needs bc_n, and every ac_n above 1 needs ac_(n-1): ac_3 without ac_2 is
            // noted, ac_1 needs only bc_1.
            const int n = match.captured(1).toInt();
            if (!b.hasName(QStringLiteral("bc_%1").arg(n)))
                NoteMistake(place(name),
                            QStringLiteral("no bc_%1 receives its value; define bc_%1").arg(n));
            if (n > 1 && !b.hasName(QStringLiteral("ac_%1").arg(n - 1)))
                NoteMistake(place(name), QStringLiteral("it is never read: the pairs end at the "
                                                        "missing ac_%1")
                                             .arg(n - 1));
        }
    }
}

void F1BookHandler::checkButton(const QString& clickName)
{
    const QString place = QStringLiteral("Name ") + clickName;
    QStringList fields;
    try {
        // The name's formula is computed before splitting on ";", so a failing formula gets a note
        // and no other checks.
        fields = WexoUtilities::GetAllTokens(FormulaString(GetDefinedName(clickName)),
                                             QStringLiteral(";"));
    } catch (const RuntimeError& error) {
        NoteMistake(place,
                    QStringLiteral("its command cannot be computed: ") + error.description());
        return;
    }
    // value(0) gives an empty text when there are no fields, which no command matches.
    const QString command = fields.value(0);
    if (!kButtonCommands.contains(command)) {
        NoteMistake(place, QStringLiteral("the command %1 is none of %2 (in this letter case)")
                               .arg(quotedText(command), kButtonCommands.join(u", ")));
        return;
    }
    // Only InsertRow and InsertCol name a block group in their second field.
    if (command != QLatin1String("InsertRow") && command != QLatin1String("InsertCol"))
        return;
    const QString group = fields.value(1);
    // Notes a missing second field or a name with an empty definition.
    if (group.isEmpty() || GetDefinedName(group).isEmpty())
        NoteMistake(place, QStringLiteral("the block group %1 the button inserts is not defined")
                               .arg(quotedText(group)));
    else
        checkBlockFields(group, command == QLatin1String("InsertCol"));
}

// Fields 6 and 7 of the group are checked by blockField, with columns saying whether the group
// inserts columns.
void F1BookHandler::checkBlockFields(const QString& name, bool columns)
{
    // A read failure ends this check with no note.
    try {
        const BlockGroup group = readBlockGroup(name);
        blockField(name, group, 6, columns);
        blockField(name, group, 7, columns);
    } catch (const RuntimeError&) {
        // A group that cannot be read is refused where it is used.
    }
}

// Shows every note in one dialog, separated by carriage returns; nothing appears when the list is
// empty, and the list is not cleared.
void F1BookHandler::showMistakes()
{
    if (m_mistakes.isEmpty())
        return;
    ui::DialogService::instance().message(
        QStringLiteral("Loading Workbook...Template Mistakes"),
        QStringLiteral("The template holds mistakes that the program passes over:\r\r") +
            m_mistakes.join(u'\r'),
        ui::Buttons::Ok, ui::Icon::Exclamation, dialogParent());
}

} // namespace wexo::tmpl
