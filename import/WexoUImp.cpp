// Run control of the import engine: the interface, the state machine of one
// run, the lock handshake, the official checks and the record reader.

#include "WexoUImp.h"

#include "ImportRules.h"
#include "WexoUImpRun.h"
#include "import/submission/SubmissionFormat.h"
#include "platform/ui/DialogPrelude.h"
#include "util/DateTimeText.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace wexo {

using submission::RecordClass;

namespace {

const QString Yes = QStringLiteral("YES");
// Keys of the options map that BeginImport reads.
const QString OptionLock = QStringLiteral("LOCK");
const QString OptionData = QStringLiteral("DATA");
const QString OptionWexodb = QStringLiteral("WEXODB");
const QString OptionDllVersions = QStringLiteral("DLLVERSIONS");
// The control status while the host answers the lock request; LockHandshake waits for as long as
// it stays.
const QString WaitAfterPrescan = QStringLiteral("WAIT-AFTER PRESCAN");
// As the stop status, it makes CheckStop set stop to 2; as the control status, it refuses the
// lock.
const QString Stop = QStringLiteral("STOP");

} // namespace

// PauseSeconds and Now read the time only through m_clock, which is the current time by default.
WexoUImp::WexoUImp(QObject* parent)
    : QObject(parent), m_run(std::make_unique<Run>()),
      m_clock([] { return QDateTime::currentDateTime(); })
{}

WexoUImp::~WexoUImp() = default;

// Takes the oldest queued row off the queue, or gives an empty list when the queue is empty.
QStringList WexoUImp::getData()
{
    return m_data.isEmpty() ? QStringList() : m_data.takeFirst();
}

QString WexoUImp::getText()
{
    return m_messages.isEmpty() ? QString() : m_messages.takeFirst();
}

// Only 1 to 5 index m_keyLists, so entry 0 is never returned. Any other number gets a static empty
// list, so the reference stays valid.
const QStringList& WexoUImp::GetStatusData(int inNum) const
{
    static const QStringList none;
    if (inNum < 1 || inNum > 5)
        return none;
    return m_keyLists[std::size_t(inNum)];
}

// Each part ends with CrLf: "Error #75", then the description and "(Source: WexoUImp)", each
// indented four blanks.
QString WexoUImp::AllErrors(const RuntimeError& error)
{
    return QStringLiteral("Error #") + QString::number(error.number()) + CrLf +
           QStringLiteral("    ") + error.description() + CrLf + QStringLiteral("    (Source: ") +
           error.source() + QStringLiteral(")") + CrLf;
}

// Gives the text after the first match of the header, up to the next tab or the end. For
// "A:1\tB:2", the header "B:" gives "2" and "A:" gives "1". An empty or missing header gives an
// empty text.
QString WexoUImp::FieldExtract(const QString& InString, const QString& InHeader)
{
    const qsizetype at = InString.indexOf(InHeader);
    if (at < 0 || InHeader.isEmpty())
        return QString();
    const qsizetype start = at + InHeader.size();
    const qsizetype tab = InString.indexOf(QLatin1Char('\t'), start);
    return InString.mid(start, tab < 0 ? -1 : tab - start);
}

void WexoUImp::MessageOutput(const QString& msgstr, int outflag)
{
    Q_UNUSED(outflag);
    m_messages.append(msgstr);
    emit StatusChange();
}

// Processes events until Xseconds whole seconds have passed by m_clock; zero or less returns at
// once.
void WexoUImp::PauseSeconds(int Xseconds)
{
    const QDateTime start = m_clock();
    while (start.secsTo(m_clock()) < Xseconds)
        Yield();
}

// A STOP request sets stop to 2, and that value is kept; otherwise the stop value is returned as
// it stands.
int WexoUImp::CheckStop()
{
    if (m_stopStatus == Stop)
        m_run->stop = 2;
    return m_run->stop;
}

