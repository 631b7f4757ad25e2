#pragma once

#include "CellClaims.h"
#include "FormLoadBound.h"
#include "ReadBindings.h"
#include "platform/sheet/CellFormat.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace wexo {
class RuntimeError;
class WexodBU;
class WexoUtilities;
namespace db {
class Connection;
class ReadBound;
class Recordset;
} // namespace db
namespace sheet {
class Book;
class F1Book;
class Sheet;
} // namespace sheet
namespace shell {
class AppState;
class LockService;
} // namespace shell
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
    // The load pause status: 10 go on, below 10 wait, exactly 20 give up.
    // Written from any number, rounded to the nearest 16-bit integer.
    Q_PROPERTY(QVariant PauseStatus READ PauseStatus WRITE setPauseStatus)

public:
    // The clock of PauseSeconds: a monotonic time since any fixed moment.
    using Clock = std::function<std::chrono::milliseconds()>;

    // The engine reads the program's shared state and reads through the
    // program's database object; both outlive it. The debug flag follows
    // the program's command line ("/debug", in lower case).
    F1BookHandler(shell::AppState& state, WexodBU& db, QObject* parent = nullptr);
    ~F1BookHandler() override;

    // ---- The load (F1BookHandlerLoad.cpp) ---------------------------------
    // Reads the template into the window's control (Filename absent: the
    // book already there; empty: the open-file dialog), fills it and sets
    // it up sheet by sheet, calling the window's LoadBookCustomPreSetup,
    // LoadBookCustomMidSetup (per sheet) and LoadBookCustomPostSetup by
    // name. A cancelled load closes the window and releases the form lock;
    // LoadBook then returns at once and touches nothing more.
    void LoadBook(sheet::F1Book* F1Book1In, const QString& FormNameIn, const QString& FormAbbrIn,
                  QObject* ParentFormIn, int FormSheetIn, const std::optional<QString>& Filename,
                  bool HideReport);
    // Whether the last load was given up (the window is gone).
    bool LoadCancelled() const { return m_loadCancelled; }
    // Whether a load is running: it yields to the event loop, where the
    // window it fills must not be closed from under it.
    bool Loading() const { return m_loading; }
    QString FormName() const { return m_formName; }
    int FormSheet() const { return m_formSheet; }
    // The first budget period whose budget data set holds ledger rows, else
    // "BS1"; the load stores it in the shared state.
    QString FindBudgetPeriodUsed();
    // "01" unless the form code starts with two digits.
    static QString FundOfForm(const QString& formAbbr);
    // The active cell of every sheet from "StartingCell" and
    // "StartingCell<n>"; the tab display from "ShowTabs".
    void SetStartingCell();
    void ShowTabs();

    // ---- Protection (F1BookHandlerProtection.cpp) --------------------------
    // The current sheet secured for entry (protected, directive row and
    // column hidden, the user's freedoms off) or released for a developer.
    void SecureForm();
    void ReleaseForm();

    // ---- Hiding, locking, shading (F1BookHandlerVisibility.cpp) ------------
    void HideRows();
    void HideColumns();
    void LockCellRanges();
    void UnHideVisibleRows();
    void RangeLocks();
    void RangeHideRows();
    void RangeHideColumns();
    void ShadeNA(int Row, int Col);

    // ---- Printing (F1BookHandlerPrinting.cpp) ------------------------------
    void PrintBook(bool ShowPrintDialog, bool PrintWorkBook);
    // Whether a print of the book went to the printer (or its file).
    bool Printed() const { return m_printed; }
    bool FlipOrientation();
    void SheetFormHeader();
    void SheetFormFooter();

    // ---- The host window (F1BookHandlerHost.cpp) ---------------------------
    void ViewScale(int Percent);
    void LoadMenu();
    void UnloadMenu();
    void DebugMenu0();
    void DebugMenu1();
    void DebugMenu2() {}
    void DebugMenu3() {}
    void DebugMenu4() {}
    void DebugMenu5() {}
    void DebugMenu6() {}
    void DebugMenu7() {}
    void CancelLoadBook(const QString& strFormAbbrIn);
    void CancelSaveBook();
    // The main window whose menu items LoadMenu and UnloadMenu switch (by
    // their names); the program's main window unless set.
    void setMainWindow(QObject* window) { m_mainWindow = window; }
    // The form locks; the program's unless set.
    void setLockService(shell::LockService* locks) { m_locks = locks; }
    // Releases "FORM-" and the code for the current LEA and period, unless
    // the window says it holds no lock (its HoldsFormLock, cleared here).
    void ReleaseFormLock(const QString& formAbbr);

    // ---- The load pause (F1BookHandlerHost.cpp) ---------------------------
    QVariant PauseStatus() const { return QVariant::fromValue<qint16>(m_pauseStatus); }
    void setPauseStatus(const QVariant& vNewValue);
    qint16 pauseStatus() const { return m_pauseStatus; }
    // Waits the seconds on the clock, yielding to the event loop meanwhile.
    void PauseSeconds(int seconds);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // ---- A query the template wrote (F1BookHandlerRecordSets.cpp) ---------
    // Runs it as the directives' queries run: its placeholders and the
    // values bound to its markers as values, its text checked (TemplateSql throws
    // a refusal) and the query under the reading guard, reading what bound
    // takes. A query the database refuses, or whose rows go past the bound,
    // is shown (titled with procedure) and answers false.
    bool openQuery(db::Recordset& rs, const QString& sql, const QVariantList& values,
                   const QString& procedure, const db::ReadBound& bound);

    // ---- What the load hands over (F1BookHandler.cpp) ---------------------
    sheet::Book* F1Book() const { return m_book; }
    void setF1Book(sheet::Book* book);
    // The window's control: its book, and the control's own file reading
    // and printing.
    void setF1Book(sheet::F1Book* control);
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
    // Seconds an EXECUTE directive's statement may run (60 unless changed;
    // 0: as long as the command timeout), and never longer than the command
    // timeout: a write of a form's cells takes well under a second, and one
    // that runs on fills the disk or holds its locks against every other
    // user for as long as it may run.
    static constexpr int DefaultExecuteTimeout = 60;
    int ExecuteTimeout() const { return m_executeTimeout; }
    void setExecuteTimeout(int seconds) { m_executeTimeout = seconds; }
    // The fiscal year and column code of the headings of inserted rows and
    // columns (RetrieveWorkbookValues).
    QString HeaderFY() const { return m_headerFY; }
    QString HeaderColCode() const { return m_headerColCode; }
    // The format the format keywords fetched last.
    const sheet::CellFormat& CellFormat() const { return m_cellFormat; }

    // The name of the load step under way; it titles the error boxes.
    QString StepName() const;
    void setStepName(const QString& name);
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
    // The definition of a flag name as the text it stands for, however a
    // spreadsheet program stored it: a logical TRUE() or FALSE() as "TRUE"
    // or "FALSE", a text constant ("TRUE", "Allow") without its quotes,
    // anything else as it stands. Letter case is kept: the callers compare
    // exactly or without regard to case, each as its name requires.
    QString GetDefinedFlag(const QString& NameString) const;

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

    // ---- Sheet buttons (F1BookHandlerButtons.cpp) --------------------------
    // Runs the command of the object's "<ObjName>_click" name: SetCell,
    // UnHideNextRow, InsertRow or InsertCol (exact case); any other does
    // nothing.
    void F1Book1_ObjClick_Handler(const QString& ObjName, int ObjID);

    // ---- Inserted rows and columns (F1BookHandlerInsert.cpp) ---------------
    // Insert one whole row (column) before the sheet's InsertRowBeforeNum
    // (InsertColBeforeNum), copy the template row (column) into it, write the
    // directive head (tail) into column 1 (row 1) and the heading into the
    // heading cell, which is left selected and unlocked.
    void InsertRow(const QString& RowHead, const QString& RowDesc);
    void InsertColumn(const QString& ColumnHead, const QString& ColumnDesc);
    // The insert buttons: a row (column) numbered one above the highest the
    // sheet uses, its heading cell made active and the control focused.
    void NewRow();
    void NewColumn();
    // Templates with an other-designations block: the insert-row button's
    // caption, and the summary cell showing the live detail total once the
    // total's definition has grown.
    virtual void SetupOtherDesignations();

    // ---- Re-creation at load (F1BookHandlerReload.cpp) ---------------------
    // On the current sheet: the saved inserted columns and rows with their
    // headings, in number order, and the saved number of blocks of each
    // block group. A name the sheet lacks ends a step quietly; any other
    // failure is shown and gives the load up.
    virtual void LoadInsertedColumns();
    virtual void LoadInsertedRows();
    virtual void LoadFormInsertedRows();
    virtual void LoadFormInsertedCols();

    // ---- Template mistakes (F1BookHandlerMistakes.cpp) ---------------------
    // In debug mode a load notes each mistake of the template that it passes
    // over in silence (a misspelled keyword, a bracket left out, a name that
    // names nothing...), once, with its place ("Sheet Entry, cell D5" or
    // "Name AddStaff_click") and what was expected; the load shows them
    // together when it ends. Outside debug mode nothing is noted.
    void NoteMistake(const QString& place, const QString& what);
    const QStringList& Mistakes() const { return m_mistakes; }

    // ---- Writing back (F1BookHandlerWriting.cpp) ---------------------------
    // Writes one value through a write directive without its brackets and
    // records the data set it wrote to. Returns the write's status, 0 when
    // the keyword writes nothing. Refused statements throw RuntimeError.
    int PutParsedValue(const QString& Value, const QString& CallString);
    // The ledger account of a USGL or USGLU directive: fund, resource,
    // project year, goal, function and object, empty segments zeroed.
    static QString AccountCode(const QString& CallString);
    // The data sets written by the save under way, or by the last save:
    // fiscal year (4), column code (4), LEA (5) and period (4), each padded
    // or cut, in the order of their first write.
    const QStringList& ChangedKeys() const { return m_changedKeys; }

    // ---- Saving (F1BookHandlerSave.cpp) ------------------------------------
    // Writes every write directive of the book, the headings of inserted
    // rows and columns and the directives the load kept in names, then
    // stamps each data set written and marks its review not valid. Runs in
    // the caller's transaction; false when the user cancelled, a heading is
    // missing or a write failed (the caller rolls back; the book stays
    // modified). True clears the book's modified flag.
    virtual bool SaveBook();
    // Once the caller has committed the save: the amounts the additions
    // (USELU, USGLU) added are spent, their typed amounts emptied, and the
    // cells the load read the agency's data into are read again (those the
    // user typed in without a directive to store them keep what was
    // typed), so that the form shows what the database holds. A read that
    // fails is shown and ends the reading; what was saved stays saved.
    void ShowSavedBook();
    // The object that stamps data sets; one of its own on the engine's
    // database object unless set.
    void setUtilities(WexoUtilities* utilities) { m_utilities = utilities; }

