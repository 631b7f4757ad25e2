// The directive pass over one sheet: every cell from row 2 and column 2 to
// the last used row and column (both read again as the pass goes, so rows
// and columns that directives add are scanned too), each handled by the
// first form of directive that applies to it.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"

namespace wexo::tmpl {

namespace {

bool opens(const QString& text)
{
    return text.startsWith(u'[');
}

bool closes(const QString& text)
{
    return text.endsWith(u']');
}

} // namespace

bool F1BookHandler::ScanSheet(int sheetIndex, int sheetCount)
{
    sheet::Sheet& sheet = currentSheet();
    int shownProgress = -1;
    for (int row = 2; row <= sheet.lastRow(); ++row) {
        if (m_debugFlag)
            setProgressLabel(QStringLiteral("Performing Standard Processing...") +
                             QString::number(row));
        if (CancelRequested())
            return false;
        const float lastRow = float(sheet.lastRow());
        const int progress = int(0.9f * (100.0f * float(sheetIndex - 1) / float(sheetCount) +
                                         100.0f * (float(row) / lastRow) / float(sheetCount)));
        if (progress != shownProgress)
            setProgressValue(shownProgress = progress);
        const QString rowHeading = CellDirective::cellText(sheet, row, 1);
        for (int col = 2; col <= sheet.lastCol(); ++col) {
            setStepCell(row, col);
            try {
                scanCell(row, col, rowHeading);
            } catch (const RuntimeError& error) {
                ReportStepError(error);
            }
        }
    }
    return true;
}

void F1BookHandler::scanCell(int row, int col, const QString& rowHeading)
{
    sheet::Sheet& sheet = currentSheet();
    const QString text = CellDirective::cellText(sheet, row, col);
    try {
        if (CellDirective::isComplete(text)) { // the cell's own directive
            const CellDirective d = CellDirective::fromText(text);
            const auto [targetRow, targetCol] = d.target(row, col);
            if (d.isRead())
                readInto(d, targetRow, targetCol);
            else if (d.isInstruction())
                RunInstruction(d, targetRow, targetCol, row);
        } else if (CellDirective::isComplete(rowHeading)) { // a row directive
            const CellDirective d = CellDirective::fromText(rowHeading);
            if (col == 2 && d.isRead())
                readInto(d, row, d.wholePosition());
        } else if (row == 2 || opens(rowHeading) || opens(text)) {
            // Below row 2 the column heading only joins a row heading or a
            // text that opens a directive: other cells need not read it.
            const QString colHeading = CellDirective::cellText(sheet, 1, col);
            if (CellDirective::isComplete(colHeading)) { // a column directive
                const CellDirective d = CellDirective::fromText(colHeading);
                if (row == 2 && d.isRead())
                    readInto(d, d.wholePosition(), col);
            } else { // split forms
                QString joined;
                if (opens(rowHeading) && closes(text) && !text.contains(u'['))
                    joined = rowHeading + text;
                else if (opens(text) && !text.contains(u']') && closes(colHeading))
                    joined = text + colHeading;
                else if (opens(rowHeading) && closes(colHeading))
                    joined = rowHeading + colHeading;
                if (!joined.isEmpty()) {
                    const CellDirective d = CellDirective::fromText(joined);
                    if (d.isRead())
                        readInto(d, row, col);
                }
            }
        }
    } catch (const RuntimeError& error) {
        // The error box's title names the row and column; the text adds the
        // sheet and the cell, so a template author finds the directive.
        throw RuntimeError(error.number(),
                           error.description() + QStringLiteral(" (sheet ") + sheet.name() +
                               QStringLiteral(", cell ") + sheet::A1Reference::cell(row, col) +
                               u')',
                           error.source());
    }
}

void F1BookHandler::readInto(const CellDirective& directive, int row, int col)
{
    currentSheet().setText(row, col, readValue(directive));
}

} // namespace wexo::tmpl