std::optional<QStringList>
WexoUImp::BeginImport(std::shared_ptr<WexodBU> InWexodb, std::shared_ptr<WexoVars> InWexoVars,
                      std::shared_ptr<WexoUtilities> InWexoUtils, const QString& InfileName,
                      bool InImportTypeOfficial, bool InDeleteAll, bool InAutoRun,
                      const Options& InMisc, QObject* InProgressForm)
{
    m_trace.clear();
    m_data.clear();
    m_messages.clear();
    m_misc = InMisc;
    // Options that are missing come back empty and get their defaults after the version lines are
    // logged.
    m_optLock = InMisc.value(OptionLock);
    m_optData = InMisc.value(OptionData);
    m_optWexodb = InMisc.value(OptionWexodb);
    m_optDllVersions = InMisc.value(OptionDllVersions);
    try {
        if (m_optDllVersions != QStringLiteral("NO")) {
            Log(CrLf + QStringLiteral("Import DLL version: ") + m_importVersion + CrLf);
            Log(QStringLiteral("Vars (DLL) version: ") + InWexoVars->VarsVersion() + CrLf);
            Log(QStringLiteral("DB (DLL) version: ") + InWexodb->DBUVersion() + CrLf);
            Log(QStringLiteral("Utilities (DLL) version: ") + InWexoUtils->UtilitiesVersion() +
                CrLf + CrLf);
        }
        if (m_optLock.isEmpty())
            m_optLock = QStringLiteral("LOCKNO");
        if (m_optData.isEmpty())
            m_optData = QStringLiteral("TRANSFERDATANO");
        if (m_optWexodb.isEmpty())
            m_optWexodb = QStringLiteral("USEWEXODBYES");
        // Only the exact text "TRANSFERDATAYES" turns the transfer on.
        m_transfer = m_optData == QStringLiteral("TRANSFERDATAYES");
        SetTableNames();
        m_db = std::move(InWexodb);
        m_vars = std::move(InWexoVars);
        m_utils = std::move(InWexoUtils);
        m_progressForm = InProgressForm;
        m_fileName = InfileName;
        m_official = InImportTypeOfficial;
        m_deleteAll = InDeleteAll;
        m_autoRun = InAutoRun;
        m_stopStatus = QStringLiteral("RUN");
        m_controlStatus = QStringLiteral("START");
        m_finalStatus = StatusStart;
        // StartImport runs the whole run synchronously. FinishImport then closes the file and
        // rolls back any transaction still open; after a commit, none is open.
        StartImport();
        FinishImport();
        m_trace.append(m_finalStatus);
        return m_trace;
    } catch (const RuntimeError& error) {
        // Cleans up before logging, so a transaction left open by the error is rolled back.
        FinishImport();
        Log(CrLf + QStringLiteral("Undetermined Error in BeginImport: ") + AllErrors(error) + CrLf);
        return std::nullopt;
    }
}

void WexoUImp::SetTableNames()
{
    // Entry 0 is empty, so the table names are reached by index from 1.
    m_tableNames = {QString(), QStringLiteral("USERGL"), QStringLiteral("USERELEMENT"),
                    QStringLiteral("EXPLANATION"), QStringLiteral("TRCLog")};
}

void WexoUImp::StartImport()
{
    m_trace.append(QStringLiteral("startImport"));
    if (m_run->file.isOpen())
        m_run->file.close();
    // Each call starts a fresh Run, so no count, state or flag carries over from an earlier file.
    // The file is closed first because the Run being replaced holds it.
    m_run = std::make_unique<Run>();
    for (QStringList& list : m_keyLists)
        list.clear();
    m_run->file.setFileName(m_fileName);
    // Names a missing directory, a missing file, or otherwise error 75 with the file's own error
    // text. The state never reaches 2, so the trace ends with StatusStart.
    if (!m_run->file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(m_fileName);
        if (!info.absoluteDir().exists())
            LogLine(QStringLiteral("Path not found while opening Import filename: ") + m_fileName);
        else if (!info.exists())
            LogLine(QStringLiteral("Could not open Import filename: ") + m_fileName);
        else
            Log(QStringLiteral("Error in StartImport") + CrLf +
                AllErrors(RuntimeError(75, m_run->file.errorString(), QStringLiteral("WexoUImp"))) +
                CrLf);
        return;
    }
    // The reader is bounded by the longest valid record, so a longer line is refused without being
    // read whole.
    m_run->reader =
        std::make_unique<submission::SubmissionReader>(m_run->file, importrules::longestRecord());
    m_trace.append(QStringLiteral("open ") + m_fileName);
    m_run->fileLength = m_run->file.size();
    m_run->state = 2;
    // No box waits with the import's transaction open, an error box of the
    // run or one the host shows meanwhile: the import is rolled back first,
    // and it fails.
    const ui::DialogPrelude rollBackFirst([this] {
        if (const auto connection = m_db ? m_db->DBConnection() : nullptr)
            connection->AbandonTransaction();
    });
    ControlImport();
    m_trace.append(QStringLiteral("after ControlImport returns"));
}

