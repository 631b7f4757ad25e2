#include "main/shell/Module1.h"
#include "main/shell/WexoAbout.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WindowFactory.h"

#include <QApplication>

using namespace wexo::shell;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::RegAppName);
    QApplication::setApplicationVersion(QStringLiteral(WEXO_VERSION));

    WindowFactory windows;
    windows.add(WindowKind::WexoAbout, [](QWidget* parent) {
        return new WexoAbout(Module1::state(), WexoAbout::findSysInfoProgram(), parent);
    });

    WexoMDI mainWindow(Module1::state(), windows);
    mainWindow.show();
    return QApplication::exec();
}
