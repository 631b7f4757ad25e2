#pragma once

#include "WindowFactory.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace Ui {
class WexoMDI;
}

namespace wexo::shell {

class AppState;
class LockService;

// The main window: a frame whose child windows are the program's windows and
// whose menus are the only place where work starts. It reads the shared state
// for its caption and its enabling rules and keeps OpenWindowCount. Menu
// items and QMenus carry their item names as objectName ("mPrint",
// "mPrintForm", "mDebugSubMenu_0"...).
//
// What it calls on child windows by name, when they have it:
//   PrintMe()                      File > Print, enabled while the active child has it
//   DebugMenuCaptions()            in debug mode, the captions of the debug items the
//                                  active child offers (QStringList); the debug menu
//                                  shows only while it offers some
//   DebugMenu0() .. DebugMenu7()   the debug items
//   Menu0() .. Menu7()             the (never shown) child menu items
//   Display(QString FormType)      the form chooser, after it is shown
//   GetForm(bool PrintBlank, bool HideReportWindow)   the chooser's print pop-up
//   LoadBook(QString FormNameIn, QString FormAbbrIn, int FormSheetIn,
//            QString Filename, bool PrintBlank, bool HideReportWindow,
//            bool bShowPrintDialog, bool bPrintWorkbook)   a new report window
class WexoMDI : public QMainWindow
{
    Q_OBJECT

public:
    WexoMDI(AppState& state, const WindowFactory& windows, QWidget* parent = nullptr);
    ~WexoMDI() override;

    // Sets the caption from the shared state: title, county-LEA and name,
    // the fiscal year of the period as "2003/04" and the period's text.
    Q_INVOKABLE void ShowCaption();

    // Makes a window a child of the frame without showing it; from here until
    // it is destroyed it counts in OpenWindowCount. Every child window enters
    // the frame this way.
    QMdiSubWindow* addChild(QWidget* child);
    // Pixels kept free beside the window for the window manager's frame
    // before the frame is known: one allowance left and right, three for
    // the title bar and the bottom edge.
    static constexpr int FrameAllowance = 16;
    // The child window that menu commands act on; null when there is none.
    QWidget* activeChild() const;
    QMdiArea* mdiArea() const;

    // Shows the one instance of a single window, creating it when it is not
    // loaded, or brings it to the front; null when the kind is not registered.
    QWidget* showSingle(WindowKind kind);

    // The data-set locks behind Explanations, and the validation-table update
    // behind File > Update Validation; each menu entry stays disabled until
    // its service is given.
    void setLockService(LockService* locks);
    void setValidationUpdate(std::function<void()> update);

    // Applies the enabling rules of every menu item to the current state,
    // the registered windows and the active child window.
    void refreshMenus();

    // Enables or disables the top-level menus File, Forms, Setup, TRC,
    // Window, Help and Reports, in that order (while a validation-table
    // update runs).
    void EnableTopMenus(bool enabled);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void updateChildMenus();

private:
    struct WindowEntry
    {
        QAction* action;
        WindowKind kind;
    };

    void fitToScreen();
    // Moves a child's frame wholly inside the area, as far as its size
    // allows.
    void keepInsideArea(QMdiSubWindow* frame) const;
    void connectMenus();
    void buildMenuArrays();
    void connectWindow(QAction* action, WindowKind kind, std::function<void()> open);
    // Whether the state allows the item now (its window being registered).
    bool allowedNow(const QAction* action) const;
    void listChildWindows();

    bool refuseWhileWindowsOpen(const QString& message);
    void showModal(WindowKind kind);
    void openChooser(const QString& formType, QAction* checked);
    void openReport(WindowKind kind, const QString& formName, const QString& formAbbr,
                    const QString& fileName);
    void printChosenForm(bool printBlank);
    void openExplanations();
    void callActiveChild(const QString& member);

    void tile(Qt::Orientation orientation);
    void arrangeIcons();

    std::unique_ptr<Ui::WexoMDI> ui;
    AppState& m_state;
    const WindowFactory& m_windows;
    LockService* m_locks = nullptr;
    std::function<void()> m_validationUpdate;
    // The program cannot close while the validation-table update runs.
    bool m_updateRunning = false;
    std::vector<WindowEntry> m_windowEntries;
    std::map<WindowKind, QPointer<QWidget>> m_singles;
    std::array<QAction*, 8> m_childSubMenu{};
    std::array<QAction*, 8> m_debugSubMenu{};
    QList<QAction*> m_windowList;
};

} // namespace wexo::shell
