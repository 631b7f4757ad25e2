#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class WexoAbout;
}

namespace wexo::shell {

class AppState;

// The about box: the program's title and version, and a button that starts
// the desktop's system-information program. Shown modally from Help.
class WexoAbout : public QDialog
{
    Q_OBJECT

public:
    // Programs tried in order: a system profiler first (hardware, operating
    // system, devices, as a system-information program shows them), then the
    // system monitors of the common desktops.
    static const QStringList SysInfoCandidates;

    // The first candidate installed in the given folders (the PATH when none
    // are given); empty when there is none.
    static QString findSysInfoProgram(const QStringList& searchPaths = {});

    // sysInfoProgram: the program the System Info button starts; when it is
    // empty the button says that system information is unavailable.
    WexoAbout(const AppState& state, const QString& sysInfoProgram = findSysInfoProgram(),
              QWidget* parent = nullptr);
    ~WexoAbout() override;

    // Starts the system-information program; tells the user when it cannot.
    Q_INVOKABLE void StartSysInfo();

private:
    std::unique_ptr<Ui::WexoAbout> ui;
    QString m_appTitle;
    QString m_sysInfoProgram;
};

} // namespace wexo::shell
