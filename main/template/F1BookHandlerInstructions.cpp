// Instruction directives ("I" mode): shade, frame, lock, hide, copy and ask
// for cells while the template loads. Colours are RGB numbers; pattern
// styles and border styles and sides are the book model's own codes (the
// template guide lists them).

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/ui/DialogService.h"

#include <QColor>
#include <functional>

namespace wexo::tmpl {

namespace {

using sheet::CellFormat;

// A colour argument: a 32-bit RGB number (red in the low byte, as the
// template numbers colours).
QColor colour(double value)
{
    // The argument is cut to a whole number and its low 32 bits kept; red, green and blue are its
    // three low bytes and the top byte is ignored, so 255 gives pure red, 65280 pure green and
    // 16711680 pure blue.
    const auto rgb = quint32(qint64(value));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// The selector is cut to an int and must lie from CellFormat::Left to CellFormat::Bottom; that
// number indexes the format's borders array directly, and anything outside the range throws a
// BadArgument SheetError rather than touching the array.
CellFormat::Border& border(CellFormat& format, double selector)
{
    const int side = int(selector);
    if (side < CellFormat::Left || side > CellFormat::Bottom)
        throw sheet::SheetError(sheet::SheetError::BadArgument,
                                QStringLiteral("Border selector out of range: ") +
                                    QString::number(selector));
    return format.borders[std::size_t(side)];
}

int borderStyle(double value)
{
    // Cut to an int and checked against the model's NoBorder..Hair range, so an unknown style
    // fails the directive with a BadArgument SheetError instead of reaching the sheet.
    const int style = int(value);
    if (style < CellFormat::NoBorder || style > CellFormat::Hair)
        throw sheet::SheetError(sheet::SheetError::BadArgument,
                                QStringLiteral("Border style out of range: ") +
                                    QString::number(value));
    return style;
}

// What one format keyword sets, and where its rectangle arguments stand.
struct FormatKeyword
{
    // Compared with the directive's keyword after that keyword is upper-cased, so the spelling
    // here stays in capitals.
    const char* keyword;
    // The token that holds the rectangle's last row; the last column is the next token and the
    // whole-range flag the one after. For SHADECELL, tokens 4 to 6 are its values, 7 the last row,
    // 8 the last column and 9 the flag.
    int lastRowToken;
    std::function<void(CellFormat&, const CellDirective&)> apply;
};

const std::vector<FormatKeyword>& formatKeywords()
{
    // Built once, on the first call, and shared by every later lookup; findFormatKeyword hands out
    // pointers into this vector.
    static const std::vector<FormatKeyword> keywords{
        {"SHADECELL", 7,
         [](CellFormat& f, const CellDirective& d) {
             f.patternBackground = colour(d.number(4));
             f.patternForeground = colour(d.number(5));
             f.patternStyle = int(d.number(6));
         }},
        {"BORDERCOLORCELL", 6,
         [](CellFormat& f, const CellDirective& d) {
             border(f, d.number(4)).color = colour(d.number(5));
         }},
        {"BORDERSTYLECELL", 6,
         [](CellFormat& f, const CellDirective& d) {
             border(f, d.number(4)).style = borderStyle(d.number(5));
         }},
        {"BORDERSTYLECOLORCELL", 7,
         [](CellFormat& f, const CellDirective& d) {
             // Both lines go through border(), so a bad selector or style throws before the colour
             // line runs.
             border(f, d.number(4)).style = borderStyle(d.number(5));
             border(f, d.number(4)).color = colour(d.number(6));
         }},
        {"CELLLOCK", 5, [](CellFormat& f, const CellDirective& d) { f.locked = d.number(4) != 0; }},
    };
    return keywords;
}

// Returns null for a keyword that formats nothing; RunInstruction uses that to send the directive
// elsewhere.
const FormatKeyword* findFormatKeyword(const QString& keyword)
{
    for (const FormatKeyword& k : formatKeywords()) {
        if (keyword == QLatin1String(k.keyword))
            return &k;
    }
    return nullptr;
}

// The last row or column of a rectangle: the argument when it reads
// non-zero, else the target's own.
int lastOf(const CellDirective& d, int token, int own, bool column)
{
    // A last row or column of 0 (absent or read as zero) means the rectangle ends at its first
    // line, so a directive without these arguments covers just the target cell.
    const int value = d.line(token, column);
    return value != 0 ? value : own;
}

} // namespace

void F1BookHandler::RunInstruction(const CellDirective& directive, int row, int col, int scannedRow)
{
    // Keywords match whatever their case; one matching none of the names below is passed over
    // without a word.
    const QString keyword = directive.keyword().toUpper();
    if (findFormatKeyword(keyword))
        formatCells(directive, row, col);
    else if (keyword == QLatin1String("HIDEROWS"))
        hideLines(directive, row, col, true);
    else if (keyword == QLatin1String("HIDECOLS"))
        hideLines(directive, row, col, false);
    else if (keyword == QLatin1String("COPYCELL"))
        copyCell(directive, row, col, scannedRow);
    else if (keyword == QLatin1String("INPUTCELL"))
        inputCell(directive, row, col);
    else if (keyword == QLatin1String("LOADRS"))
        loadRecordSet(directive, row, col, false);
    else if (keyword == QLatin1String("CLOADRS"))
        loadRecordSet(directive, row, col, true);
}

void F1BookHandler::formatCells(const CellDirective& directive, int row, int col)
{
    noteNumberParts(directive);
    // Dereferenced without a check: formatCells is only reached from RunInstruction once
    // findFormatKeyword has found this keyword.
    const FormatKeyword& k = *findFormatKeyword(directive.keyword().toUpper());
    const int lastRow = lastOf(directive, k.lastRowToken, row, false);
    const int lastCol = lastOf(directive, k.lastRowToken + 1, col, true);
    // An empty or reversed rectangle does nothing, e.g. row 8 with a last row of 5.
    if (row <= 0 || lastRow <= 0 || lastRow < row || lastCol < col)
        return;
    sheet::Sheet& sheet = currentSheet();
    // Each selection's current format is read first and only the keyword's own properties are
    // changed, so fonts, numbers and the other borders stay as they were; m_cellFormat keeps the
    // last format written.
    const auto formatSelection = [&](const QString& reference) {
        sheet.setSelection(reference);
        m_cellFormat = sheet.selectionFormat();
        k.apply(m_cellFormat, directive);
        sheet.applySelectionFormat(m_cellFormat);
    };
    // Flag "1" formats the rectangle as one selection; any other value formats it cell by cell,
    // each cell keeping its own other properties.
    if (directive.token(k.lastRowToken + 2) == QLatin1String("1")) {
        formatSelection(sheet::A1Reference::cell(row, col) + u':' +
                        sheet::A1Reference::cell(lastRow, lastCol));
        return;
    }
    for (int r = row; r <= lastRow; ++r) {
        for (int c = col; c <= lastCol; ++c)
            formatSelection(sheet::A1Reference::cell(r, c));
    }
}

void F1BookHandler::hideLines(const CellDirective& directive, int row, int col, bool rows)
{
    const int first = rows ? row : col;
    // Rows take their last line from token 5, columns from token 6; token 4 says whether to hide
    // (non-zero) or show. HIDEROWS on row 10 with token 5 "12" sets rows 10 to 12.
    const int last = lastOf(directive, rows ? 5 : 6, first, !rows);
    if (first <= 0 || last <= 0 || last < first)
        return;
    const bool hidden = directive.number(4) != 0;
    sheet::Sheet& sheet = currentSheet();
    for (int i = first; i <= last; ++i) {
        if (rows)
            sheet.setRowHidden(i, hidden);
        else
            sheet.setColHidden(i, hidden);
    }
}

void F1BookHandler::copyCell(const CellDirective& directive, int row, int col, int scannedRow)
{
    // An empty token takes the given default; text that is no number reads as 0, which the check
    // below turns into no copy.
    const auto wholeNumber = [](const QString& text, int empty) {
        if (text.isEmpty())
            return empty;
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? int(qRound(value)) : 0;
    };
    // With no source row the row being scanned is used; a source column is always needed, since
    // its default 0 stops the copy.
    const int sourceRow = wholeNumber(directive.token(4), scannedRow);
    const int sourceCol = wholeNumber(directive.token(5), 0);
    if (sourceRow <= 0 || sourceCol <= 0)
        return;
    sheet::Sheet& sheet = currentSheet();
    // The source's text as shown, not its formula, is written, so the copy does not follow later
    // changes to the source.
    sheet.setText(row, col, sheet.shownText(sourceRow, sourceCol));
}

void F1BookHandler::inputCell(const CellDirective& directive, int row, int col)
{
    // Tokens 5 and 4 go to the input dialog; a cancelled dialog gives no value and the cell is
    // cleared.
    const std::optional<QString> answer = ui::DialogService::instance().input(
        directive.token(5), directive.token(4), QString(), dialogParent());
    currentSheet().setText(row, col, answer.value_or(QString()));
}

} // namespace wexo::tmpl
