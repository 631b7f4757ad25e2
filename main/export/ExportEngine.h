#pragma once

#include "ExportSelection.h"
#include "import/submission/SubmissionWriter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace wexo {
class RuntimeError;
class WexodBU;
namespace db {
class RowStream;
struct FieldView;
} // namespace db
namespace shell {
class AppState;
}
} // namespace wexo

namespace wexo::exporting {

class ExportFile;
class ExportLog;

// Writes the submission files of an export, one per LEA, with the export
// log; no window code. For each LEA it reads the rows of the four tables
// that the period's pairs admit, one row at a time, writes them through the
// submission writer in groups, and ends the file with its file end (an
// official file between its official header and trailer blocks). A file is
// written under a temporary name in the destination folder and takes its
// real name only when it is complete: a stop or an error leaves no file of
// the LEA behind and an earlier file of its name as it was. An LEA without
// rows gets no file. When the destination refuses an LEA's file (a full
// disk, a folder gone), that LEA is reported and the run goes on with the
// next; the run's end then names the LEAs exported and those not. The engine
// yields to the event loop as it writes, so a Stop (ExportStatus 2) set
// meanwhile ends the run at the next row.
class ExportEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int StatusRun = 0;
    static constexpr int StatusStop = 2;

    // What one run exports.
    struct Job
    {
        // The selected rows of the LEA list, in list order: identifier, a
        // tab, name.
        QStringList leaEntries;
        QString folder;
        bool official = false;
        QList<ExportPair> pairs;
    };

    // The statements of a data kind: one select run once per data set of
    // the LEA, in the order of the data sets' keys (LEA, fiscal year, period,
    // column code, trimmed), each with its bound values, so that every run
    // reads its rows along the table's key; and the count of each data
    // set's rows. Empty when the period admits no data set.
    struct Query
    {
        QString sql;
        QList<QVariantList> params;
        QList<QStringList> keys;
        // The select list of the counts, one a data set.
        QString counts;
        QVariantList countParams;
        // The counts, once read for the LEA's kinds together.
        QList<qint64> counted;
        bool isEmpty() const { return sql.isEmpty(); }
    };

    // Whether an LEA may be exported officially (answered per LEA by the
    // run, which caches the answer).
    using OfficialGate = std::function<bool(const QString& leaid)>;

    ExportEngine(const shell::AppState& app, WexodBU& db, ExportLog& log,
                 QObject* parent = nullptr);
    ~ExportEngine() override;

    void setOfficialCheck(OfficialGate gate) { m_officialCheck = std::move(gate); }

    // Exports every LEA of the job. On return ExportStatus 2 tells that the
    // run was stopped or failed; the file of the LEA in hand is gone then.

    void RunExport(const Job& job);
    // The four statements of an LEA (ledger, elements, explanations, check
    // log), values bound.
    std::array<Query, 4> BuildExportQueries(const QString& leaid,
                                            const QList<ExportPair>& pairs) const;
    // Drops a file not yet finished (its temporary file goes).
    void CloseExportFile();

    // An empty text for a null value, else its text.
    static QString NullEmpty(const QVariant& value);
    // The county-LEA code formatted as "12-12345".
    static QString countyLEAText(const QString& countyLEA);

