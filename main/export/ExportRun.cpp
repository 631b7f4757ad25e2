/*
 * Runs one Export click without window code. cmdExport_Click resets the log and engine and opens
 * the log. runSteps then confirms the selection, probes the destination, checks space, deletes old
 * export files, checks and takes the EXPORT locks, and hands the job to the engine. A refusal at
 * any step ends the run through cancel or a false return. Every exception is caught in
 * cmdExport_Click and reported, after which the locks taken are released and the export file and
 * log closed. OfficialCheck is the engine's callback and caches one answer per LEA for the click.
 */
#include "ExportRun.h"

#include "ExportDestination.h"
#include "ExportSelection.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "platform/base/RuntimeError.h"
#include "platform/base/UserDataFolder.h"
#include "platform/ui/DialogService.h"
#include "util/PeriodDataSets.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace wexo::exporting {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString SettingsTitle = QStringLiteral("Export Settings for Selected Data");
const QString LockName = QStringLiteral("EXPORT");

// The LEA id is the first tab-separated field of a selected entry, trimmed.
QString leaidOf(const QString& entry)
{
    return entry.section(QLatin1Char('\t'), 0, 0).trimmed();
}

} // namespace

// m_log is declared before m_engine, so it is already built when the engine is handed a reference
// to it; the engine asks this run for official checks through the callback.
ExportRun::ExportRun(Context context, ExportSelection& selection, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_selection(selection),
      m_engine(*m_context.app, *m_context.db, m_log)
{
    m_engine.setOfficialCheck([this](const QString& leaid) { return OfficialCheck(leaid); });
}

ExportRun::~ExportRun() = default;

QString ExportRun::confirmationText(const QStringList& listAll)
{
    // listAll names a data set once for every table that holds it, table
    // after table, so one LEA's data sets come back after the other LEAs';
    // the box gathers them under their period and LEA, each data set once.
    QStringList groupKeys;
    QList<QList<QStringList>> groups;
    for (const QString& line : listAll) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Lines with fewer than five fields are skipped, since fields 0 to 4 are read below.
        if (fields.size() < 5)
            continue;
        // Example: one table gives LEA 1 year X and LEA 2 year X, and another gives LEA 1 year X
        // again and LEA 1 year Y, all in one period. That forms two groups in first-seen order:
        // LEA 1 with X and Y, where the repeated X is dropped because all its fields match, and
        // LEA 2 with X. The text is the period line once, LEA 1's line with X and Y under it, then
        // LEA 2's line with X.
        const QString key = fields[3] + QLatin1Char('\t') + fields[0];
        qsizetype group = groupKeys.indexOf(key);
        if (group < 0) {
            group = groupKeys.size();
            groupKeys << key;
            groups.emplaceBack();
        }
        if (!groups[group].contains(fields))
            groups[group].append(fields);
    }

    QString text;
    QString lastPeriod, lastLEA;
    for (const QList<QStringList>& group : std::as_const(groups)) {
        for (const QStringList& fields : group) {
            // A period or LEA heading is written only when it differs from the one just written.
            if (fields[3] != lastPeriod) {
                lastPeriod = fields[3];
                text += QStringLiteral("Period: ") + fields[3] + CrLf;
            }
            if (fields[0] != lastLEA) {
                lastLEA = fields[0];
                text += QLatin1Char('\t') + fields[0] + QLatin1Char('\t') + fields[1] + CrLf;
            }
            // Each data set line carries the fiscal year label and the column code description.
            text += QStringLiteral("\t\t") + fields[2] + QLatin1Char('\t') + fields[4] + CrLf;
        }
    }
    return text;
}

bool ExportRun::driveReady(const ExportTarget& target)
{
    // With a volume root, only a mounted volume that is ready and whose cleaned root path equals
    // it counts.
    if (!target.volumeRoot.isEmpty()) {
        const QString root = QDir::cleanPath(target.volumeRoot);
        const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
        return std::any_of(volumes.begin(), volumes.end(), [&root](const QStorageInfo& volume) {
            return volume.isReady() && QDir::cleanPath(volume.rootPath()) == root;
        });
    }
    // A folder not made yet will be on the volume of its nearest parent.
    const QStorageInfo volume(ExportDestination::nearestExistingFolder(target.folder));
    return volume.isValid() && volume.isReady();
}

