// The directive pass over one sheet: every cell from row 2 and column 2 to
// the last used row and column (both read again as the pass goes, so rows
// and columns that directives add are scanned too), each handled by the
// first form of directive that applies to it.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateError.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "util/WexodBU.h"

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
        m_rowJoined = false;
        for (int col = 2; col <= sheet.lastCol(); ++col) {
            setStepCell(row, col);
            try {
                scanCell(row, col, rowHeading);
            } catch (const RuntimeError& error) {
                ReportStepError(error);
            }
        }
        if (m_debugFlag && opens(rowHeading) && !closes(rowHeading) && !m_rowJoined)
            noteLooseBracket(row, 1, rowHeading);
    }
    if (m_debugFlag)
        noteUnjoinedColumnHeadings();
    return true;
}

void F1BookHandler::noteUnjoinedColumnHeadings()
{
    const sheet::Sheet& sheet = currentSheet();
    for (int col = 2; col <= sheet.lastCol(); ++col) {
        const QString heading = CellDirective::cellText(sheet, 1, col);
        if (closes(heading) && !opens(heading) && !m_joinedCols.contains(col))
            noteLooseBracket(1, col, heading);
    }
    m_joinedCols.clear();
}

void F1BookHandler::scanCell(int row, int col, const QString& rowHeading)
{
    sheet::Sheet& sheet = currentSheet();
    const QString text = CellDirective::cellText(sheet, row, col);
    enum class Form { Own, Row, Column, Split };
    Form form = Form::Own;
    QString directiveText;
    // The cell the directive stands in: its failures name it.
    std::pair<int, int> own{row, col};
    // Where the directive's keyword stands: the row heading that opens a
    // split directive, else the directive's own cell.
    std::pair<int, int> head = own;
    if (CellDirective::isComplete(text)) { // the cell's own directive
        directiveText = text;
    } else if (CellDirective::isComplete(rowHeading)) { // a row directive
        if (m_debugFlag && closes(text) && !opens(text))
            noteLooseBracket(row, col, text);
        if (col != 2)
            return;
        form = Form::Row;
        directiveText = rowHeading;
        own = head = {row, 1};
    } else if (row == 2 || opens(rowHeading) || opens(text)) {
        // Below row 2 the column heading only joins a row heading or a
        // text that opens a directive: other cells need not read it.
        const QString colHeading = CellDirective::cellText(sheet, 1, col);
        if (CellDirective::isComplete(colHeading)) { // a column directive
            if (row != 2)
                return;
            form = Form::Column;
            directiveText = colHeading;
            own = head = {1, col};
        } else { // split forms
            form = Form::Split;
            if (opens(rowHeading) && closes(text) && !text.contains(u'[')) {
                directiveText = rowHeading + text;
                head = {row, 1};
            } else if (opens(text) && !text.contains(u']') && closes(colHeading)) {
                directiveText = text + colHeading;
                if (m_debugFlag)
                    m_joinedCols.insert(col);
            } else if (opens(rowHeading) && closes(colHeading)) {
                directiveText = rowHeading + colHeading;
                head = {row, 1};
                if (m_debugFlag)
                    m_joinedCols.insert(col);
            } else {
                if (m_debugFlag)
                    noteLooseBracket(row, col, text);
                return;
            }
            m_rowJoined = m_rowJoined || head.second == 1;
        }
    } else {
        if (m_debugFlag)
            noteLooseBracket(row, col, text);
        return;
    }
    const CellDirective d = CellDirective::fromText(directiveText);
    if (m_debugFlag) {
        noteDirective(d, head.first, head.second);
        // The cell a write directive takes its value from, as the save
        // finds it; a row or column directive without a number has none.
        const auto line = [&] {
            try {
                return d.wholePosition();
            } catch (const RuntimeError&) {
                return 0;
            }
        };
        if (d.isWrite())
            noteWriteCell(d, head,
                          form == Form::Own      ? d.target(row, col)
                          : form == Form::Row    ? std::pair{row, line()}
                          : form == Form::Column ? std::pair{line(), col}
                                                 : std::pair{row, col});
    }
    if (!d.isRead() && !(form == Form::Own && d.isInstruction()))
        return;
    // The error box's title names the row and column; the text adds the
    // sheet and the directive's own cell, so a template author finds it. A
    // database error box names them too.
    const QString place = QStringLiteral("sheet ") + sheet.name() + QStringLiteral(", cell ") +
                          sheet::A1Reference::cell(own.first, own.second);
    try {
        const WexodBU::ErrorContext context(m_db, place);
        switch (form) {
        case Form::Own: {
            const auto [targetRow, targetCol] = d.target(row, col);
            if (d.isRead())
                readInto(d, targetRow, targetCol);
            else
                RunInstruction(d, targetRow, targetCol, row);
            break;
        }
        case Form::Row:
            readInto(d, row, d.wholePosition());
            break;
        case Form::Column:
            readInto(d, d.wholePosition(), col);
            break;
        case Form::Split:
            readInto(d, row, col);
            break;
        }
    } catch (const RuntimeError& error) {
        throw placedError(error, place);
    }
}

void F1BookHandler::readInto(const CellDirective& directive, int row, int col)
{
    // A read leaves its result set here, unopened when the database refused it.
    m_db.setDBRecordset(nullptr);
    try {
        currentSheet().setValueText(row, col, readValue(directive));
    } catch (const TemplateError& error) {
        if (!error.cellText().isEmpty())
            currentSheet().setValueText(row, col, error.cellText());
        throw;
    } catch (const RuntimeError&) {
        // The cell of a read the database refused shows why, as that of a
        // failed query does, in place of the directive that asked for it.
        const std::shared_ptr<db::Recordset> read = m_db.DBRecordset();
        const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
        if (read && !read->IsOpen() && connection && !connection->Errors().isEmpty())
            currentSheet().setValueText(row, col, connection->Errors().first().description);
        throw;
    }
}

} // namespace wexo::tmpl
