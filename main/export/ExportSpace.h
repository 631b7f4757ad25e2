#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wexo {
class WexodBU;
namespace shell {
class AppState;
}
} // namespace wexo

namespace wexo::exporting {

// The two checks an export makes of its destination before it takes a lock
// or writes a file: whether the estimated size of the files fits the free
// space of the destination's volume (a file the export replaces counts as
// free once its new file has taken its name, not while that is written), and
// whether each existing file may be overwritten.
class ExportSpace
{
public:
    // Bytes free for the user on the volume that holds a folder; 0 when it
    // cannot be told.
    using FreeSpace = std::function<qint64(const QString& folder)>;

    // leaEntries: the selected rows of the LEA list, in list order.
    ExportSpace(const shell::AppState& app, WexodBU& db, QStringList leaEntries, QString folder,
                FreeSpace freeSpace = volumeFreeSpace);

    // 1 when the estimate fits the free space and the credit of replaced
    // files, 0 after the insufficient-space box.
    int DetermineSpace();
    // -1000 when no LEA is selected; -1 when the user cancelled a drive
    // prompt or refused an overwrite (the scan stops there); else 0.
    int DeleteExportFiles();

    // The bytes the files of the selected LEAs and the run will take, as the
    // estimate counts them.
    qint64 estimate();
    qint64 available() const;

    // The free space of the volume holding the folder (or, while the folder
    // does not exist yet, its nearest existing parent).
    static qint64 volumeFreeSpace(const QString& folder);

private:
    QString exportFilePath(const QString& leaid);
    // Per selected LEA, in list order: the estimated size of its file, and
    // the size of the earlier file it replaces (0 when there is none).
    QList<qint64> fileSizes();
    QList<qint64> earlierSizes();
    // The room the run needs, the earlier files included.
    static qint64 needed(const QList<qint64>& sizes, const QList<qint64>& earlier);

    const shell::AppState& m_app;
    WexodBU& m_db;
    QStringList m_leaids;
    QString m_folder;
    FreeSpace m_freeSpace;
};

} // namespace wexo::exporting
