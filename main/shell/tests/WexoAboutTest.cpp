#include "main/shell/WexoAbout.h"

#include "main/shell/AppState.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo::shell;
using wexo::ui::ScopedDialogScript;

namespace {

// Only the title and version are filled in; the tests expect them to appear as "About WEXOSUITE"
// and "Version 1.2.3".
AppState programState()
{
    AppState state;
    state.AppTitle = QStringLiteral("WEXOSUITE");
    state.AppVersion = QStringLiteral("1.2.3");
    return state;
}

// Writes a script that exits with 0 and gives only the owner read, write and execute rights, so
// that a search for executable files finds it. If the open fails, ASSERT_TRUE returns from this
// helper only, not from the calling test.
void makeExecutable(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QPushButton* sysInfoButton(WexoAbout& about)
{
    return about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
}

} // namespace

TEST(WexoAbout, ShowsTitleAndVersion)
{
    WexoAbout about(programState(), QString());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About WEXOSUITE"));
    const QString description = about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text();
    EXPECT_TRUE(description.contains(QStringLiteral("Version 1.2.3"))) << description.toStdString();
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("lblF1Copyright"))
                    ->text()
                    .endsWith(QStringLiteral("2003")));
}

// An empty folder gives an empty path, yet the button stays enabled, and clicking it must raise
// the unavailable message.
TEST(WexoAbout, WithoutASystemInformationProgramTheButtonSaysSo)
{
    QTemporaryDir empty;
    const QString none = WexoAbout::findSysInfoProgram({empty.path()});
    EXPECT_TRUE(none.isEmpty());
    WexoAbout without(programState(), none);
    QPushButton* button = sysInfoButton(without);
    EXPECT_TRUE(button->isEnabled());
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage(QStringLiteral("WEXOSUITE"),
                        QStringLiteral("System Information Is Unavailable At This Time"))
        .buttons(wexo::ui::Buttons::Ok)
        .icon(wexo::ui::Icon::None);
    button->click();
}

// The profiler path is expected even though the monitor script is written first.
TEST(WexoAbout, ASystemProfilerWinsOverASystemMonitor)
{
    QTemporaryDir both;
    makeExecutable(both.filePath(QStringLiteral("gnome-system-monitor")));
    makeExecutable(both.filePath(QStringLiteral("hardinfo")));
    EXPECT_EQ(WexoAbout::findSysInfoProgram({both.path()}),
              both.filePath(QStringLiteral("hardinfo")));
}

// The path names a file that is never created, so starting it cannot succeed and the same
// unavailable message is expected. The script is set up before the window is built.
TEST(WexoAbout, AProgramThatCannotStartIsReported)
{
    QTemporaryDir folder;
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage(QStringLiteral("WEXOSUITE"),
                        QStringLiteral("System Information Is Unavailable At This Time"))
        .buttons(wexo::ui::Buttons::Ok)
        .icon(wexo::ui::Icon::None);
    WexoAbout about(programState(), folder.filePath(QStringLiteral("gone")));
    about.StartSysInfo();
}
