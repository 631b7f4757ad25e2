// The load of a template into a report window's control: the book read,
// the context computed, every sheet set up and scanned in order, the
// workbook-wide settings applied and the window's three hooks called by
// name. Each step reports its own failure and the load goes on; a cancel at
// any check point, an unreadable file or a cancelled file dialog gives the
// load up, closes the window and releases the form lock.

#include "F1BookHandler.h"
#include "TemplateNumber.h"
#include "main/shell/AppState.h"
#include "main/shell/Module1.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace wexo::tmpl {

namespace {

using ui::CallByName;

// Disabled while a visible load runs; the insert buttons are turned back on separately in
// finishLoad, from the sheet's names.
const QStringList kLoadButtons{QStringLiteral("cmdPrint"),     QStringLiteral("cmdApply"),
                               QStringLiteral("cmdCancel"),    QStringLiteral("cmdInsertRow"),
                               QStringLiteral("cmdInsertCol"), QStringLiteral("ViewSlider")};
const QStringList kEndButtons{QStringLiteral("cmdPrint"), QStringLiteral("cmdApply"),
                              QStringLiteral("cmdCancel"), QStringLiteral("ViewSlider")};

void yield()
{
    // Lets the window repaint and a click on the progress window's Cancel arrive while the load
    // keeps the event loop busy.
    QCoreApplication::processEvents();
}

// Makes a formula string literal: inner quotes are doubled and the whole is wrapped, so a sheet
// named Ab"c gives "Ab""c".
QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

QString F1BookHandler::FundOfForm(const QString& formAbbr)
{
    // The fund is the form abbreviation's first two characters when they read as a number, e.g.
    // "12AB" gives "12"; "A1B" or a one-character abbreviation falls back to "01".
    const QString first = formAbbr.left(2);
    bool ok = false;
    first.toDouble(&ok);
    return ok && first.size() == 2 ? first : QStringLiteral("01");
}

QString F1BookHandler::FindBudgetPeriodUsed()
{
    // Periods are tried in this order and the first with a count above zero wins; when none has
    // rows the period is BS1.
    for (const char* period : {"BS1", "BD1", "BD2"}) {
        const QString count = m_db.GetGL(
            m_state.BudgetFY, QStringLiteral("BB"), {}, QString::fromLatin1(period), {}, {}, {}, {},
            {}, {}, {}, "TOTALCOUNT", true, m_state.DBOwner + QStringLiteral("UserGL"));
        if (leadingNumber(count) > 0)
            return QString::fromLatin1(period);
    }
    return QStringLiteral("BS1");
}

void F1BookHandler::LoadBook(sheet::F1Book* F1Book1In, const QString& FormNameIn,
                             const QString& FormAbbrIn, QObject* ParentFormIn, int FormSheetIn,
                             const std::optional<QString>& Filename, bool HideReport)
{
    // m_loading is true for the whole load and restored on every return, cancelled or not.
    const QScopedValueRollback<bool> loading(m_loading, true);
    setF1Book(F1Book1In);
    m_parentForm = ParentFormIn;
    m_formAbbrIn = FormAbbrIn;
    m_fileName = Filename.value_or(QString());
    // Everything one load gathers (cancel flag, mistakes, bindings, added formulas) is reset here,
    // so a handler can load again after a cancel.
    m_loadCancelled = false;
    m_mistakes.clear();
    m_readBindings.clear();
    m_formulaAdded.clear();
    m_loadBound.restart();
    setStepName(QString());
    readGuardAgain();

    // A hidden report is hidden between two passes of the event loop, so the window has settled
    // before and after the call.
    if (!HideReport) {
        setButtons(kLoadButtons, "enabled", false);
    } else {
        yield();
        CallByName::invoke(m_parentForm, QStringLiteral("hide"));
        yield();
    }
    m_formName = FormNameIn.trimmed();
    setFormAbbr(FormAbbrIn);
    m_formSheet = FormSheetIn;
    // Failures here are reported but not checked: a missing fund name does not stop the load.
    runStep(QString(), [&] {
        m_fund = FundOfForm(m_formAbbr);
        m_fundName = m_db.GetValidation(Equal(m_state.CurrentLEAType), QStringLiteral("FU"),
                                        Equal(m_fund), QStringLiteral("0000"), "Name");
    });

    QObject* window = progress();
    // The formulas the load sets off computing stop at the progress window's
    // Cancel, rather than keep it waiting until every one is computed.
    book().setInterruption([this] { return m_progress && CancelRequested(); });
    // Clears the interruption on every way out, so later computing in the book is not tied to a
    // progress window that is gone.
    const auto uninterrupted = qScopeGuard([this] { book().setInterruption({}); });
    CallByName::setProperty(window, QStringLiteral("Caption"),
                            QStringLiteral("Loading Template...") + FormAbbrIn + u'-' + FormNameIn);
    CallByName::invoke(window, QStringLiteral("show"));
    setProgressLabel(QStringLiteral("Opening File..."));

    // Only the open ends the load on failure without a cancel check of its own: with no book there
    // is nothing to set up.
    if (!runStep(QString(), [&] { openBook(Filename); }) || loadCancelCheck())
        return;
    // Before anything is computed in the A1 cells.
    runStep(QString(), [&] { checkEvaluationCells(); });
    runStep(QString(), [&] { m_state.BudgetPeriodUsed = FindBudgetPeriodUsed(); });

    // A window without this hook fails the step, but the load ends only when the failure has
    // cancelled it.
    if (!runStep(QStringLiteral("CustomPreSetup"),
                 [&] { callHook(QStringLiteral("LoadBookCustomPreSetup")); }))
        return;
    yield();
    if (loadCancelCheck())
        return;

    setProgressLabel(QStringLiteral("Performing Standard Template Pre-Processing..."));
    if (!runStep(QStringLiteral("LoadAppValues"), [&] { LoadAppValues(); }) ||
        !runStep(QStringLiteral("RetrieveWorkbookValues"), [&] { RetrieveWorkbookValues(); }) ||
        !runStep(QString(), [&] { checkNames(); }) ||
        !runStep(QStringLiteral("LoadDefinedNameValues"), [&] { LoadDefinedNameValues(); }))
        return;

    // Sheets are set up in order from 1; the first one to fail or be cancelled stops the load,
    // leaving later sheets untouched.
    int count = 0;
    if (!runStep(QString(), [&] { count = book().sheetCount(); }))
        return;
    for (int index = 1; index <= count; ++index) {
        if (!setUpSheet(index, count))
            return;
    }
    if (loadCancelCheck())
        return;
    setProgressValue(100);
    setProgressLabel(QStringLiteral("Performing Standard Post Processing..."));
    // finishLoad runs its steps through runStep without checking them, so a cancel inside it is
    // caught by m_loadCancelled here.
    finishLoad();
    if (m_loadCancelled || loadCancelCheck())
        return;
    if (!runStep(QStringLiteral("CustomPostSetup"),
                 [&] { callHook(QStringLiteral("LoadBookCustomPostSetup")); }))
        return;
    // Reached only when nothing cancelled, so the list of mistakes is shown once the whole book is
    // loaded.
    unloadProgress();
    showMistakes();
}

bool F1BookHandler::setUpSheet(int index, int count)
{
    // Makes the sheet current and sets the names Sheet and SheetName for its formulas; a failure
    // here is reported and the sheet is still scanned.
    runStep(QString(), [&] {
        book().setCurrentSheet(index);
        sheet::Sheet& sheet = currentSheet();
        book().setNameDefinition(QStringLiteral("Sheet"), QString::number(index));
        book().setNameDefinition(QStringLiteral("SheetName"), quoted(sheet.name()));
        sheet.setSelected(false);
        if (GetDefinedFlag(QStringLiteral("Landscape")) == QLatin1String("TRUE"))
            sheet.setLandscape(true);
        sheet.setGridColor(QColor(128, 128, 128));
        sheet.setBackgroundColor(QColor(255, 255, 255));
    });
    const std::pair<const char*, void (F1BookHandler::*)()> before[] = {
        {"LoadInsertedColumns", &F1BookHandler::LoadInsertedColumns},
        {"LoadInsertedRows", &F1BookHandler::LoadInsertedRows},
        {"LoadFormInsertedRows", &F1BookHandler::LoadFormInsertedRows},
        {"LoadFormInsertedCols", &F1BookHandler::LoadFormInsertedCols},
        {"LoadSheetValues", &F1BookHandler::LoadSheetValues},
        {"HideRows", &F1BookHandler::HideRows},
        {"HideColumns", &F1BookHandler::HideColumns},
        {"SecureForm", &F1BookHandler::SecureForm},
    };
    // Steps run in the table's order; inserted rows and columns come before the values, and the
    // hiding and securing after them.
    for (const auto& [name, step] : before) {
        if (!runStep(QString::fromLatin1(name), [&] { (this->*step)(); }))
            return false;
    }
    if (loadCancelCheck())
        return false;

    // The window may ask its user something here: it holds the load with a
    // status below 10 and gives it up with 20.
    m_pauseStatus = 10;
    if (!runStep(QStringLiteral("CustomMidSetup"),
                 [&] { callHook(QStringLiteral("LoadBookCustomMidSetup")); }))
        return false;
    // After the hook, the load waits as long as the window keeps the status below 10, letting
    // events through so the window can answer.
    PauseSeconds(2);
    while (m_pauseStatus < 10 && !m_loadCancelled) {
        yield();
        pauseBriefly();
    }
    if (m_loadCancelled)
        return false;
    // A status of 20 sets the progress window's Cancel, which the check below turns into a
    // cancelled load.
    if (m_pauseStatus == 20)
        CallByName::setProperty(progress(), QStringLiteral("CancelRequested"), true);
    if (loadCancelCheck())
        return false;

    setProgressLabel(QStringLiteral("Performing Standard Processing..."));
    runStep(QString(), [&] { checkHeadingInstructions(); });
    bool scanned = true;
    // Only a false from ScanSheet cancels the load; if ScanSheet throws, the error is reported and
    // scanned stays true.
    runStep(QString(), [&] { scanned = ScanSheet(index, count); });
    if (!scanned) {
        CancelLoadBook(m_formAbbrIn);
        return false;
    }
    const std::pair<const char*, void (F1BookHandler::*)()> after[] = {
        {"LockCellRanges", &F1BookHandler::LockCellRanges},
        {"UnHideVisibleRows", &F1BookHandler::UnHideVisibleRows},
        {"RangeLocks", &F1BookHandler::RangeLocks},
        {"RangeHideRows", &F1BookHandler::RangeHideRows},
        {"RangeHideColumns", &F1BookHandler::RangeHideColumns},
        {"SheetFormHeader", &F1BookHandler::SheetFormHeader},
        {"SheetFormFooter", &F1BookHandler::SheetFormFooter},
    };
    for (const auto& [name, step] : after) {
        if (!runStep(QString::fromLatin1(name), [&] { (this->*step)(); }))
            return false;
    }
    // The sheet is secured and its ranges locked: now it shows which cells
    // of RW directives the user cannot type in.
    runStep(QString(), [&] { checkWriteCellsUnlocked(); });
    return true;
}

void F1BookHandler::finishLoad()
{
    runStep(QStringLiteral("SetSheet"), [&] {
        // The form's own sheet ends current and selected, whichever sheet was set up last.
        book().setCurrentSheet(m_formSheet);
        currentSheet().setSelected(true);
    });
    setButtons(kEndButtons, "enabled", true);
    LoadMenu();

    runStep(QStringLiteral("EnableInsertButtons"), [&] {
        // An insert button is shown and enabled only when its InsertColBeforeNum or
        // InsertRowBeforeNum name is defined and InsertButtonsDisabled is not TRUE.
        const bool disabled = GetDefinedNameFormulaString(
                                  QStringLiteral("InsertButtonsDisabled")) == QLatin1String("TRUE");
        for (const char* which : {"Col", "Row"}) {
            const QString kind = QString::fromLatin1(which);
            const bool on =
                !GetDefinedName(QStringLiteral("Insert") + kind + QStringLiteral("BeforeNum"))
                     .isEmpty() &&
                !disabled;
            const QStringList button{QStringLiteral("cmdInsert") + kind};
            setButtons(button, "enabled", on);
            setButtons(button, "visible", on);
        }
    });
    runStep(QString(), [&] {
        // With SaveButtonDisabled TRUE, Apply is hidden and the form's lock released at once,
        // whatever else happens in the load.
        if (GetDefinedNameFormulaString(QStringLiteral("SaveButtonDisabled")) !=
            QLatin1String("TRUE"))
            return;
        setButtons({QStringLiteral("cmdApply")}, "visible", false);
        ReleaseFormLock(m_formAbbrIn);
    });
    runStep(QStringLiteral("SetupOtherDesignations"), [&] { SetupOtherDesignations(); });
    runStep(QStringLiteral("SetStartingCell"), [&] { SetStartingCell(); });
    runStep(QStringLiteral("ShowTabs"), [&] { ShowTabs(); });
}

void F1BookHandler::SetStartingCell()
{
    const auto cellOf = [&](const QString& name) {
        const QString definition = GetDefinedName(name);
        return definition.isEmpty() ? QString()
                                    : WexoUtilities::RemoveBrackets(FormulaString(definition));
    };
    // Without a book-wide StartingCell no sheet gets a starting cell, not even one with its own
    // StartingCellN name.
    const QString bookWide = cellOf(QStringLiteral("StartingCell"));
    if (bookWide.isEmpty())
        return;
    for (int index = 1; index <= book().sheetCount(); ++index) {
        book().setCurrentSheet(index);
        // A sheet's failure is its own: the others still get their cell.
        try {
            // A sheet's own name, e.g. StartingCell2, wins over the book-wide one; the cell is
            // "row,column", so "5,3" is row 5, column 3.
            QString cell = cellOf(QStringLiteral("StartingCell") + QString::number(index));
            if (cell.isEmpty())
                cell = bookWide;
            const QString row = WexoUtilities::GetToken(cell, 1, QStringLiteral(","));
            const QString col = WexoUtilities::GetToken(cell, 2, QStringLiteral(","));
            bool rowOk = false;
            bool colOk = false;
            const double r = row.trimmed().toDouble(&rowOk);
            const double c = col.trimmed().toDouble(&colOk);
            // Either part not a number reports a type mismatch for this sheet alone.
            if (!rowOk || !colOk)
                throw RuntimeError(13, QStringLiteral("Type mismatch"),
                                   QStringLiteral("F1BookHandler"));
            if (m_control)
                m_control->setActiveCell(qRound(r), qRound(c));
            else
                currentSheet().setActiveCell(qRound(r), qRound(c));
        } catch (const RuntimeError& error) {
            ReportStepError(error);
        }
    }
    // Setting the cells moved through every sheet, so the form's sheet is made current again.
    book().setCurrentSheet(m_formSheet);
    currentSheet().setSelected(true);
}

void F1BookHandler::ShowTabs()
{
    const QString value = GetDefinedNameFormulaString(QStringLiteral("ShowTabs")).toUpper();
    int display = -1;
    // TRUE and TRUEBOTTOM put tabs at the bottom, TRUETOP at the top, FALSE and HIDE remove them;
    // any other value leaves the tabs as they are.
    if (value == u"TRUE" || value == u"TRUEBOTTOM")
        display = sheet::Book::TabsBottom;
    else if (value == u"TRUETOP")
        display = sheet::Book::TabsTop;
    else if (value == u"FALSE" || value == u"HIDE")
        display = sheet::Book::NoTabs;
    if (display < 0)
        return;
    if (m_control)
        m_control->setShowTabs(display);
    else
        book().setTabDisplay(display);
}

void F1BookHandler::openBook(const std::optional<QString>& filename)
{
    // No filename reads nothing: the book the control already holds is used.
    if (!filename)
        return;
    if (!m_control)
        throw RuntimeError(91, QStringLiteral("Object variable not set"),
                           QStringLiteral("F1BookHandler"));
    // An empty filename asks for a file; the window's title then comes from the control rather
    // than from the form's name.
    if (filename->isEmpty()) {
        m_control->read(m_control->openFileDialog(QString(), dialogParent()));
        CallByName::setProperty(m_parentForm, QStringLiteral("windowTitle"), m_control->title());
        return;
    }
    m_control->read(*filename);
    CallByName::setProperty(m_parentForm, QStringLiteral("windowTitle"),
                            m_formAbbr + QStringLiteral(" - ") + m_formName);
}

bool F1BookHandler::runStep(const QString& name, const std::function<void()>& work)
{
    // Once the load is cancelled every later step is skipped and reports failure.
    if (m_loadCancelled)
        return false;
    if (!name.isEmpty()) {
        // The step's name shows on the progress window only in debug mode, but is always recorded
        // for the error report.
        if (m_debugFlag)
            setProgressLabel(name);
        setStepName(name);
    }
    try {
        work();
    } catch (const RuntimeError& error) {
        // Only RuntimeError is caught here; a missing name passes silently, an unopened file or a
        // cancel ends the load, and any other error is reported while the load goes on.
        switch (error.number()) {
        case sheet::SheetError::NameNotFound:
            break;
        case sheet::SheetError::FileNotOpened:
            ui::DialogService::instance().message(
                QStringLiteral("Error Opening..."),
                QStringLiteral("File ") + m_fileName +
                    QStringLiteral(" could not be opened. File may be in use or non-existent."),
                ui::Buttons::Ok, ui::Icon::None, dialogParent());
            CancelLoadBook(m_formAbbrIn);
            break;
        case sheet::SheetError::LoadCancelled:
            CancelLoadBook(m_formAbbrIn);
            break;
        default:
            ReportStepError(error);
        }
    }
    // True unless the step cancelled the load, so a reported failure still lets the caller
    // continue.
    return !m_loadCancelled;
}

bool F1BookHandler::loadCancelCheck()
{
    if (m_loadCancelled)
        return true;
    // A Cancel on the progress window cancels the load once; after that m_loadCancelled answers
    // every check.
    if (!CancelRequested())
        return false;
    CancelLoadBook(m_formAbbrIn);
    return true;
}

void F1BookHandler::callHook(const QString& hook)
{
    // Hooks are called by their exact names; a window without one is a
    // failure of the step like any other.
    if (!CallByName::invoke(m_parentForm, hook, {}, nullptr, Qt::CaseSensitive))
        throw RuntimeError(438, QStringLiteral("Object doesn't support this property or method"),
                           QStringLiteral("F1BookHandler"));
}

void F1BookHandler::setButtons(const QStringList& names, const char* property, bool value)
{
    // Each name is set as "name.property" on the parent form, e.g. cmdApply.enabled.
    for (const QString& name : names)
        CallByName::setMember(m_parentForm, name + u'.' + QString::fromLatin1(property), value);
}

} // namespace wexo::tmpl
