#pragma once

#include "WindowFactory.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;

namespace Ui {
class WexoPref;
}

namespace wexo {
class WexoVars;
class WexodBU;
} // namespace wexo

namespace wexo::shell {

class AppState;
class LockService;

// What the preferences dialog works on: the program's shared state and the
// libraries' WexoVars (both written at save), the program's database object
// (the LEA list and the LEA load; null or unopened at start-up after a failed
// connect: the list then stays empty and the LEA unchanged), the lock listing
// for the "LEA In Use" warning (none: no warning), the program's end for a
// user who will not choose an LEA, and the command line ("/ALLPERIODS").
struct WexoPrefContext
{
    AppState* state = nullptr;
    WexoVars* vars = nullptr;
    WexodBU* db = nullptr;
    LockService* locks = nullptr;
    std::function<void()> ApplicationTerminate;
    QString commandLine;
};

// The modal dialog in which the user chooses the LEA, period, fiscal year and
// actuals type ("LEA Preferences") and changes the current user, the
// template folder and the connection string ("System"). Opened from the main
// window's menu (with the main window as parent, whose caption it rebuilds by
// calling its ShowCaption), at start-up when no LEA is chosen, and after a
// failed connect.
//
// Save / Close checks everything before it changes anything: a refused save
// leaves the program's state, WexoVars and the settings as they were, and a
// save that fails on the way puts them back and keeps the dialog open. When
// only the settings store cannot be written, the values hold for this run
// and the user is told where and why they were not kept. The password
// (field 5 of the connection string) never shows on screen, and long values
// are cut short in their labels instead of widening the dialog.
class WexoPref : public QDialog
{
    Q_OBJECT

public:
    WexoPref(const WexoPrefContext& context, QWidget* parent = nullptr);
    ~WexoPref() override;

    // The creator of WindowKind::WexoPref: the one way the program makes the
    // dialog, from the main window's menu and at start-up alike.
    static WindowFactory::Creator Creator(const WexoPrefContext& context);
    // Start-up: when no LEA is chosen (CurrentLEA "00000" or empty), shows
    // the registered dialog modally and returns true once it is closed.
    static bool ChooseLEAWhenNone(const AppState& state, const WindowFactory& windows);
    // Shows the registered dialog modally (also after a failed connect).
    static void ShowModal(const WindowFactory& windows, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadPreferences();
    void fillLEAList();
    bool SavePreferences();
    // The failed check's message in the order the save checks them, or
    // empty text when the values may be applied.
    QString failedCheck() const;
    void warnBeforeSave();
    // Applies the values to the program and WexoVars; on a failure puts
    // everything back, reports it and answers false.
    bool applyOrRollBack();
    void apply();
    // Stores the applied values; tells the user when the store cannot keep
    // them (they still hold for this run).
    void storeSettings();

    void selectTab(int index);
    void selectPeriod(int index);
    void periodRule(int index);
    void fyChanged(const QString& text);
    void setFYLocked(bool locked);
    static void checkOnly(QButtonGroup* group, int id);

    void changeCurrentUser();
    void changeODBC();
    void changeWorkbookPath();
    // A whole connection string typed into the box.
    void takeConnectString(const QString& typed);
    void setConnectString(const QString& connectString);
    // Whether the connection string differs from the one in use as a login
    // would see it: another field, or a password the login does not have yet.
    bool connectionChanged() const;

    // The LEA identifier of the chosen item; empty when no item is chosen
    // (also when the user typed text of his own into the box).
    QString selectedLEA() const;
    bool noLEAChosen() const;
    bool hasConnection() const;
    bool allPeriods() const;
    void showCaptionOfMainWindow();

    std::unique_ptr<Ui::WexoPref> ui;
    WexoPrefContext m_context;
    QButtonGroup* m_periods;
    QButtonGroup* m_actuals;
    QString m_WorkFY;
    QString m_WorkPeriod;
    QString m_WorkActualsColCode;
    QString m_WorkAdoptionType;
    QString m_connectString;
    bool m_centred = false;
};

} // namespace wexo::shell
