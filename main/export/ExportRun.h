#pragma once

#include "ExportEngine.h"
#include "ExportLog.h"
#include "ExportSpace.h"
#include "OfficialReview.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QWidget;

namespace wexo {
class WexodBU;
namespace shell {
class AppState;
class LockService;
} // namespace shell
} // namespace wexo

namespace wexo::exporting {

class ExportSelection;

// Where an export writes: a folder, whether the export is official, and the
// mounted volume the folder must be on (removable media), if any.
struct ExportTarget
{
    QString folder;
    bool official = false;
    QString volumeRoot;
};

// The run of one Export click, without window code: confirmation, the probe
// of the destination, the space estimate and the overwrite prompts, the lock
// check of every selected LEA, the "EXPORT" locks, the engine and the
// release of the locks. The official check of an LEA runs at most once per
// click; its answer is cached. Whatever way the run ends (a cancel, a stop,
// an error), the locks it took are released and its files closed.
class ExportRun : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        const shell::AppState* app = nullptr;
        WexodBU* db = nullptr;
        shell::LockService* locks = nullptr;
        OfficialReviewFactory makeReview;
        ExportSpace::FreeSpace freeSpace = ExportSpace::volumeFreeSpace;
        QWidget* dialogParent = nullptr;
    };

    ExportRun(Context context, ExportSelection& selection, QObject* parent = nullptr);
    ~ExportRun() override;

    ExportLog& log() { return m_log; }
    ExportEngine& engine() { return m_engine; }
    bool running() const { return m_running; }

    void setTarget(const ExportTarget& target) { m_target = target; }
    const ExportTarget& target() const { return m_target; }

    // The Export click.
    void cmdExport_Click();
    // Asks the run to stop, the official review in hand included.
    void cmdStop_Click();
    // Whether the LEA passed the official review, asked once per click.
    bool OfficialCheck(const QString& leaid);

    // The lines announcing the export: the period, each LEA once, and each
    // of its data sets once, indented under it, however many tables hold it.
    static QString confirmationText(const QStringList& listAll);
    // Whether a folder's volume can be written now: the target's volume is
    // mounted, or the folder's nearest existing parent is on a ready volume.
    static bool driveReady(const ExportTarget& target);
    // Why the destination cannot take the files now, as the drive prompt
    // says it; empty when it can.
    static QString destinationProblem(const ExportTarget& target);

    // "LEA id<TAB>good<TAB>none" or "...bad<TAB>failed" per LEA answered in
    // this click.
    QStringList listLEAOfficial;
    bool OfficialCheckRunning = false;

signals:
    // The destination's drive was refused at the probe: the window goes back
    // to an export to a folder.
    void driveRefused();
    // A run ended (in any way but before its log was opened): the log may be
    // printed.
    void finished();

private:
    bool runSteps();
    bool probeDrive();
    bool locksFree(const QStringList& leaids);
    void takeLocks(const QStringList& leaids);
    void releaseLocks();
    void cancel(const QString& text);
    void reportError(int number, const QString& description);
    QString logPath() const;
    // Opens the log in the template folder, else in the user's data folder.
    void openLog();

    Context m_context;
    ExportSelection& m_selection;
    ExportLog m_log;
    ExportEngine m_engine;
    ExportTarget m_target;
    ExportEngine::Job m_job;
    OfficialReview* m_review = nullptr;
    QStringList m_locked;
    bool m_running = false;
};

} // namespace wexo::exporting
