/*
 * Fills the about box from the application state and wires its System Info button, which starts
 * the first installed program of the candidate list found by findSysInfoProgram. When no program
 * was found, or starting it fails, a message box titled with the application title reports that
 * system information is unavailable.
 */
#include "WexoAbout.h"

#include "AppState.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoAbout.h"

#include <QProcess>
#include <QStandardPaths>

namespace wexo::shell {

const QStringList WexoAbout::SysInfoCandidates{
    QStringLiteral("hardinfo"),
    QStringLiteral("hardinfo2"),
    QStringLiteral("gnome-system-monitor"),
    QStringLiteral("plasma-systemmonitor"),
    QStringLiteral("mate-system-monitor"),
    QStringLiteral("xfce4-taskmanager"),
};

QString WexoAbout::findSysInfoProgram(const QStringList& searchPaths)
{
    // Candidates are tried in list order and the first one found wins, so a profiler is preferred
    // over any system monitor.
    for (const QString& name : SysInfoCandidates) {
        const QString path = QStandardPaths::findExecutable(name, searchPaths);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// The title is kept in its own field, so StartSysInfo needs no access to the application state.
WexoAbout::WexoAbout(const AppState& state, const QString& sysInfoProgram, QWidget* parent)
    : QDialog(parent), ui(new Ui::WexoAbout), m_appTitle(state.AppTitle),
      m_sysInfoProgram(sysInfoProgram)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("About ") + state.AppTitle);
    ui->lblDescription->setText(QStringList{
        QStringLiteral("Wexo Reporting Suite"), QStringLiteral("for Local Educational Agencies"),
        QStringLiteral("Version ") + state.AppVersion, QStringLiteral("Developed by DVH"),
        QStringLiteral("Copyright \u00a9 DVH ") + AppState::ReleaseBudgetFY}
                                    .join(QLatin1Char('\n')));
    ui->lblF1Copyright->setText(
        QStringLiteral("Workbook files are read with the orcus library.\n") +
        QStringLiteral("Spreadsheet component copyright \u00a9 DVH ") + state.BudgetFY);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &WexoAbout::StartSysInfo);
}

WexoAbout::~WexoAbout() = default;

void WexoAbout::StartSysInfo()
{
    // An empty path is never started; a failed detached start shows the same message.
    if (m_sysInfoProgram.isEmpty() || !QProcess::startDetached(m_sysInfoProgram, {}))
        ui::DialogService::instance().message(
            m_appTitle, QStringLiteral("System Information Is Unavailable At This Time"),
            ui::Buttons::Ok, ui::Icon::None, this);
}

} // namespace wexo::shell