QString ExportRun::destinationProblem(const ExportTarget& target)
{
    // The drive is checked first; for an official target the folder may not exist yet.
    if (!driveReady(target))
        return QStringLiteral("Please insert disk and press 'Retry'");
    // The official folders are made by the run; another folder is the
    // user's choice, which must exist.
    if (!target.official && !QFileInfo(target.folder).isDir())
        return QStringLiteral("The folder ") + QDir::toNativeSeparators(target.folder) +
               QStringLiteral(" does not exist. Choose another folder with Browse, or make it "
                              "and press 'Retry'");
    return QString();
}

QString ExportRun::logPath() const
{
    // The log lies in the folder of the current workbook.
    return QDir(WexoUtilities::FolderPath(m_context.app->CurrentWorkbookPath))
        .filePath(ExportLog::FileName);
}

void ExportRun::openLog()
{
    const QString shared = logPath();
    if (m_log.open(shared))
        return;
    // A template folder the user may not write (another account's, shared
    // with other users) keeps no export from running: the log goes to the
    // user's own data folder then, and says so.
    const QString reason = m_log.errorString();
    const QString own = QDir(UserDataFolder::path()).filePath(ExportLog::FileName);
    // mkpath makes the user's data folder when needed; if that or the second open fails, the error
    // names both paths, each with its own reason.
    if (!QDir().mkpath(UserDataFolder::path()) || !m_log.open(own))
        throw RuntimeError(75, QStringLiteral("Path/File access error: ") + shared +
                                   QStringLiteral(" (") + reason + QStringLiteral("), ") + own +
                                   QStringLiteral(" (") + m_log.errorString() + QLatin1Char(')'));
    // The note is the first line of the fallback log.
    m_log.WriteLog(QStringLiteral("The template folder cannot be written (") + shared +
                   QStringLiteral(": ") + reason + QStringLiteral("): this log is written to ") +
                   own + CrLf);
}

void ExportRun::cmdExport_Click()
{
    // A second click while a run is under way is ignored; one can arrive while OfficialCheck
    // processes events.
    if (m_running)
        return;
    m_running = true;
    // The view, progress, status, official cache and any files left open are reset before the log
    // opens, so each click starts from nothing.
    m_log.clear();
    emit m_engine.progressChanged(1);
    emit m_engine.statusChanged(QString());
    m_engine.ExportRunning = false;
    listLEAOfficial.clear();
    m_log.CloseLogFile();
    m_engine.CloseExportFile();
    // logged stays false when openLog throws, so finished is emitted only for a run that has a
    // log.
    bool logged = false;
    try {
        openLog();
        logged = true;
        runSteps();
    } catch (const RuntimeError& error) {
        reportError(error.number(), error.description());
    } catch (const std::exception& error) {
        // Other exceptions are reported with number 0 and the text of what().
        reportError(0, QString::fromLocal8Bit(error.what()));
    }
    // Every way out lets go of what the run holds.
    releaseLocks();
    m_engine.CloseExportFile();
    m_log.CloseLogFile();
    m_running = false;
    if (logged)
        emit finished();
}

