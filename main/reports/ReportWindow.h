#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class ReportWindow;
}

namespace wexo {
class WexodBU;
namespace sheet {
class F1Book;
}
namespace shell {
class AppState;
class LockService;
} // namespace shell
namespace tmpl {
class F1BookHandler;
}
} // namespace wexo

namespace wexo::reports {

// What every report window is: one spreadsheet control (F1Book1) filled by
// its own template engine, the button panel (Picture1 with cmdPrint,
// cmdInsertCol, cmdInsertRow, cmdApply, cmdCancel), the zoom slider
// (ViewSlider) and its label (lblViewSize). The engine drives these by name;
// the form chooser, the table of contents and the main window call the
// members below by name. A window differs from its siblings only in what
// its set-up hooks add to a loaded template.
//
// The window shows a form under the form lock "FORM-" and its code, which
// its opener took; it releases the lock once, when it closes, unless it
// shows a blank form (which holds none) or the template gave the lock up
// already (a form that cannot be saved).
class ReportWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FormAbbr READ FormAbbr)
    Q_PROPERTY(bool PrintBlank READ PrintBlank)
    Q_PROPERTY(bool HoldsFormLock READ HoldsFormLock WRITE setHoldsFormLock)

public:
    ~ReportWindow() override;

    // Loads the template into the window through the engine and shows the
    // window; a hidden load (HideReportWindow) prints and closes instead.
    Q_INVOKABLE void LoadBook(const QString& FormNameIn, const QString& FormAbbrIn, int FormSheetIn,
                              const QString& Filename, bool PrintBlank = false,
                              bool HideReportWindow = false, bool bShowPrintDialog = false,
                              bool bPrintWorkbook = false);

    // The engine's set-up hooks. The plain window adds nothing before and
    // during the load; at its end the sheet shows, unmodified.
    Q_INVOKABLE virtual void LoadBookCustomPreSetup();
    Q_INVOKABLE virtual void LoadBookCustomMidSetup();
    Q_INVOKABLE virtual void LoadBookCustomPostSetup();

    Q_INVOKABLE virtual void PrintMe(bool ShowPrintDialog = false, bool PrintWorkBook = false);

    // The main window's debug menu: 0 secures the current sheet, 1 releases
    // it, the others do nothing. The captions are offered in debug mode only.
    Q_INVOKABLE QStringList DebugMenuCaptions();
    Q_INVOKABLE void DebugMenu0();
    Q_INVOKABLE void DebugMenu1();
    Q_INVOKABLE void DebugMenu2();
    Q_INVOKABLE void DebugMenu3();
    Q_INVOKABLE void DebugMenu4();
    Q_INVOKABLE void DebugMenu5();
    Q_INVOKABLE void DebugMenu6();
    Q_INVOKABLE void DebugMenu7();

    QString FormAbbr() const { return m_formAbbr; }
    bool PrintBlank() const { return m_printBlank; }
    bool HoldsFormLock() const { return m_holdsFormLock; }
    void setHoldsFormLock(bool holds) { m_holdsFormLock = holds; }

    sheet::F1Book* F1Book1() const;
    // The window's engine, created on first use.
    tmpl::F1BookHandler& engine();
    // The locks the window releases; the program's unless set.
    void setLockService(shell::LockService* locks);

protected:
    ReportWindow(shell::AppState& state, WexodBU& db, QWidget* parent);

    // Creates the engine; windows and tests may give a variant of it.
    virtual tmpl::F1BookHandler* createEngine(shell::AppState& state, WexodBU& db);

    // Saves the book in one transaction: committed when the engine's save
    // succeeds, rolled back when it fails.
    bool ApplyChanges();
    // The save of ApplyChanges with the window's own writes after the
    // engine's, in the same transaction. The form stays modified until the
    // commit succeeded; a begin or commit the database refuses rolls back
    // and says the form was not saved. False when nothing was stored.
    bool SaveInTransaction(const std::function<bool()>& moreWrites);
    // What the form shows once a save is committed: the engine's reading
    // of what the database now holds.
    virtual void ShowSavedValues();
    // The template's closing message (CLOSEMSG...): whether the close may go on.
    bool closingMessage();
    // Whether the engine is filling the window: a close then waits until
    // the load ends. Only the engine itself closes the window meanwhile,
    // when it gives the load up.
    bool LoadRunning() const;
    // A close asked while the load runs: true when it must wait, and it is
    // kept for the load's end.
    bool CloseWaitsForLoad();
    // Once the load has ended: the close asked meanwhile, with the usual
    // questions.
    void CloseAskedDuringLoad();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a button's or sheet object's command; a failure is shown.
    void runCommand(const QString& source, const std::function<void()>& command);
    bool closeRules();
    bool releaseFlag() const;
    void setFrameVisible(bool visible);

    std::unique_ptr<Ui::ReportWindow> ui;
    shell::AppState& m_state;
    WexodBU& m_db;
    tmpl::F1BookHandler* m_engine = nullptr;
    shell::LockService* m_locks = nullptr;
    QString m_formAbbr;
    bool m_printBlank = false;
    bool m_holdsFormLock = false;
    bool m_hidden = false;
    bool m_closeAsked = false;
};

} // namespace wexo::reports