private:
    sheet::Book& book() const;
    // Load helpers.
    bool loadCancelCheck();
    void pauseBriefly() const;
    bool runStep(const QString& name, const std::function<void()>& work);
    void callHook(const QString& hook);
    bool setUpSheet(int index, int count);
    void openBook(const std::optional<QString>& filename);
    void setButtons(const QStringList& names, const char* property, bool value);
    void finishLoad();
    // Before a load or save: a guard of template statements changed since
    // the last one is seen before this one runs any.
    void readGuardAgain();
    QObject* progress();
    void unloadProgress();
    shell::LockService& locks() const;
    // Hiding and locking.
    void hideAreas(const QString& rangeText, bool rows);
    void lockAreas(const QString& rangeText);
    void rangeWalk(const QString& prefix, const QString& errorTitle,
                   const std::function<void(const QString&)>& apply);
    // Printing: the sheet objects and their captions kept off the paper, and
    // put back.
    struct ObjectCaption
    {
        int sheet;
        int row;
        int col;
        QString entry;
    };
    QList<ObjectCaption> hideSheetObjects();
    void showSheetObjects(const QList<ObjectCaption>& captions);
    void sheetTitle(bool footer);
    QObject* mainWindow() const;
    sheet::Sheet& currentSheet() const;
    // Whether the text the evaluation cell shows stands for an error: it
    // begins with "#", or the cell holds an error value that an .ods book
    // shows by its number ("Err:502").
    bool evaluationShowsError(const QString& shown) const;
    void setProgressLabel(const QString& text) const;
    // In debug mode, the line or name a pass is at, shown at most a few
    // times a second: painting the label once a row cost more than the
    // rows' own work.
    void showDebugStep(const std::function<QString()>& text);
    void setProgressValue(double value) const;
    QWidget* dialogParent() const;

    // Writing back and saving.
    int putParsedValue(const QString& Value, const CellDirective& d);
    int executeDirective(const CellDirective& directive);
    // The amount a ledger write directive's line holds; empty: none.
    QString storedAmount(const CellDirective& d);
    // The command timeout of an EXECUTE's statement.
    int executeTimeout() const;
    // Runs work, a template statement on connection, so that the progress
    // window's Cancel stops it while it runs (when the engine has a window).
    void cancellable(db::Connection& connection, const std::function<void()>& work);
    void RecordChangedKey(const QString& FY, const QString& ColCode, const QString& LEA,
                          const QString& Period);
    // Whether the value cell of a read-write directive still holds what the
    // load read into it while the database holds another value by now: a
    // window saved it since, and writing the cell back would undo that.
    bool storedSinceRead(const CellDirective& d, std::pair<int, int> cell);
    // The amount an addition takes from its value cell showing value: a
    // formula's result less what it added at the saves committed before.
    QString additionLeft(const CellDirective& d, std::pair<int, int> cell, const QString& value);
    // Notes the addition made from a value cell, spent once the save is
    // committed.
    void keepAddition(const CellDirective& d, std::pair<int, int> cell);
    // Whether a directive adds its cell's amount to the stored one.
    static bool isAddition(const CellDirective& d);
    bool saveSheet(int sheetIndex, int sheetCount);
    void saveCell(int row, int col, const QString& rowText, bool& rowDone, QList<int>& colsDone);
    // Writes a directive whose own cell is own with the text of the cell
    // valueCell gives (as shown, or as typed); a failure names both cells.
    void write(const CellDirective& directive, std::pair<int, int> own,
               const std::function<std::pair<int, int>()>& valueCell, bool typedText = false);
    bool saveColumnHeadings(int sheetIndex, int lastCol);
    bool saveRowHeadings();
    void putHeading(const QString& element, const QString& heading);
    // Whether the title at a cell of an inserted line ("an inserted row")
    // holds no longer a number than an element value may; else the save is
    // refused naming the cell.
    bool headingFits(const QString& heading, const QString& line, int row, int col);
    bool refuseSave(const QString& message);
    void saveNamedDirectives();
    void stampChangedDataSets();
    int nameNumber(const QString& name);
    int nameLine(const QString& name);
    QString nextRowNumber() const;
    QString nextColumnNumber() const;
    void focusControl() const;
    void reloadStep(const QString& title, const std::function<void()>& work);
    QList<std::pair<QString, QString>> savedRows(const QString& sql, const QVariantList& params,
                                                 int columns);
    QString headerKeyString(const QString& select);
    void reloadInsertedLines(bool rows);
    void reloadBlocks(bool columns);
    // The row and column of the cell a name (or reference) gives.
    std::pair<int, int> namedCell(const QString& name);
    void unhideNextRow(int first, int last, int col, const QString& marker);
    // The code (form code, ".", sheet, ".R.", number) of a row the user
    // inserted on this form, whose column 1 holds "[RW,,USEL," and that
    // code; "" for any other column-1 text, such as the read directive of
    // a row that another form's data inserted.
    QString insertedRowCode(const QString& columnOneText) const;
    // Whether a row-1 text is the code of a column the user inserted
    // (".C.", number, ",", fiscal year, ",", column code, "]").
    static bool isInsertedColumnCode(const QString& rowOneText);
    WexoUtilities& utilities();
    // Keeps the names of write directives on their cells when lines are
    // inserted.
    void moveWriteBindings(int sheet, bool rows, int at, int count);

    // Template mistakes noted in debug mode.
    QString cellPlace(int row, int col) const;
    void noteDirective(const CellDirective& d, int row, int col);
    // Whether the host window writes back the write directives of a keyword
    // itself (its "OwnWriteKeywords"), as the engine's save does not.
    bool windowWrites(const QString& keyword) const;
    void noteLooseBracket(int row, int col, const QString& text);
    // A read directive whose arguments can match nothing: a code of the
    // wrong width, a placeholder the load did not replace, a condition
    // that names no column of the table, an empty data-set key.
    void noteEmptyRead(const CellDirective& d, const QString& place);
    // A write directive whose value cell is its own cell; an RW directive's
    // value cell kept for checkWriteCellsUnlocked.
    void noteWriteCell(const CellDirective& d, std::pair<int, int> own,
                       std::pair<int, int> valueCell);
    // The RW directives of the sheet whose value cells the user cannot
    // type in once the sheet is secured.
    void checkWriteCellsUnlocked();
    // The counter cells of the block groups the sheet's lists and the
    // book's buttons and re-created blocks name.
    QList<std::pair<int, int>> blockCounterCells();
    void noteNumberParts(const CellDirective& d);
    void noteUnjoinedColumnHeadings();
    void checkEvaluationCells();
    void checkHeadingInstructions();
    void checkNames();
    void checkButton(const QString& clickName);
    void showMistakes();

    // GetParsedValue of a directive already split into its tokens.
    QString readValue(const CellDirective& directive);

    // Directive scan.
    void setStepCell(int row, int col) { m_stepCell = {row, col}; }
    void scanCell(int row, int col, const QString& rowHeading);
    // Takes the cell a directive standing in own reads into or writes from;
    // one that clashes with another directive's is noted in debug mode and,
    // where a value would be lost or stored twice, refused.
    void claimCell(const CellDirective& d, std::pair<int, int> own, std::pair<int, int> cell);
    void readInto(const CellDirective& directive, int row, int col);
    // Reads a bound cell again after a committed save.
    void readAgain(const ReadBindings::Place& place, const ReadBindings::Binding& binding);

    // Application values.
    struct AppValue;
    QList<AppValue> appValues() const;
    QString replacePlaceholders(const QString& text, bool inFormula) const;
    // Each placeholder ("{Name}") and its value, made on first use in a load.
    const QList<std::pair<QString, QString>>& placeholders() const;
    // Each placeholder and the value a statement binds for it: the fiscal
    // years as numbers, every other value (the LEA and county codes too) as
    // a text.
    const QList<std::pair<QString, QVariant>>& boundPlaceholders() const;
    void putSheetHeaderText(bool footer);
    void recordWriteDirective(int row, int col, const QString& callString);
    // Keeps the write directive of a cell (its own, or the one its text
    // joins with its row or column heading) in a binding, so that the save
    // finds it once a read has replaced the cell's text.
    void bindWriteDirective(int row, int col);

    // Instructions.
    void formatCells(const CellDirective& directive, int row, int col);
    void hideLines(const CellDirective& directive, int row, int col, bool rows);
    void copyCell(const CellDirective& directive, int row, int col, int scannedRow);
    void inputCell(const CellDirective& directive, int row, int col);

    // Record sets and blocks.
    void loadRecordSet(const CellDirective& directive, int row, int col, bool columns);
    // The values bound to a directive's "?" markers (MarkerValue): of the
    // cells whose row and column its parts firstToken and firstToken + 1,
    // then firstToken + 2 and firstToken + 3, name; parts that name no cell
    // (0, empty or no number) give none. A text longer than a value a
    // template sends is refused, naming its cell.
    QVariantList markerValues(const CellDirective& directive, int firstToken) const;
    // The fields of a block group's definition, from 1.
    struct BlockGroup
    {
        QStringList fields;
        QString field(int n) const { return fields.value(n - 1); }
    };
    BlockGroup readBlockGroup(const QString& name);
    // A block group read and checked before anything moves: its counter
    // cell, the base line (the base cell's value), the blocks already
    // appended, the template line, the line selected afterwards and the
    // height. A group that cannot be placed throws TemplateError naming the
    // field at fault.
    struct BlockLayout
    {
        QString name;
        int counterRow = 0;
        int counterCol = 0;
        int baseRow = 0;
        int baseCol = 0;
        int base = 0;
        int done = 0;
        int source = 0;
        int active = 0;
        int height = 1;
        // The first line the next block takes.
        int first() const { return done * height + base + 1; }
    };
    BlockLayout blockLayout(const QString& name, bool columns);
    // Field 6 (the line selected afterwards) or 7 (the height, at least 1)
    // of a block group, read by the number it begins with; in debug mode a
    // field that says more is noted as a mistake of the template.
    int blockField(const QString& name, const BlockGroup& group, int field, bool columns);
    // Notes the fields 6 and 7 of a block group the load may not insert.
    void checkBlockFields(const QString& name, bool columns);
    int blockSetup(const QString& name, int count, bool columns);
    // Refuses a list of count records that would run past the sheet's
    // last row (column), saying what it needs and what fits.
    void checkListFits(const BlockLayout& layout, int count, bool columns);
    // Raises the counter and appends the blocks; the first new line.
    int appendBlocks(const BlockLayout& layout, int count, bool columns);
    // The cells of the block group's template block, which every block
    // appended copies.
    qint64 blockCells(const BlockLayout& layout, bool columns);
    // The bytes a record set's values take, as a read counts them.
    static qint64 recordSetBytes(db::Recordset& rs);
    // A record-set directive standing where the blocks would push or copy
    // it (its own line own) is refused: the scan would run it again.
    void checkDirectiveOutsideBlocks(const BlockLayout& layout, int own, bool columns);
    void insertBlocks(bool columns, int count, int source, int base, int active, int blocks,
                      int height);
    // The write directives the load keeps for the template block's cells,
    // by the cell's place in the block (its line less the template line,
    // and the cell across).
    QHash<std::pair<int, int>, QString> templateBindings(bool columns, int source, int height);
    // Binds the write directives of the lines first to last, just copied
    // from the template block: each its own, numbered by its line.
    void bindBlockCopies(bool columns, int first, int last, int source, int height, int base);
    // Puts back, in the lines first to last of a list, the entry directives
    // the load read in the template block before the list copied it, and
    // reads at once those the scan has passed; one whose key holds no line
    // number is named instead, since every line would share its element.
    void restoreListDirectives(const BlockLayout& layout, int first, int last, bool columns);

    shell::AppState& m_state;
    WexodBU& m_db;
    sheet::Book* m_book = nullptr;
    QPointer<sheet::F1Book> m_control;
    QPointer<QObject> m_parentForm;
    QPointer<QObject> m_progress;
    QPointer<QObject> m_mainWindow;
    shell::LockService* m_locks = nullptr;
    Clock m_clock;
    std::optional<std::chrono::milliseconds> m_debugStepShown;
    qint16 m_pauseStatus = 10;
    bool m_loadCancelled = false;
    bool m_printed = false;
    bool m_loading = false;
    // What the form's loads brought into the program so far.
    FormLoadBound m_loadBound;
    bool m_sharedProgress = false;
    QString m_formAbbrIn; // as the caller gave it: it names the form lock
    QString m_fileName;
    QString m_formName;
    int m_formSheet = 1;
    QString m_formAbbr;
    QString m_fund;
    QString m_fundName;
    bool m_debugFlag = false;
    int m_executeTimeout = DefaultExecuteTimeout;
    QString m_headerFY;
    QString m_headerColCode;
    sheet::CellFormat m_cellFormat;
    QString m_stepName;
    // The cell the scan is at, which names the step while it is set: the
    // name is made only when it is shown.
    std::pair<int, int> m_stepCell;
    mutable QList<std::pair<QString, QString>> m_placeholders;
    mutable QList<std::pair<QString, QVariant>> m_boundPlaceholders;
    QStringList m_changedKeys;
    QStringList m_mistakes;
    // The scan's note of the split directives it joined: whether the row
    // heading joined a cell, and the column headings that did.
    bool m_rowJoined = false;
    QSet<int> m_joinedCols;
    // The value cells of the sheet's RW directives, each with the cell the
    // directive stands in (debug mode).
    QList<std::pair<std::pair<int, int>, std::pair<int, int>>> m_readWriteCells;
    // The block groups the sheet's LOADRS and CLOADRS directives name.
    QStringList m_listGroups;
    // The cells the directives read into and write from, and those that
    // clash, which the save does not write through.
    CellClaims m_claims;
    // The cells the load read the agency's data into.
    ReadBindings m_readBindings;
    // An addition the save under way made: its value cell, its directive,
    // the formula the cell holds (empty for a typed amount) and the amount
    // that formula's result stands for.
    struct Addition
    {
        ReadBindings::Place place;
        QString callString;
        QString formula;
        double amount = 0;
    };
    QList<Addition> m_additions;
    // What the formula of an addition's value cell added at the saves
    // committed so far, by the directive's call string: its result is added
    // again only as far as it has grown since.
    QHash<QString, std::pair<QString, double>> m_formulaAdded;
    WexoUtilities* m_utilities = nullptr;
    std::unique_ptr<WexoUtilities> m_ownUtilities;
};

} // namespace wexo::tmpl
