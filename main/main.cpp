/*
 * Starts the Qt application, registers in a WindowFactory one constructor per window kind, and
 * hands the factory with the command line to Module1::Main, which decides whether the event loop
 * runs. Each constructor lambda runs only when the shell asks for that window, so the Module1
 * state, database, locks and utilities it passes are read at creation time, not at registration.
 * The forms and CEFB windows get callbacks that reach back into the main window, to open a report
 * or to show the import window. After the loop ends, the main window is deleted before
 * ApplicationTerminate.
 */
#include "main/entry/DoviZareInput.h"
#include "main/entry/EntryContext.h"
#include "main/entry/WexoDelete.h"
#include "main/entry/WexoImport.h"
#include "main/entry/WexoMaintLEA.h"
#include "main/entry/WexoUImpEngine.h"
#include "main/export/ReviewOfficialCheck.h"
#include "main/export/WexoExport.h"
#include "main/reports/WexoCEFB.h"
#include "main/reports/WexoForms.h"
#include "main/reports/WexoReport1.h"
#include "main/reports/WexoReport3.h"
#include "main/reports/WexoReport5.h"
#include "main/review/WexoExpl.h"
#include "main/review/WexoTech1.h"
#include "main/shell/Module1.h"
#include "main/shell/WexoAbout.h"
#include "main/shell/WexoLEACustom.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WexoPref.h"
#include "main/shell/Wexodb.h"
#include "main/shell/WindowFactory.h"

#include <QApplication>

using namespace wexo::shell;

namespace {

// Opens a chosen form in a new report window inside the main window.
bool openChosenForm(wexo::reports::ReportKind kind, const wexo::reports::FormLoad& load)
{
    // Used as the WexoForms callback; a null window from CreateReportWindow yields false and no
    // form is loaded.
    wexo::reports::ReportWindow* report =
        wexo::reports::CreateReportWindow(kind, Module1::state(), Module1::db());
    if (!report)
        return false;
    // Without a main window the report is still created and loaded, just not added as a child.
    if (WexoMDI* main = Module1::mainWindow())
        main->addChild(report);
    // The book is loaded only after the window is placed, so loading happens in a window the main
    // window already holds.
    report->LoadBook(load.formName, load.formAbbr, load.formSheet, load.filename, load.printBlank,
                     load.hideReportWindow);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::RegAppName);
    QApplication::setApplicationVersion(QStringLiteral(WEXO_VERSION));

    // Every constructor takes the parent widget the factory supplies and returns a new window for
    // it.
    WindowFactory windows;
    windows.add(WindowKind::WexoAbout, [](QWidget* parent) {
        return new WexoAbout(Module1::state(), WexoAbout::findSysInfoProgram(), parent);
    });
    windows.add(WindowKind::DoviZareInput, [](QWidget* parent) {
        return new wexo::entry::DoviZareInput(wexo::entry::EntryContext::ofProgram(), parent);
    });
    windows.add(WindowKind::WexoDelete, [](QWidget* parent) {
        return new wexo::entry::WexoDelete(wexo::entry::EntryContext::ofProgram(), parent);
    });
    windows.add(WindowKind::WexoImport, [](QWidget* parent) {
        // The import window gets a factory rather than an engine, so it can make a fresh
        // WexoUImpEngine each time it calls it.
        return new wexo::entry::WexoImport(
            wexo::entry::EntryContext::ofProgram(),
            [] { return std::make_unique<wexo::entry::WexoUImpEngine>(); }, parent);
    });
    windows.add(WindowKind::WexoExport, [](QWidget* parent) {
        // The context holds pointers into the Module1 objects, not copies; makeReview builds a new
        // ReviewOfficialCheck on each call.
        wexo::exporting::ExportRun::Context context;
        context.app = &Module1::state();
        context.db = &Module1::db();
        context.locks = &Module1::locks();
        context.makeReview = [] {
            return std::make_unique<wexo::exporting::ReviewOfficialCheck>(
                Module1::state(), Module1::db(), Module1::wexoUtilities(), &Module1::progress());
        };
        return new wexo::exporting::WexoExport(context, parent);
    });
    windows.add(WindowKind::WexoLEACustom, [](QWidget* parent) {
        return new WexoLEACustom(Module1::state(), Module1::db(), parent);
    });
    windows.add(WindowKind::WexoMaintLEA, [](QWidget* parent) {
        return new wexo::entry::WexoMaintLEA(wexo::entry::EntryContext::ofProgram(), parent);
    });
    windows.add(WindowKind::WexoPref, [](QWidget* parent) {
        return new WexoPref(Module1::PreferencesContext(), parent);
    });
    windows.add(WindowKind::WexoReport1, [](QWidget* parent) {
        return new wexo::reports::WexoReport1(Module1::state(), Module1::db(), parent);
    });
    windows.add(WindowKind::WexoForms, [](QWidget* parent) {
        return new wexo::reports::WexoForms(Module1::state(), Module1::db(), Module1::locks(),
                                            openChosenForm, parent);
    });
    windows.add(WindowKind::WexoReport3, [](QWidget* parent) {
        return new wexo::reports::WexoReport3(Module1::state(), Module1::db(), parent);
    });
    windows.add(WindowKind::WexoReport5, [](QWidget* parent) {
        return new wexo::reports::WexoReport5(Module1::state(), Module1::db(), parent);
    });
    windows.add(WindowKind::WexoCEFB, [](QWidget* parent) {
        return new wexo::reports::WexoCEFB(
            Module1::state(), Module1::db(), Module1::wexoUtilities(), Module1::locks(),
            [] {
                // Without a main window the request to show the import window does nothing.
                if (WexoMDI* main = Module1::mainWindow())
                    main->showSingle(WindowKind::WexoImport);
            },
            parent);
    });
    windows.add(WindowKind::WexoTech1, [](QWidget* parent) {
        return new wexo::review::WexoTech1(Module1::state(), Module1::db(),
                                           Module1::wexoUtilities(), parent);
    });
    windows.add(WindowKind::WexoExpl, [](QWidget* parent) {
        return new wexo::review::WexoExpl(Module1::state(), Module1::db(), &Module1::locks(),
                                          parent);
    });

    StartupOptions options;
    // The program name is dropped and the rest joined with single blanks, so argument boundaries
    // are lost: arguments a and "b c" both end up in the text "a b c".
    options.commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    // A false result ends the program with status 0 without entering the event loop.
    if (!Module1::Main(windows, options))
        return 0;
    const int result = QApplication::exec();
    // The main window may still be loaded when the program was ended from
    // elsewhere (the preferences dialog); it goes before the application.
    delete Module1::mainWindow();
    // Runs after the main window is gone, and before main returns the event loop's result.
    Module1::ApplicationTerminate();
    return result;
}