// A state machine: 2 logs the header, 3 prescans and takes the lock, 8 rewinds and opens the
// transaction, 9 deletes, 10 imports, 12 and 14 complete and commit, 16 is done, and 100 ends
// early. The blocks run in order within one call, and a block that leaves the state unchanged
// skips every later block. Any RuntimeError ends in Fail.
void WexoUImp::ControlImport()
{
    Run& run = *m_run;
    try {
        if (run.state == 2) {
            SetStatus(QStringLiteral("Prescanning"));
            m_controlStatus = QStringLiteral("PRESCAN");
            LogLine(QStringLiteral("Import Log"));
            // In the form the groups' "LEA:" lines give it: county and LEA.
            const QString lea = m_vars->CurrentLEA();
            QString current = QStringLiteral("Current LEA: ");
            // Without the database, only the LEA code is shown. With it, county code "12" and LEA
            // "12345" show as "12-12345" followed by the LEA's name.
            if (UseDatabase())
                current += importrules::countyLEAText(m_db->GetLEA(Equal(lea), "CCode") + lea) +
                           QStringLiteral("  ") + m_db->GetLEA(Equal(lea), "Name");
            else
                current += lea;
            Log(CrLf + QStringLiteral("--------------------") + CrLf + current + CrLf);
            LogLine(QStringLiteral("Prescanning from: ") + m_fileName + QStringLiteral(" at ") +
                    Now());
            m_progress = 0;
            run.state = 3;
            CheckStop();
        }
        if (run.state == 3) {
            Prescan();
            // A prescan stopped short (the user declined to go on) read too
            // little of the file to judge its official blocks.
            if (m_official && run.stop == 0)
                OfficialChecks();
            m_controlStatus = WaitAfterPrescan;
            try {
                // Receivers of the signal answer the lock request by setting the control status;
                // an exception from one counts as a refusal.
                emit ControlStatusChange();
            } catch (const RuntimeError& error) {
                Log(QStringLiteral("Error in the lock handshake: ") + AllErrors(error));
                m_controlStatus = Stop;
            }
            LockHandshake();
            // Declined, prescan errors and a plain stop each get their own line. A lock refusal
            // gets no line here.
            if (run.stop != 0 || run.errors != 0) {
                // A No to a question of the prescan is the user's choice, no
                // fault of the file.
                if (run.declined)
                    LogLine(QStringLiteral("Import DISCONTINUED as you chose in the Prescan: "
                                           "nothing was imported."));
                else if (run.errors != 0)
                    LogLine(QStringLiteral("Import DISCONTINUED due to errors in Prescan."));
                else if (!run.lockRefused)
                    LogLine(QStringLiteral("Import DISCONTINUED: the Prescan was stopped, and "
                                           "nothing was imported."));
                m_controlStatus = QStringLiteral("STOPPED");
                run.stop = 2;
                m_trace.append(
                    run.declined
                        ? QStringLiteral("Import DISCONTINUED at the user's answer.")
                        : QStringLiteral("Error: Import DISCONTINUED due to Prescan Error(s)."));
                m_finalStatus = StatusDiscontinued;
                SetStatus(QStringLiteral("Import Discontinued"));
                run.state = 100;
            } else {
                run.state = 8;
                CheckStop();
            }
        }
        if (run.state == 8) {
            SetStatus(QStringLiteral("Prescan Complete"));
            // The import reads the file again from its start. The counters restart at zero, while
            // groupTotal keeps the prescan's group count.
            run.reader->rewind();
            run.groupTotal = run.groups;
            run.records = run.details = run.groups = run.groupDetails = 0;
            run.charactersRead = 0;
            run.lineCounter = 0;
            run.stop = 0;
            LogLine(QStringLiteral("Preparing for Import"));
            m_progress = 1;
            SetStatus(QStringLiteral("Deleting for Import"));
            if (UseDatabase()) {
                // A nonzero result is a failure; the throw reaches Fail through the catch.
                // m_transactions counts the open transactions for Rollback and the commit.
                if (m_db->BeginTrans() != 0)
                    throw RuntimeError(-1, QStringLiteral("The transaction could not be opened."),
                                       QStringLiteral("Import: ControlImport"));
                ++m_transactions;
            }
            run.state = 9;
            CheckStop();
        }
        // A stop here leaves the state at 9, so no later block runs, and FinishImport rolls the
        // transaction back.
        if (run.state == 9 && run.stop == 0) {
            Deletes();
            if (run.failed) {
                Fail();
            } else if (run.stop == 0) {
                run.records = 0;
                run.state = 10;
            }
        }
        if (run.state == 10) {
            SetStatus(QStringLiteral("Importing"));
            m_progress = 1;
            ProcessImport();
            CheckStop();
            if (run.failed) {
                Fail();
            } else if (run.stop == 0) {
                run.state = 12;
            } else {
                Rollback();
                SetStatus(QStringLiteral("Stopped"));
                m_finalStatus = StatusStopped;
                LogLine(QStringLiteral("Import Stopped"));
                m_progress = 0;
                run.state = 100;
            }
        }
        if (run.state == 12) {
            SetStatus(QStringLiteral("Completed"));
            m_finalStatus = StatusCompleted;
            m_progress = 100;
            m_progress = 0;
            run.state = 14;
        }
        if (run.state == 14) {
            // An official import skips AfterWrite.
            if (m_official)
                LogLine(QStringLiteral("OFFICIAL import completed"));
            else
                AfterWrite();
            if (run.failed) {
                Fail();
                return;
            }
            SetStatus(QStringLiteral("SAVING DATA"));
            Yield();
            if (UseDatabase() && m_transactions > 0) {
                // A failed commit goes through Fail, which rolls back. m_transactions goes down
                // only on success, so that rollback still runs.
                if (m_db->CommitTrans() != 0) {
                    run.failed = true;
                    Fail();
                    return;
                }
                --m_transactions;
            }
            // Said only once the file is committed.
            LogLine(QStringLiteral("Import Completed at ") + Now());
            SetStatus(QString());
            run.state = 16;
        }
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("Import: ControlImport"));
        run.failed = true;
        Fail();
    }
}

