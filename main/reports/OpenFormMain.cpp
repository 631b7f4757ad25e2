// Opens one form in WexoReport1 inside the program's main window, with the
// program's own start-up (settings, database, LEA and period), for trying a
// template before the form chooser offers it:
//
//     wexo-openform TEMPLATE [FORMCODE [DESCRIPTION]] [/debug]
//
// The form lock is taken as the chooser would take it and released when the
// window closes; when it cannot be taken the program says why and ends.
// Without a chosen agency the program's Preferences dialog asks for one, as
// the program does at its first start; the agency and period chosen there
// are the ones the form opens for. The program's version fills {Version}.

#include "main/reports/WexoForms.h"
#include "main/reports/WexoReport1.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WexoPref.h"
#include "main/shell/Wexodb.h"
#include "main/shell/WindowFactory.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

using namespace wexo::shell;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::RegAppName);
    QApplication::setApplicationVersion(QStringLiteral(WEXO_VERSION));

    QStringList args = QApplication::arguments().mid(1);
    const bool debug = args.removeAll(QStringLiteral("/debug")) > 0;
    if (args.isEmpty()) {
        std::fputs("usage: wexo-openform TEMPLATE [FORMCODE [DESCRIPTION]] [/debug]\n", stderr);
        return 2;
    }
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    const QString code = args.value(1, QFileInfo(path).baseName());
    const QString name = args.value(2, code);

    WindowFactory windows;
    windows.add(WindowKind::WexoPref, [](QWidget* parent) {
        return new WexoPref(Module1::PreferencesContext(), parent);
    });
    StartupOptions options;
    options.commandLine = debug ? QStringLiteral("/debug") : QString();
    if (!Module1::Main(windows, options))
        return 0;

    AppState& state = Module1::state();
    if (!wexo::reports::WexoForms::TakeFormLock(Module1::locks(), state, code,
                                                Module1::mainWindow())) {
        delete Module1::mainWindow();
        Module1::ApplicationTerminate();
        return 1;
    }
    auto* report = new wexo::reports::WexoReport1(state, Module1::db());
    Module1::mainWindow()->addChild(report);
    QTimer::singleShot(0, report,
                       [report, name, code, path] { report->LoadBook(name, code, 1, path); });

    const int result = QApplication::exec();
    delete Module1::mainWindow();
    Module1::ApplicationTerminate();
    return result;
}
