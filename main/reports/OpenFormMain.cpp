// Opens one form in WexoReport1 inside the program's main window, with the
// program's own start-up (settings, database, LEA and period), for trying a
// template before the form chooser offers it:
//
//     wexo-openform TEMPLATE [FORMCODE [DESCRIPTION]] [/debug]
//
// TEMPLATE is a file as given (absolute, or relative to the current folder)
// or, when no such file is there, a file name in the template folder of the
// preferences ("01.VTS").
//
// The form lock is taken as the chooser would take it and released when the
// window closes; when it cannot be taken the program says why and ends. The
// program ends when the form's window closes.
// Without a chosen agency the program's Preferences dialog asks for one, as
// the program does at its first start; the agency and period chosen there
// are the ones the form opens for. The program's version fills {Version}.

#include "main/reports/ReportKinds.h"
#include "main/reports/WexoForms.h"
#include "main/reports/WexoReport1.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WexoPref.h"
#include "main/shell/Wexodb.h"
#include "main/shell/WindowFactory.h"
#include "main/template/TemplateFolder.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"

#include <QApplication>
#include <QDir>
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
    const QString given = args[0];

    WindowFactory windows;
    windows.add(WindowKind::WexoPref, [](QWidget* parent) {
        return new WexoPref(Module1::PreferencesContext(), parent);
    });
    StartupOptions options;
    options.commandLine = debug ? QStringLiteral("/debug") : QString();
    if (!Module1::Main(windows, options))
        return 0;

    AppState& state = Module1::state();
    const QString path = wexo::reports::OpenFormTemplate(given, state.CurrentWorkbookPath);
    if (path.isEmpty()) {
        const QString folder = wexo::WexoUtilities::FolderPath(state.CurrentWorkbookPath);
        const QString text =
            QStringLiteral("No template %1: there is no such file%2%3.")
                .arg(given,
                     QFileInfo(given).isAbsolute()
                         ? QString()
                         : QStringLiteral(" in the current folder %1").arg(QDir::currentPath()),
                     wexo::tmpl::TemplateFolder::isBareName(given)
                         ? QStringLiteral(", nor in the template folder %1").arg(folder)
                         : QString());
        std::fputs(qPrintable(text + u'\n'), stderr);
        wexo::ui::DialogService::instance().message(QStringLiteral("wexo-openform"), text,
                                                    wexo::ui::Buttons::Ok, wexo::ui::Icon::Critical,
                                                    Module1::mainWindow());
        delete Module1::mainWindow();
        Module1::ApplicationTerminate();
        return 2;
    }
    const QString code = args.value(1, QFileInfo(path).baseName());
    const QString name = args.value(2, code);
    if (!wexo::reports::WexoForms::TakeFormLock(Module1::locks(), state, code,
                                                Module1::mainWindow())) {
        delete Module1::mainWindow();
        Module1::ApplicationTerminate();
        return 1;
    }
    auto* report = new wexo::reports::WexoReport1(state, Module1::db());
    Module1::mainWindow()->addChild(report);
    // The program is its one form: when the form's window closes, by its
    // user or after a load that failed with a box, the program ends with it
    // rather than stay with an empty main window.
    QObject::connect(report, &QObject::destroyed, Module1::mainWindow(), &QWidget::close,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, report,
                       [report, name, code, path] { report->LoadBook(name, code, 1, path); });

    const int result = QApplication::exec();
    delete Module1::mainWindow();
    Module1::ApplicationTerminate();
    return result;
}