bool ExportRun::runSteps()
{
    DialogService& dialogs = DialogService::instance();
    QWidget* parent = m_context.dialogParent;
    const QStringList& listAll = m_selection.listAll();
    // With nothing selected, or the confirmation not answered Ok, the run ends before the drive or
    // any lock is touched.
    if (listAll.isEmpty()) {
        dialogs.message(SettingsTitle,
                        QStringLiteral("There are NO data sets selected for export. Press Ok"),
                        Buttons::Ok, Icon::None, parent);
        emit m_engine.progressChanged(0);
        return false;
    }
    if (dialogs.message(SettingsTitle,
                        QStringLiteral("The following data sets will be exported: ") + CrLf +
                            confirmationText(listAll) + CrLf + CrLf +
                            QStringLiteral("Ok to Export?"),
                        Buttons::OkCancel, Icon::None, parent) != Answer::Ok) {
        emit m_engine.progressChanged(0);
        return false;
    }
    if (!probeDrive())
        return false;

    const QStringList entries = m_selection.selectedEntries();
    // The space check uses the Context's freeSpace function, volumeFreeSpace unless set; a
    // DetermineSpace result of 0 ends the run as cancelled.
    ExportSpace space(*m_context.app, *m_context.db, entries, m_target.folder, m_context.freeSpace);
    if (space.DetermineSpace() == 0) {
        m_log.WriteLog(QStringLiteral("Export Cancelled.") + CrLf);
        emit m_engine.progressChanged(0);
        return false;
    }
    m_log.WriteLog(QStringLiteral("Export Log") + CrLf);
    m_log.WriteLog(QStringLiteral("Period: ") +
                   WexoUtilities::PeriodDesc(m_selection.LoadedPeriod) + CrLf);
    // The engine's export file is closed and its name cleared before old export files are deleted;
    // a negative result from the deletion cancels.
    m_engine.CloseExportFile();
    m_engine.ExportFileName.clear();
    if (space.DeleteExportFiles() < 0) {
        cancel(QStringLiteral("Export Cancelled.") + CrLf);
        return false;
    }
    QStringList leaids;
    for (const QString& entry : entries)
        leaids << leaidOf(entry);
    // Every LEA is checked before any lock is set, so a conflict leaves no lock taken.
    if (!locksFree(leaids))
        return false;
    takeLocks(leaids);

    // Before RunExport the engine is set running, with state 2, run status and the first LEA as
    // current.
    m_engine.ExportRunning = true;
    emit m_engine.progressChanged(1);
    m_engine.ExportState = 2;
    m_engine.ExportStatus = ExportEngine::StatusRun;
    m_engine.CurrentLEAIndex = 0;
    m_job = {entries, m_target.folder, m_target.official, m_selection.pairs()};
    m_engine.RunExport(m_job);
    // RunExport also returns after a stop; a stop status then adds the stop note to the log and
    // the status.
    if (m_engine.ExportStatus == ExportEngine::StatusStop) {
        m_log.WriteLog(QStringLiteral("Exports Stopped") + CrLf);
        emit m_engine.progressChanged(0);
        emit m_engine.statusChanged(QStringLiteral("Exports Stopped"));
    }
    return true;
}

bool ExportRun::probeDrive()
{
    // The problem is asked again after each Retry, so the loop ends only when the destination is
    // fine or the user gives any answer but Retry.
    for (QString problem = destinationProblem(m_target); !problem.isEmpty();
         problem = destinationProblem(m_target)) {
        if (DialogService::instance().message(QStringLiteral("Drive error"), problem,
                                              Buttons::RetryCancel, Icon::None,
                                              m_context.dialogParent) != Answer::Retry) {
            m_log.WriteLog(QStringLiteral("Export Cancelled - Drive Error"));
            emit m_engine.progressChanged(0);
            emit driveRefused();
            return false;
        }
    }
    return true;
}

bool ExportRun::locksFree(const QStringList& leaids)
{
    const shell::AppState& app = *m_context.app;
    // Every data set of the period may be locked, whatever its year.
    QStringList years;
    for (const PeriodDataSet& dataSet :
         PeriodDataSets::of(app.CurrentPeriod, app.BudgetFY, app.ActualsFY, app.InterimFY)) {
        if (!years.contains(dataSet.fiscalYear))
            years << dataSet.fiscalYear;
    }
    QString conflicts;
    for (const QString& leaid : leaids) {
        QString held;
        for (const QString& year : std::as_const(years))
            held = WexoUtilities::JoinLockLists(
                held,
                m_context.locks->CheckLock(leaid, year, app.CurrentPeriod, QString(), QString()));
        // A conflict line gives the LEA id, its name from the database and the locks held.
        if (!held.isEmpty())
            conflicts += CrLf + leaid + QLatin1Char(' ') +
                         m_context.db->GetLEA(Equal(leaid), QStringLiteral("Name")) +
                         QLatin1Char(':') + held + CrLf;
    }
    if (conflicts.isEmpty())
        return true;
    DialogService::instance().message(QStringLiteral("Data In Use"),
                                      conflicts + QStringLiteral("Export Not Allowed"), Buttons::Ok,
                                      Icon::None, m_context.dialogParent);
    // The same conflict text goes into the log after the cancel note.
    cancel(QStringLiteral("Export Cancelled due to Locked LEA(s)!") + CrLf + conflicts);
    return false;
}

