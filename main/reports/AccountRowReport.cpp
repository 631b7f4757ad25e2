/*
 * Runs the account-row pass that a ReportWindow subclass adds to template loading. The pass reads
 * defined names for the column range, the hide-flag column and six segment columns, inserts
 * designation heading rows from the database, then walks each visited column from row 3 down. In
 * each cell it shades not-applicable cells, evaluates bracketed directives with the segments of
 * their row and writes the results. It ends by recalculating and hiding flagged rows. The segment
 * columns must be read before any directive is evaluated, since GetRowParsedValue uses them.
 * Subclasses choose the shading names, which columns are visited and which flag column applies.
 */
#include "AccountRowReport.h"

#include "DesignationRows.h"
#include "main/shell/AppState.h"
#include "main/template/F1BookHandler.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <cmath>

namespace wexo::reports {

namespace {

const QString kComma = QStringLiteral(",");

bool isDirective(const QString& text)
{
    // Both brackets must be on the same text; a directive split across two cells fails this test
    // and is handled by the split cases in Directive.
    return text.startsWith(u'[') && text.endsWith(u']');
}

QString token(const QString& text, int number, const QString& delimiter = kComma)
{
    return WexoUtilities::GetToken(text, number, delimiter);
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    // Trims and parses as a double. Empty or non-numeric text, infinities and NaN, and magnitudes
    // above 32767 give no value.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 32767)
        return std::nullopt;
    // nearbyint uses the current rounding mode, which by default rounds halves to even: "2.5"
    // gives 2 and "3.5" gives 4.
    return int(std::nearbyint(value));
}

// Row and column numbers a directive names; a text that is not a number
// fails like the conversion it is.
int requiredNumber(const QString& text)
{
    if (const std::optional<int> number = wholeNumber(text))
        return *number;
    // Raised with code 13, so a bad number in a row or header directive stops the directive pass
    // instead of picking a default.
    throw RuntimeError(13, QStringLiteral("Type mismatch"));
}

bool isLedgerKeyword(const QString& keyword)
{
    // Only these five keywords in token 3 get the row's segments merged in.
    return keyword == u"USGL" || keyword == u"STGL" || keyword == u"USSUMM" ||
           keyword == u"STSUMM" || keyword == u"GETGL";
}

} // namespace

AccountRowReport::AccountRowReport(shell::AppState& state, WexodBU& db, QWidget* parent)
    : ReportWindow(state, db, parent), m_state(state), m_db(db)
{}

QString AccountRowReport::MergeRowSegments(const QString& CallString,
                                           const std::array<QString, 6>& segments)
{
    // Tokens 1 to 3 are copied unquoted; tokens 4 to 16 are each wrapped in double quotes, and all
    // but the last are followed by a comma.
    QString merged = token(CallString, 1) + kComma + token(CallString, 2) + kComma +
                     token(CallString, 3) + kComma;
    for (int k = 4; k <= 9; ++k) {
        QString criterion = token(CallString, k);
        const QString& segment = segments[size_t(k - 4)];
        // An empty criterion takes the segment alone; an empty segment leaves the criterion
        // unchanged. Criterion "x" with segment "y" becomes "x and y".
        if (criterion.isEmpty())
            criterion = segment;
        else if (!segment.isEmpty())
            criterion += QStringLiteral(" and ") + segment;
        merged += u'"' + criterion + QStringLiteral("\",");
    }
    for (int k = 10; k <= 16; ++k)
        merged +=
            u'"' + token(CallString, k) + (k < 16 ? QStringLiteral("\",") : QStringLiteral("\""));
    return merged;
}

int AccountRowReport::NameNumber(const QString& name)
{
    tmpl::F1BookHandler& e = engine();
    // An undefined name gives 0. Formatting to six decimals before conversion turns 5.0000004 into
    // "5.000000" and then 5; a value beyond 32767 also gives 0.
    if (e.GetDefinedName(name).isEmpty())
        return 0;
    return wholeNumber(QString::number(e.FormulaNumeric(name), 'f', 6)).value_or(0);
}

QString AccountRowReport::Shown(int row, int col) const
{
    // Column or row 0 from an undefined name reads as empty text, so checks against "Y" or "Z" on
    // such a column never match.
    if (row < 1 || col < 1)
        return {};
    return F1Book1()->book().current().shownText(row, col);
}

QString AccountRowReport::GetRowParsedValue(int Row, const QString& CallString)
{
    // Any other keyword is evaluated exactly as written.
    if (!isLedgerKeyword(token(CallString, 3)))
        return engine().GetParsedValue(CallString);
    // The segments go in token order: object, function, goal, project
    // year, resource, fund; the columns are kept fund first.
    std::array<QString, 6> segments;
    for (size_t i = 0; i < 6; ++i) {
        // m_segmentCols is filled fund first, so reading index 5 - i yields object at i = 0 and
        // fund at i = 5. A column of 0 gives an empty segment, which leaves that criterion
        // untouched.
        const int col = m_segmentCols[5 - i];
        segments[i] = col == 0 ? QString() : Shown(Row, col);
    }
    return engine().GetParsedValue(MergeRowSegments(CallString, segments));
}

void AccountRowReport::LoadBookCustomMidSetup()
{
    tmpl::F1BookHandler& e = engine();
    if (QObject* progress = e.ProgressWindow()) {
        ui::CallByName::setProperty(progress, QStringLiteral("Label"),
                                    QStringLiteral("Special Formatting Required for this Report. "
                                                   "This may take awhile...."));
        ui::CallByName::invoke(progress, QStringLiteral("Refresh"));
    }
    sheet::Book& book = F1Book1()->book();
    // Recalculation is turned off so each written value does not recalculate the book; the saved
    // setting is put back after the single recalc at the end.
    const bool autoRecalc = book.autoRecalc();
    book.setAutoRecalc(false);

    // ShadingNamesFirst decides whether the subclass's names are read before or after the shared
    // column names.
    if (ShadingNamesFirst())
        ReadShadingNames();
    const int hideRowFlagCol = NameNumber(QStringLiteral("HideRowFlagCol"));
    Pass pass;
    pass.firstCol = NameNumber(QStringLiteral("FirstCol"));
    pass.lastCol = NameNumber(QStringLiteral("LastCol"));
    const char* const segmentNames[] = {"FundCol", "ResourceCol", "ProjectYearCol",
                                        "GoalCol", "FunctionCol", "ObjectCol"};
    for (size_t i = 0; i < m_segmentCols.size(); ++i)
        m_segmentCols[i] = NameNumber(QString::fromLatin1(segmentNames[i]));
    if (!ShadingNamesFirst())
        ReadShadingNames();

    // Runs before the pass, and the last row is read again for each column, so inserted rows fall
    // inside the rows the pass walks.
    LoadCEFBRows();

    // With LastCol undefined no column is visited, but the book is still recalculated and flagged
    // rows are still hidden.
    if (pass.lastCol != 0) {
        for (pass.col = pass.firstCol; pass.col <= pass.lastCol; ++pass.col) {
            pass.header = Shown(1, pass.col);
            pass.marker = Shown(2, pass.col);
            // Row 1 holds the column header and row 2 the marker, so data rows start at 3.
            if (!VisitsColumn(pass.marker))
                continue;
            pass.lastRow = book.current().lastRow();
            for (int row = 3; row <= pass.lastRow; ++row) {
                // A cancelled load ends here; the engine abandons it and
                // closes the window.
                if (!RowStep(pass, row))
                    return;
            }
        }
    }
    book.recalc();
    book.setAutoRecalc(autoRecalc);
    HideFlaggedRows(hideRowFlagCol);
}

bool AccountRowReport::RowStep(Pass& pass, int row)
{
    tmpl::F1BookHandler& e = engine();
    if (e.CancelRequested())
        return false;
    sheet::Sheet& sheet = F1Book1()->book().current();
    if (QObject* progress = e.ProgressWindow()) {
        // The maximum with 1 keeps an empty sheet from dividing by zero.
        const int rows = std::max(1, sheet.lastRow());
        // Progress counts over all visited columns: for firstCol 3, lastCol 4, 100 rows, column 4
        // and row 50, the result is (1*100+50)/(2*100)*100 = 75.
        const float value = float((pass.col - pass.firstCol) * rows + row) /
                            float((pass.lastCol - pass.firstCol + 1) * rows) * 100.0f;
        ui::CallByName::setMember(progress, QStringLiteral("progressbar.Value"), int(value));
    }
    const int flagCol = ShadingFlagCol(pass.marker);
    // Shading needs a non-empty entry, a flag column for this marker, and "Z" shown in that row's
    // flag cell.
    if (!sheet.entry(row, pass.col).isEmpty() && flagCol != 0 && Shown(row, flagCol) == u"Z")
        e.ShadeNA(row, pass.col);
    // The directive is evaluated whether or not the cell was shaded.
    Directive(row, pass.col, pass.header);
    return true;
}

void AccountRowReport::Directive(int row, int col, const QString& header)
{
    sheet::Sheet& sheet = F1Book1()->book().current();
    const QString cellText = Shown(row, col);
    const QString rowText = Shown(row, 1);
    QString call;
    int targetRow = row;
    int targetCol = col;
    // The cases are tried in order: the cell's own directive, a directive in column 1 of the row,
    // one in the column header, then directives split between two of these texts.
    if (isDirective(cellText)) {
        call = WexoUtilities::RemoveBrackets(cellText);
        // Token 2 of a cell directive may give a target as "row.col". "5.7" writes to row 5,
        // column 7; a part that is not a number keeps the current row or column.
        const QString position = token(call, 2);
        if (!position.trimmed().isEmpty()) {
            targetRow = wholeNumber(token(position, 1, QStringLiteral("."))).value_or(row);
            targetCol = wholeNumber(token(position, 2, QStringLiteral("."))).value_or(col);
        }
    } else if (isDirective(rowText)) {
        call = WexoUtilities::RemoveBrackets(rowText);
        // A row directive's token 2 is the target column in the same row; text that is not a
        // number throws.
        if (token(call, 1).startsWith(u'R'))
            targetCol = requiredNumber(token(call, 2));
    } else if (isDirective(header)) {
        call = WexoUtilities::RemoveBrackets(header);
        // A header directive's token 2 is the target row in the same column.
        if (token(call, 1).startsWith(u'R'))
            targetRow = requiredNumber(token(call, 2));
    } else if (rowText.startsWith(u'[') && cellText.endsWith(u']') && !cellText.contains(u'[')) {
        // The row text opens the directive and the cell closes it, and the cell must not open one
        // of its own.
        call = WexoUtilities::RemoveBrackets(rowText + cellText);
    } else if (header.endsWith(u']') && cellText.startsWith(u'[') && !cellText.contains(u']')) {
        call = WexoUtilities::RemoveBrackets(cellText + header);
    } else if (rowText.startsWith(u'[') && header.endsWith(u']')) {
        call = WexoUtilities::RemoveBrackets(rowText + header);
    } else {
        return;
    }
    // Only calls whose first token starts with "R" are evaluated. The split forms reach this check
    // without any earlier test of it.
    if (!token(call, 1).startsWith(u'R'))
        return;
    // Segments come from the row holding the directive, even when the value is written to another
    // row.
    sheet.setValueText(targetRow, targetCol, GetRowParsedValue(row, call));
}

void AccountRowReport::LoadCEFBRows()
{
    // Both names must be defined and non-zero, or no designation rows are inserted.
    if (NameNumber(QStringLiteral("InsertRowBeforeNum")) == 0 ||
        NameNumber(QStringLiteral("InsertRowCopyNum")) == 0)
        return;
    tmpl::F1BookHandler& e = engine();
    // An undefined Fund name leaves the fund empty.
    const QString fund = e.GetDefinedName(QStringLiteral("Fund")).isEmpty()
                             ? QString()
                             : e.FormulaString(QStringLiteral("Fund"));
    const DesignationStyle style = Designations();
    const sheet::Book& book = F1Book1()->book();
    const int sheet = book.current().index();
    const QString& period = m_state.CurrentPeriod;
    const bool interim = period == u"I1" || period == u"I2" || period == u"I3";
    QString sql;
    // Budget and actuals periods query by sheet, interim periods by year; any other period inserts
    // nothing.
    if (period == u"BS1" || period == u"BD1" || period == u"BD2" || period == u"A") {
        sql = DesignationRows::BudgetQuery(
            m_state.DBOwner, m_state.CurrentLEA, period, m_state.BudgetFY, m_state.ActualsFY, fund,
            style.currentSheet ? QString::number(sheet) : QStringLiteral("1"));
    } else if (interim) {
        // The current sheet's index is passed only for books of two or more sheets and only
        // without currentSheet; InterimQuery acts on 1 or 2 alone.
        const int split = !style.currentSheet && book.sheetCount() >= 2 ? sheet : 0;
        sql = DesignationRows::InterimQuery(m_state.DBOwner, m_state.CurrentLEA, period,
                                            m_state.InterimFY, fund, split);
    } else {
        return;
    }
    const std::shared_ptr<db::Recordset> rows = m_db.GetRecordset(sql);
    // A missing, closed or empty recordset inserts nothing and shows no message.
    if (!rows || !rows->IsOpen() || rows->RecordCount() <= 0)
        return;
    QStringList skipped;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QString code = rows->Value(QStringLiteral("ElementCodes")).toString().trimmed();
        const QString colCode = rows->Value(QStringLiteral("ColCode")).toString().trimmed();
        QString heading =
            WexodBU::QuoteUnEscape(rows->Value(QStringLiteral("ValueData")).toString());
        bool restricted = false;
        if (style.splitRestricted) {
            bool numeric = false;
            // Resources from 2000 up count as restricted, matching the queries' text split between
            // '1999' and '2000'. "CEFB:01:2100.…" gives 2100, which is restricted.
            restricted = DesignationRows::Resource(code).toInt(&numeric) >= 2000;
            if (!numeric) {
                skipped << code + QStringLiteral(": the resource is not a number");
                continue;
            }
        }
        const QString name =
            DesignationRows::ColumnName(colCode, style.splitRestricted, restricted);
        // A column name the template does not define gives 0, so that heading is skipped.
        const int column = name.isEmpty() ? 0 : NameNumber(name);
        if (column == 0) {
            skipped << code + QStringLiteral(": no column for ") + colCode;
            continue;
        }
        if (interim && style.indentInterim)
            heading = QString(12, u' ') + heading;
        // Each row's directive reads the heading's amount into its column; the heading text is
        // passed alongside.
        e.InsertRow(DesignationRows::Directive(
                        QString::number(column), code,
                        db::ValueText(rows->Value(QStringLiteral("FiscalYear"))), colCode),
                    heading);
    }
    // A heading the form has no place for is left out, not the whole form.
    if (!skipped.isEmpty())
        ui::DialogService::instance().message(
            QStringLiteral("Loading Workbook..."),
            QStringLiteral("These designations are not shown on the form:\r\n") +
                skipped.join(QStringLiteral("\r\n")),
            ui::Buttons::Ok, ui::Icon::None, this);
}

void AccountRowReport::HideFlaggedRows(int hideRowFlagCol)
{
    sheet::Sheet& sheet = F1Book1()->book().current();
    const int lastRow = sheet.lastRow();
    // A hideRowFlagCol of 0 shows empty text, so no row is hidden.
    for (int row = 1; row <= lastRow; ++row) {
        if (Shown(row, hideRowFlagCol) == u"Y")
            sheet.setRowHidden(row, true);
    }
}

} // namespace wexo::reports
