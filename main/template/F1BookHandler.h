#pragma once

#include "platform/sheet/CellFormat.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace wexo {
class RuntimeError;
class WexodBU;
namespace sheet {
class Book;
class Sheet;
} // namespace sheet
namespace shell {
class AppState;
}
} // namespace wexo

namespace wexo::tmpl {

class CellDirective;

// The template engine: it fills a workbook (a form template) with the
// context of the form it is opened for and with values read from the
// database, following the cell directives and defined names the template
// holds. It works on a book model and a database object and holds no window
// code; the report window that owns it hands it its book, and reaches the
// window's members by name where the engine drives them.
//
// The engine is one class whose members live in several files by area:
// evaluation of formulas and names, directive reading (GetParsedValue),
// application values and placeholders, the directive scan, instruction
// keywords, record sets and block insertion.
class F1BookHandler : public QObject
{
    Q_OBJECT

public:
    // The engine reads the program's shared state and reads through the
    // program's database object; both outlive it.
    F1BookHandler(shell::AppState& state, WexodBU& db, QObject* parent = nullptr);
    ~F1BookHandler() override;

    // ---- What the load hands over (F1BookHandler.cpp) ---------------------
    sheet::Book* F1Book() const { return m_book; }
    void setF1Book(sheet::Book* book) { m_book = book; }
    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    // The shared progress window (reached by name: Label, progressbar,
    // CancelRequested, Refresh); null runs without one.
    QObject* ProgressWindow() const { return m_progress; }
    void setProgressWindow(QObject* progress) { m_progress = progress; }

    QString FormAbbr() const { return m_formAbbr; }
    void setFormAbbr(const QString& formAbbr) { m_formAbbr = formAbbr.trimmed(); }
    QString Fund() const { return m_fund; }
    void setFund(const QString& fund) { m_fund = fund; }
    QString FundName() const { return m_fundName; }
    void setFundName(const QString& name) { m_fundName = name; }
    bool DebugFlag() const { return m_debugFlag; }
    void setDebugFlag(bool on) { m_debugFlag = on; }
    // The fiscal year and column code of the headings of inserted rows and
    // columns (RetrieveWorkbookValues).
    QString HeaderFY() const { return m_headerFY; }
    QString HeaderColCode() const { return m_headerColCode; }
    // The format the format keywords fetched last.
    const sheet::CellFormat& CellFormat() const { return m_cellFormat; }

    // The name of the load step under way; it titles the error boxes.
    QString StepName() const { return m_stepName; }
    void setStepName(const QString& name) { m_stepName = name; }
    // Shows a failure of the current step through the error routine, titled
    // "Loading Workbook..." and the step name; the load then goes on.
    void ReportStepError(const RuntimeError& error) const;
    // Yields to the event loop and answers whether the user asked to cancel.
    bool CancelRequested() const;

    // ---- Evaluation (F1BookHandlerEvaluation.cpp) --------------------------
    // Both empty cell (1, 1) of the current sheet and enter the formula there
    // (it stays); they read its number (0 for a text or error result) or the
    // text it shows. SheetError 20006 for a name that does not exist.
    double FormulaNumeric(const QString& Formula);
    QString FormulaString(const QString& Formula);
    // The definition of a defined name; "" when there is none. Other errors
    // pass to the caller.
    QString GetDefinedName(const QString& NameString) const;
    // The name's value as shown text; its definition when the value is empty,
    // an error or cannot be computed. Never fails.
    QString GetDefinedNameFormulaString(const QString& InString);

    // ---- Reading directives (F1BookHandlerDirectives.cpp) -----------------
    // Resolves one read directive without its brackets to the text the
    // database gives; "" for a keyword it does not know. Database failures
    // and refused arguments throw RuntimeError.
    QString GetParsedValue(const QString& CallString);

    // ---- Application values (F1BookHandlerAppValues.cpp) -----------------
    void LoadAppValues();
    QString ReplacePlaceholders(const QString& text) const;
    void RetrieveWorkbookValues();
    void LoadDefinedNameValues();
    void LoadSheetValues();
    // Two digits of the year after the given one ("2003" gives "04").
    static QString FollowingYear2(const QString& year);

    // ---- The directive scan (F1BookHandlerScan.cpp) -----------------------
    // Resolves the directives of the current sheet, sheet sheetIndex of
    // sheetCount. False when the user cancelled (the caller ends the load).
    bool ScanSheet(int sheetIndex, int sheetCount);

    // ---- Instructions (F1BookHandlerInstructions.cpp) ---------------------
    // Carries out an instruction directive for target (row, col) found in
    // scannedRow; an unknown keyword does nothing.
    void RunInstruction(const CellDirective& directive, int row, int col, int scannedRow);

    // ---- Record sets and blocks (F1BookHandlerRecordSets.cpp) -------------
    // Appends NumRows (NumCols) copies of the block group's template block
    // and answers the first new row (column).
    int FormInsertRowSetup(const QString& BlockGroup, int NumRows);
    int FormInsertColSetup(const QString& BlockGroup, int NumCols);
    void FormInsertRow(int RowCount, int SourceRow, int BaseRow, int ActiveCol, int NumRows,
                       int NumSubRows);
    void FormInsertCol(int ColCount, int SourceCol, int BaseCol, int ActiveRow, int NumCols,
                       int NumSubCols);

private:
    sheet::Book& book() const;
    sheet::Sheet& currentSheet() const;
    void setProgressLabel(const QString& text) const;
    void setProgressValue(double value) const;
    QWidget* dialogParent() const;

    // Directive scan.
    void scanCell(int row, int col, const QString& rowHeading);
    void readInto(const CellDirective& directive, int row, int col);

    // Application values.
    struct AppValue;
    QList<AppValue> appValues() const;
    QString replacePlaceholders(const QString& text, bool inFormula) const;
    void putSheetHeaderText(bool footer);
    void recordWriteDirective(int row, int col, const QString& callString);

    // Instructions.
    void formatCells(const CellDirective& directive, int row, int col);
    void hideLines(const CellDirective& directive, int row, int col, bool rows);
    void copyCell(const CellDirective& directive, int row, int col, int scannedRow);
    void inputCell(const CellDirective& directive, int row, int col);

    // Record sets and blocks.
    void loadRecordSet(const CellDirective& directive, int row, int col, bool columns);
    QString directiveCellText(const CellDirective& directive, int rowToken, int colToken) const;
    struct BlockGroup;
    BlockGroup readBlockGroup(const QString& name);
    int blockSetup(const QString& name, int count, bool columns);
    void insertBlocks(bool columns, int count, int source, int base, int active, int blocks,
                      int height);

    shell::AppState& m_state;
    WexodBU& m_db;
    sheet::Book* m_book = nullptr;
    QObject* m_parentForm = nullptr;
    QObject* m_progress = nullptr;
    QString m_formAbbr;
    QString m_fund;
    QString m_fundName;
    bool m_debugFlag = false;
    QString m_headerFY;
    QString m_headerColCode;
    sheet::CellFormat m_cellFormat;
    QString m_stepName;
};

} // namespace wexo::tmpl