void ExportRun::takeLocks(const QStringList& leaids)
{
    for (const QString& leaid : leaids) {
        // The LEA is recorded before its lock is set, so if the SET call throws, the click's
        // release still covers that LEA.
        m_locked << leaid;
        m_context.locks->SetOrReleaseLock(QStringLiteral("SET"), leaid,
                                          m_context.app->CurrentPeriod, LockName, QString(),
                                          QString());
    }
}

void ExportRun::releaseLocks()
{
    // std::exchange empties m_locked first, so a second call releases nothing; a failing release
    // is reported and the remaining LEAs are still released.
    const QStringList locked = std::exchange(m_locked, {});
    for (const QString& leaid : locked) {
        try {
            m_context.locks->SetOrReleaseLock(QStringLiteral("RELEASE"), leaid,
                                              m_context.app->CurrentPeriod, LockName, QString(),
                                              QString());
        } catch (const RuntimeError& error) {
            reportError(error.number(), error.description());
        }
    }
}

void ExportRun::cancel(const QString& text)
{
    // Leaves the engine stopped and not running, with state -1, and returns progress to 0.
    m_engine.ExportStatus = ExportEngine::StatusStop;
    m_engine.ExportState = -1;
    m_log.WriteLog(text);
    emit m_engine.progressChanged(0);
    m_engine.ExportRunning = false;
}

void ExportRun::reportError(int number, const QString& description)
{
    // Each error is shown through ErrorProc, written to the log, and stops the engine's status.
    WexoUtilities::ErrorProc(RuntimeError(number, description, QStringLiteral("Export")),
                             QStringLiteral("cmdExport"));
    m_log.WriteLog(QStringLiteral("*** cmdExport *** Unexpected Error ") + QString::number(number) +
                   QStringLiteral(": ") + description + CrLf);
    m_engine.ExportStatus = ExportEngine::StatusStop;
}

bool ExportRun::OfficialCheck(const QString& leaid)
{
    // An LEA already answered in this click gets the cached answer without a new review.
    for (const QString& line : std::as_const(listLEAOfficial)) {
        if (WexoUtilities::GetToken(line, 1, QStringLiteral("\t")) == leaid)
            return WexoUtilities::GetToken(line, 2, QStringLiteral("\t")) == u"good";
    }
    std::unique_ptr<OfficialReview> review =
        m_context.makeReview ? m_context.makeReview() : nullptr;
    // Without a factory, or when it makes no review, the LEA fails and nothing is cached, so the
    // next call asks again.
    if (!review)
        return false;
    // Pending events are processed before the review; m_review and OfficialCheckRunning let
    // cmdStop_Click reach the review while it runs.
    QCoreApplication::processEvents();
    m_review = review.get();
    OfficialCheckRunning = true;
    bool passed = false;
    try {
        passed = review->Official(leaid);
    } catch (...) {
        OfficialCheckRunning = false;
        m_review = nullptr;
        throw;
    }
    OfficialCheckRunning = false;
    m_review = nullptr;
    // Only a finished review's answer is cached and logged.
    listLEAOfficial << leaid + (passed ? QStringLiteral("\tgood\tnone")
                                       : QStringLiteral("\tbad\tfailed"));
    m_log.WriteLog(CrLf + QStringLiteral("  Official Check for LEA ") + leaid +
                   (passed ? QStringLiteral(" is good") : QStringLiteral(" failed! ")) + CrLf);
    return passed;
}

void ExportRun::cmdStop_Click()
{
    // The stop goes to the engine's status, and a review in progress also gets its own stop.
    m_engine.ExportStatus = ExportEngine::StatusStop;
    if (OfficialCheckRunning && m_review)
        m_review->cbStop_Click();
    emit m_engine.statusChanged(QStringLiteral("Exports Stopped"));
}

} // namespace wexo::exporting
