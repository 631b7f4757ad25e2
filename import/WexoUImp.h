#pragma once

#include "import/submission/SubmissionReader.h"
#include "platform/base/RuntimeError.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace wexo {

class WexodBU;
class WexoUtilities;
class WexoVars;

// The import engine: reads one import file (a submission file, or any file of
// its record form) and loads it into the database in one transaction.
//
// A host creates one engine and calls BeginImport once per file with its own
// linked service objects. The call is synchronous: prescan (the whole file is
// checked and nothing is written), the lock handshake with the host, the
// deletes of what the file replaces, the write pass through the batched
// writers, the stamps and recalculations, then commit. Any failure after the
// transaction opened (a delete, a write, an unexpected error, a stop) rolls
// the whole file back.
//
// The engine talks to the host through its properties, two queues (getText,
// getData) and three signals that must be connected directly: the host's
// handler runs to its end before the engine goes on. ControlStatusChange is
// the lock handshake: the host reads the data sets of the file
// (GetStatusData), takes its locks and sets ControlStatus to "PROCEED" or
// "STOP". The host stops a run by setting StopSTatus to "STOP" while the
// engine yields: at every progress point (every 20 lines of either pass),
// while it waits for the handshake and between its steps; the stop is seen
// at the next of these. Questions go through the dialog service.
class WexoUImp : public QObject
{
    Q_OBJECT

public:
    // The options of a run (BeginImport's InMisc), by key: "LOCK", "DATA",
    // "WEXODB", "DLLVERSIONS".
    using Options = QMap<QString, QString>;

    explicit WexoUImp(QObject* parent = nullptr);
    ~WexoUImp() override;

    // The oldest transferred record (a tag and the detail's values), removed
    // from the queue; empty when there is none.
    QStringList getData();
    // The oldest log text, removed from the queue; empty when there is none.
    QString getText();
    // Group-key list inNum of the file: 1 ledger (data-set key and fund), 2
    // never filled, 3 element (data-set key and element prefix), 4
    // explanation and 5 check log (data-set key); the first 20 characters of
    // every item are the packed data-set key. Any other number: an empty list.
    const QStringList& GetStatusData(int inNum) const;

    // Imports one file; returns the run trace, whose last item is the final
    // status ("IMPORT STATUS: ..."), or nothing after an unexpected error.
    // InProgressForm is the host's progress window (or null), handed on to
    // the recalculations.
    std::optional<QStringList> BeginImport(std::shared_ptr<WexodBU> InWexodb,
                                           std::shared_ptr<WexoVars> InWexoVars,
                                           std::shared_ptr<WexoUtilities> InWexoUtils,
                                           const QString& InfileName, bool InImportTypeOfficial,
                                           bool InDeleteAll, bool InAutoRun, const Options& InMisc,
                                           QObject* InProgressForm);

    // The text of a run-time error: "Error #", the number, a line break, four
    // blanks and the description, a line break, "    (Source: ", the source,
    // ")" and a line break.
    static QString AllErrors(const RuntimeError& error);
    // The text after the first InHeader in InString up to the next tab (or
    // the end); empty without InHeader.
    static QString FieldExtract(const QString& InString, const QString& InHeader);
    // Queues a log text and raises StatusChange; outflag is not used.
    void MessageOutput(const QString& msgstr, int outflag = 3);
    // Waits Xseconds seconds by the engine's clock, yielding meanwhile.
    void PauseSeconds(int Xseconds);
    // The write pass; run by the engine itself.
    void ProcessImport();
    // Takes a "STOP" of the host: the stop flag (0 or 2).
    int CheckStop();

    int Progress() const { return m_progress; }
    void setProgress(int value) { m_progress = value; }
    QString pStatus() const { return m_pStatus; }
    void setPStatus(const QString& value) { m_pStatus = value; }
    QString StopSTatus() const { return m_stopStatus; }
    void setStopSTatus(const QString& value) { m_stopStatus = value; }
    QString ControlStatus() const { return m_controlStatus; }
    void setControlStatus(const QString& value) { m_controlStatus = value; }
    QString ImportVersion() const { return m_importVersion; }
    void setImportVersion(const QString& value) { m_importVersion = value; }