    int ExportStatus = StatusRun;
    int ExportState = 0;
    int CurrentLEAIndex = 0;
    bool ExportRunning = false;
    // The file of the LEA in hand: its name (county-LEA code and ".DAT")
    // and full path.
    QString ExportFileName;
    QString ExportFilePath;

signals:
    void statusChanged(const QString& text);
    void progressChanged(int percent);
    // The run's buttons: true when the engine begins, false when it ends the
    // run normally.
    void runningChanged(bool running);

private:
    QString exportLEA(const Job& job, const QString& entry);
    // The county code and the name of an LEA, empty when there is none.
    std::pair<QString, QString> readLEA(const QString& leaid);
    void endRun();
    bool hasValidCode(const QString& entry, const QString& countyCode, const QString& leaid);
    void countAll(std::array<Query, 4>& queries);
    std::optional<QList<qint64>> countRows(const QString& countList, const QVariantList& params,
                                           qsizetype counts);
    void openAndWrite(submission::DataKind kind, const Query& query);
    bool writeRows(submission::DataKind kind, const QStringList& key, db::RowStream& rows);
    void endRows(submission::DataKind kind);
    void beginGroup(submission::DataKind kind, const QStringList& key);
    void endGroup();
    void OpenExportFile();
    void finishFile(const QString& leaid, const QString& countyLEA);
    // Writes one detail row; false, with this LEA's file refused, when a
    // text of it is longer in its file than the import takes back, holds
    // a character the file cannot carry, or would come back from the file
    // as another text, or an element value holds a longer number than the
    // import takes back.
    bool writeDetail(submission::DataKind kind, const db::RowStream& rows);
    QString overlongText(submission::DataKind kind,
                         std::span<const submission::Utf8Item> detail) const;
    QString unwritableText(submission::DataKind kind,
                           std::span<const submission::Utf8Item> detail) const;
    QString changedText(submission::DataKind kind,
                        std::span<const submission::Utf8Item> detail) const;
    QString longerNumber(submission::DataKind kind,
                         std::span<const submission::Utf8Item> detail) const;
    // 'The explanation of check "GL-NEG" of 2002/03 Budget': the row of the
    // detail as a refusal names it.
    QString detailName(submission::DataKind kind,
                       std::span<const submission::Utf8Item> detail) const;
    // This LEA's file is not written: the user is told which text and the
    // change it needs, the log too, and the run goes on with the next LEA.
    void textRefused(const QString& refusal, const QString& change);
    // Each fills one detail item in place: an item handed back by value
    // would go through memory, which costs more than the rest of its
    // writing.
    void itemOf(const db::FieldView& field, int item, submission::Utf8Item& into);
    void amountOf(const db::FieldView& field, int item, submission::Utf8Item& into);
    void showProgress();
    void dropFile();
    void fail(const QString& title, const QString& logName, int number, const QString& description);
    void failWith(const QString& title, const QString& logName, const RuntimeError& error);
    void writerFailed(const QString& title, const QString& logName);
    void fileRefused(const QString& title, const QString& logName, const RuntimeError& error);
    void reportError(const QString& title, const QString& logName, const RuntimeError& error);
    // The LEA in hand may go on: no stop, and its file not refused.
    bool going() const { return ExportStatus == StatusRun && !m_fileRefused; }
    bool official() const { return m_job && m_job->official; }
    void setStatus(const QString& text);
    void yield();
    QString now() const;
    // The detail items a data kind selects, as the engine reads them best.
    QString selectList(submission::DataKind kind) const;

    const shell::AppState& m_app;
    WexodBU& m_db;
    ExportLog& m_log;
    OfficialGate m_officialCheck;
    const Job* m_job = nullptr;
    std::unique_ptr<ExportFile> m_file;
    std::unique_ptr<submission::SubmissionWriter> m_writer;

    // The group in hand and the counts of the LEA in hand.
    QString GroupFiscalYear, GroupLEAID, GroupPeriod, GroupColCode;
    QString GroupCCode, GroupCountyLEA;
    bool m_groupOpen = false;
    int GroupRowCount = 0;
    int GroupCount = 0;
    qint64 RowsRead = 0;
    qint64 RowsTotal = 0;
    int m_percent = -1;
    QElapsedTimer m_sinceYield;
    // Room for the items of a detail row that are not texts as read.
    std::array<std::array<char, 32>, submission::format::CheckLogDetailItems> m_itemText{};
    QString m_leaName;
    // The LEA in hand and its county code, as its export began.
    QString m_leaid;
    QString m_countyCode;
    // The destination refused the file of the LEA in hand.
    bool m_fileRefused = false;
    // The LEAs of the run, as "12-12345": those whose file was written, and
    // the others; whether the destination refused any file.
    QStringList m_exported;
    QStringList m_notExported;
    bool m_anyRefused = false;
};

} // namespace wexo::exporting
