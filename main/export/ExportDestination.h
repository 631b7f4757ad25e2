#pragma once

#include <QString>
#include <QStringList>

namespace wexo::exporting {

// Where the three kinds of export write on this platform: the official
// electronic-transfer folder (a setting, by default under the user's
// documents), a folder on removable media among the mounted volumes, and any
// folder the user chooses.
class ExportDestination
{
public:
    ExportDestination() = delete;

    static inline const QString SettingsSection = QStringLiteral("Export");
    static inline const QString OfficialFolderKey = QStringLiteral("OfficialFolder");

    // The official folder as an absolute path: the setting "OfficialFolder"
    // of the section "Export", else "WEXOSUITE/eTransfer" in the user's
    // documents folder. A relative setting lies under the documents folder.
    static QString officialFolder();
    // The folder an "Other" export writes to until the user browses: the
    // current folder, or the user's data folder (made when missing) when
    // this account may not write the current one, as in a checkout or
    // installation that another account owns.
    static QString otherFolder();
    // "Wexo_" and the last two digits of the budget year ("Wexo_03").
    static QString disketteFolder(const QString& budgetFY);
    // The roots of the mounted, writable removable media (volumes mounted
    // under /media, /run/media or /mnt), in the order the system lists them.
    static QStringList removableVolumes();
    static bool isRemovableRoot(const QString& root);
    // The folder itself when it exists, else its nearest parent that does:
    // the place whose volume a folder not yet made will be on.
    static QString nearestExistingFolder(const QString& folder);
};

} // namespace wexo::exporting
