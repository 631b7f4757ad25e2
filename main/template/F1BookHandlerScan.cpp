// The directive pass over one sheet: every cell from row 2 and column 2 to
// the last used row and column (both read again as the pass goes, so rows
// and columns that directives add are scanned too), each handled by the
// first form of directive that applies to it.

#include "CellClaims.h"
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

// Whether the save stores what a directive's cell shows: an EXECUTE takes
// no value from its cell, and a reading keyword stores nothing.
bool storesItsCell(const CellDirective& d)
{
    static const QStringList keywords{QStringLiteral("USEL"), QStringLiteral("USELU"),
                                      QStringLiteral("USGL"), QStringLiteral("USGLU")};
    return d.isWrite() && keywords.contains(d.keyword());
}

// Whether a directive reads what a save may change: the agency's elements
// and ledger, or a query. The state's figures, the agencies, the forms and
// the validation table no save writes.
bool readsWhatSavesWrite(const CellDirective& d)
{
    static const QStringList keywords{
        QStringLiteral("USEL"),   QStringLiteral("USELU"),      QStringLiteral("USGL"),
        QStringLiteral("USGLU"),  QStringLiteral("USSUMM"),     QStringLiteral("GETGL"),
        QStringLiteral("SELECT"), QStringLiteral("GETELEMENT"),
    };
    return d.isRead() && keywords.contains(d.keyword());
}

} // namespace

bool F1BookHandler::ScanSheet(int sheetIndex, int sheetCount)
{
    sheet::Sheet& sheet = currentSheet();
    m_claims.startSheet(book().currentSheet());
    int shownProgress = -1;
    for (int row = 2; row <= sheet.lastRow(); ++row) {
        showDebugStep([row] {
            return QStringLiteral("Performing Standard Processing...") + QString::number(row);
        });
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
    if (m_debugFlag)
        noteDirective(d, head.first, head.second);
    // The error box's title names the row and column; the text adds the
    // sheet and the directive's own cell, so a template author finds it. A
    // database error box names them too.
    const QString place = QStringLiteral("sheet ") + sheet.name() + QStringLiteral(", cell ") +
                          sheet::A1Reference::cell(own.first, own.second);
    try {
        // The cell the directive reads into, or a write directive takes its
        // value from, as the save finds it. A write-only row or column
        // directive without a number has none (the save refuses it), and an
        // instruction in row 1 or column 1 is never carried out.
        std::optional<std::pair<int, int>> cell;
        try {
            cell = form == Form::Own      ? d.target(row, col)
                   : form == Form::Row    ? std::pair{row, d.wholePosition(true)}
                   : form == Form::Column ? std::pair{d.wholePosition(false), col}
                                          : std::pair{row, col};
        } catch (const RuntimeError& error) {
            if (d.isRead() || (form == Form::Own && d.isInstruction()) ||
                (d.isWrite() && error.number() == TemplateError::OutsideSheet))
                throw;
        }
        if (m_debugFlag && d.isWrite())
            noteWriteCell(d, head, cell.value_or(std::pair{0, 0}));
        if (cell)
            claimCell(d, own, *cell);
        if (!d.isRead() && !(form == Form::Own && d.isInstruction()))
            return;
        // An entry directive in its own cell is kept for the save as the
        // read is about to replace it, whatever made it: the template, a
        // copied line of a list, or a formula over the list's fields.
        if (form == Form::Own && d.isRead() && d.isWrite() && *cell == own)
            recordWriteDirective(row, col, d.callString());
        const WexodBU::ErrorContext context(m_db, place);
        if (d.isRead())
            readInto(d, cell->first, cell->second);
        else
            RunInstruction(d, cell->first, cell->second, row);
    } catch (const RuntimeError& error) {
        throw placedError(error, place);
    }
}

void F1BookHandler::claimCell(const CellDirective& d, std::pair<int, int> own,
                              std::pair<int, int> cell)
{
    const CellClaims::Claim claim{own, cell, d.isRead(), storesItsCell(d)};
    if (!claim.reads && !claim.writes)
        return;
    // The directive that stands in the cell claimed, when that is another.
    std::optional<CellClaims::Claim> standing;
    const sheet::Sheet& sheet = currentSheet();
    if (cell != own && cell.first >= 1 && cell.second >= 1) {
        const QString text = CellDirective::cellText(sheet, cell.first, cell.second);
        if (CellDirective::isComplete(text)) {
            const CellDirective other = CellDirective::fromText(text);
            std::pair<int, int> otherCell{0, 0};
            try {
                otherCell = other.target(cell.first, cell.second);
            } catch (const RuntimeError&) {
                // Refused when the scan meets it.
            }
            standing = CellClaims::Claim{cell, otherCell, other.isRead(), storesItsCell(other)};
        }
    }
    const std::optional<CellClaims::Clash> clash = m_claims.claim(claim, standing);
    if (!clash)
        return;
    NoteMistake(cellPlace(own.first, own.second),
                clash->what() + QStringLiteral("; one cell holds the value of one directive: give "
                                               "each directive a cell of its own"));
    // Two reads into one cell that nothing writes back only hide the first
    // value; the load goes on, as it did.
    if (!clash->writes() && !(clash->standing && claim.reads))
        return;
    QStringList outcome;
    if (claim.reads)
        outcome << QStringLiteral("this directive reads nothing");
    if (clash->writes())
        outcome << QStringLiteral("neither is written back at save");
    throw TemplateError(TemplateError::SharedCell,
                        QStringLiteral("Two directives share one cell: %1. One cell holds the "
                                       "value of one directive, so %2; give each directive a "
                                       "cell of its own")
                            .arg(clash->what(), outcome.join(QStringLiteral(" and "))));
}

void F1BookHandler::readInto(const CellDirective& directive, int row, int col)
{
    // A read leaves its result set here, unopened when the database refused it.
    m_db.setDBRecordset(nullptr);
    try {
        const QString value = readValue(directive);
        sheet::Sheet& sheet = currentSheet();
        sheet.setValueText(row, col, value);
        if (readsWhatSavesWrite(directive))
            m_readBindings.bind(
                {book().currentSheet(), {row, col}},
                {directive.callString(), value, sheet.entry(row, col), directive.isWrite()});
    } catch (const TemplateError& error) {
        if (!error.cellText().isEmpty())
            currentSheet().setValueText(row, col, error.cellText());
        throw;
    } catch (const RuntimeError& error) {
        // The cell of a read the database refused shows why, as that of a
        // failed query does, in place of the directive that asked for it.
        const std::shared_ptr<db::Recordset> read = m_db.DBRecordset();
        const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
        if (!read || read->IsOpen() || !connection || connection->Errors().isEmpty())
            throw;
        const QString why = connection->Errors().first().description;
        currentSheet().setValueText(row, col, why);
        // The database's box has said why; that the refused read left
        // nothing to read from is no news: one box, the first.
        if (error.number() == db::Connection::ErrorObjectClosed)
            throw TemplateError(TemplateError::Reported, why);
        throw;
    }
}

} // namespace wexo::tmpl