// Closes the batches before rolling back. written is taken before Rollback lowers m_transactions,
// so the log line can say whether a rollback happened.
void WexoUImp::Fail()
{
    // The write stops here: whatever it did so far goes with the rollback.
    CloseBatches();
    const bool written = m_transactions > 0;
    Rollback();
    m_finalStatus = StatusFailed;
    SetStatus(QStringLiteral("Import Failed"));
    LogLine(written ? QStringLiteral("Import FAILED: the import was rolled back and nothing of "
                                     "this file was written.")
                    : QStringLiteral("Import FAILED: nothing of this file was written."));
    m_progress = 0;
    m_run->stop = 2;
    m_run->state = 100;
}

void WexoUImp::LockHandshake()
{
    Run& run = *m_run;
    // Without LOCKYES there is no wait and the lock is taken as given.
    if (m_optLock != QStringLiteral("LOCKYES")) {
        m_controlStatus = QStringLiteral("NO WAIT AFTER PRESCAN");
        m_trace.append(QStringLiteral("Locking skipped-1."));
        Yield();
    } else {
        // Processes events until the host moves the control status off WAIT-AFTER PRESCAN; a user
        // stop meanwhile becomes STOP.
        while (m_controlStatus == WaitAfterPrescan) {
            Yield();
            // A user stop while the host has not answered is a refusal.
            if (m_stopStatus == Stop && m_controlStatus == WaitAfterPrescan)
                m_controlStatus = Stop;
        }
        // Any control status beginning with STOP is a refusal.
        if (m_controlStatus.left(4) == Stop) {
            run.stop = 2;
            run.lockRefused = true;
            m_trace.append(QStringLiteral("Locking Failed!"));
            m_finalStatus = StatusLockFailure;
            Yield();
        }
    }
    // Only an exact STOP logs the discontinuation and replaces StatusLockFailure with
    // StatusPrescanProblem.
    if (m_controlStatus == Stop) {
        run.stop = 2;
        m_trace.append(
            QStringLiteral("Error: Import DISCONTINUED due to Lock Failure after Prescan."));
        LogLine(QStringLiteral("Import DISCONTINUED due to Lock Failure after Prescan."));
        m_finalStatus = StatusPrescanProblem;
    }
}