    // The clock of log times and waits: the local time unless a test sets
    // another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Final status texts.
    static inline const QString StatusStart = QStringLiteral("IMPORT STATUS: START");
    static inline const QString StatusLockFailure = QStringLiteral("IMPORT STATUS: LOCK FAILURE");
    static inline const QString StatusPrescanProblem =
        QStringLiteral("IMPORT STATUS: ERROR-Prescan problem");
    static inline const QString StatusDiscontinued = QStringLiteral("IMPORT STATUS: DISCONTINUED");
    static inline const QString StatusStopped = QStringLiteral("IMPORT STATUS: STOPPED");
    static inline const QString StatusCompleted = QStringLiteral("IMPORT STATUS: COMPLETED");
    // A write that failed: the file was rolled back.
    static inline const QString StatusFailed = QStringLiteral("IMPORT STATUS: FAILED");

signals:
    void DataReady();
    void StatusChange();
    void ControlStatusChange();

private:
    // ---- Run control (WexoUImp.cpp) ----
    void StartImport();
    void ControlImport();
    void FinishImport();
    void LockHandshake();
    void OfficialChecks();
    // Why the file read is no official file in the layout of its groups.
    QString OfficialLayoutFault() const;
    void SetTableNames();
    void SetStatus(const QString& text);
    void Log(const QString& text) { MessageOutput(text); }
    void LogLine(const QString& text) { MessageOutput(text + CrLf); }
    void Yield();
    QString Now() const;
    bool UseDatabase() const;
    void Rollback();
    // Ends a run whose write failed: batches closed, everything rolled back.
    void Fail();

    // ---- Record reading (WexoUImp.cpp) ----
    bool ReadRecord(QString& line);
    void ProcessInput(const QString& line);
    QString ImportGroupKey() const;

    // ---- Prescan (WexoUImpPrescan.cpp) ----
    void Prescan();
    void PrescanHeader();
    void PrescanTrailer();
    void PrescanDetail();
    void PrescanLedgerDetail();
    void PrescanElementDetail();
    void PrescanEnd(bool stopped);
    void VersionCheck(const QString& version);
    bool KeyIsValid();
    static bool LeaIsKey(const QString& lea);
    void AddKey(int list, const QString& key);
    void Error(const QString& text);
    // An error that refuses the whole file at once: logged and counted, and
    // the prescan stops there.
    void Refuse(const QString& text);
    // Whether the line just read can be classified: not longer than any
    // valid record, without a NUL character. Refuses the file otherwise.
    bool LineIsReadable(const QString& line);

    // ---- Data-set checks (WexoUImpChecks.cpp) ----
    // The LEA checks, then, when the fiscal year may reach a statement
    // (yearSafe), the checks of the period, type of data and stored data.
    void DataSetChecks(const QString& county, bool yearSafe);
    bool Ask(const QString& title, const QString& prompt);
    void StopPrescan(const QString& text);
    void PeriodChecks();
    void DualBudgetChecks();
    void StoredDataChecks();
    int StoredCount(const QString& table, const QString& colCode);

    // ---- Write pass (WexoUImpWrite.cpp) ----
    void Deletes();
    bool DeleteKey(const QString& key, int list);
    bool RunDelete(const QString& table, const QString& key, const QString& condition,
                   const QVariantList& extra);
    bool WriteDetail();
    bool WriteLedgerDetail();
    void WriteHeader();
    void OpenBatch(int table);
    // The table's Put...Init or Put...Terminate; 0 or the writer's code.
    int InitBatch(int table, const QString& lea, const QString& period);
    int TerminateBatch(int table);
    bool CloseBatches();
    void Transfer(QStringList record);
    void AfterWrite();

    // The state of one run, reset by StartImport.
    struct Run;
    std::unique_ptr<Run> m_run;

    std::shared_ptr<WexodBU> m_db;
    std::shared_ptr<WexoVars> m_vars;
    std::shared_ptr<WexoUtilities> m_utils;
    QObject* m_progressForm = nullptr;
    Options m_misc;
    QString m_optLock;
    QString m_optData;
    QString m_optWexodb;
    QString m_optDllVersions;
    // Written details are handed to the host (DATA "TRANSFERDATAYES").
    bool m_transfer = false;
    QString m_fileName;
    bool m_official = false;
    bool m_deleteAll = false;
    bool m_autoRun = false;
    QString m_finalStatus;
    QStringList m_trace;
    QStringList m_messages;
    QList<QStringList> m_data;
    std::array<QStringList, 6> m_keyLists;
    std::array<QString, 5> m_tableNames;

    int m_progress = 0;
    QString m_pStatus;
    QString m_stopStatus;
    QString m_controlStatus;
    QString m_importVersion = QStringLiteral("1.50");
    int m_transactions = 0;
    std::function<QDateTime()> m_clock;

    static inline const QString CrLf = QStringLiteral("\r\n");
};

} // namespace wexo