// A data group after the end group is named first, then a file with no markers, and otherwise the
// rule for the layout.
QString WexoUImp::OfficialLayoutFault() const
{
    const Run& run = *m_run;
    // The marker count adds 1 for the official header group, 2 for the
    // official end group and 2 for every data group after the end.
    if (run.firstGroupAfterEnd > 0)
        return QStringLiteral("    Lines follow the official end group: a data group begins on "
                              "record (") +
               QString::number(run.firstGroupAfterEnd) +
               QStringLiteral("); only the end-of-file line may follow it.");
    if (run.officialMarkers == 0)
        return QStringLiteral("    The file has no official header group and no official end "
                              "group: it is no official file.");
    return QStringLiteral("    An official file has one official header group first and one "
                          "official end group last, before its end-of-file line.");
}

void WexoUImp::OfficialChecks()
{
    Run& run = *m_run;
    // 3 is the header group's 1 plus the end group's 2, with no data group after the end.
    if (run.officialMarkers != 3) {
        Error(QStringLiteral("*** Error: Import file invalid for Official Import."));
        LogLine(OfficialLayoutFault());
        return;
    }
    // In this order: groups, records, and the detail counts of the four kinds, each compared with
    // its place in run.officialCounts.
    const std::array<qint64, 6> counted = {run.groups,         run.records,
                                           run.kindDetails[0], run.kindDetails[1],
                                           run.kindDetails[2], run.kindDetails[3]};
    if (counted != run.officialCounts) {
        Error(QStringLiteral("*** Error: Import file Official Counts do NOT equal detail counts."));
        return;
    }
    // Kind 0 is the ledger detail and kind 3 the review detail. Both are checked, so a file can
    // fail both.
    if (run.kindDetails[0] < 1)
        Error(
            QStringLiteral("*** Error: Official Import Invalid due to NO General Ledger detail."));
    if (run.kindDetails[3] < 1)
        Error(QStringLiteral(
            "*** Error: Official Import Invalid due to NO Technical Review detail."));
    if (run.errors == 0)
        Log(CrLf + QStringLiteral("Data Valid for OFFICIAL Import.") + CrLf);
}

void WexoUImp::FinishImport()
{
    if (m_run->file.isOpen())
        m_run->file.close();
    CloseBatches();
    Rollback();
}

// m_transactions keeps a second call from rolling back again, for example Fail and then
// FinishImport.
void WexoUImp::Rollback()
{
    if (UseDatabase() && m_transactions > 0) {
        m_db->Rollback();
        --m_transactions;
    }
}

void WexoUImp::SetStatus(const QString& text)
{
    m_pStatus = text;
    emit StatusChange();
}

// Lets signal receivers, the host's lock answer and a stop request act during the long loops.
void WexoUImp::Yield()
{
    QCoreApplication::processEvents();
}

QString WexoUImp::Now() const
{
    return DateTimeText::format(m_clock());
}

// Only the exact text "USEWEXODBYES", which is the default, uses the database.
bool WexoUImp::UseDatabase() const
{
    return m_optWexodb == QStringLiteral("USEWEXODBYES");
}

// ---- Record reading ---------------------------------------------------------

bool WexoUImp::ReadRecord(QString& line)
{
    // Skips lines that are blank once trimmed; false at the end of the file.
    while (m_run->reader->readLine(line)) {
        if (!submission::trimBlanks(line).isEmpty())
            return true;
    }
    return false;
}

void WexoUImp::ProcessInput(const QString& line)
{
    Run& run = *m_run;
    run.line = line;
    run.charactersRead += line.size();
    ++run.lineCounter;
    run.record = run.reader->classify(line);
    // Only a header changes groupType, so details keep the type of their group.
    if (run.record.recordClass == RecordClass::Header)
        run.groupType = run.record.groupType;
}

QString WexoUImp::ImportGroupKey() const
{
    const Run& run = *m_run;
    // Widths 8, 4, 4 and 4 make a 20-character key; LEA "12345" becomes "12345" plus three blanks.
    // leftJustified pads but does not cut a longer value.
    return run.lea.leftJustified(8) + run.fiscalYear.leftJustified(4) +
           run.period.leftJustified(4) + run.colCode.leftJustified(4);
}

} // namespace wexo
