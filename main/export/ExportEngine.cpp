#include "ExportEngine.h"

#include "ExportFile.h"
#include "ExportLog.h"
#include "import/submission/SubmissionWriter.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/base/Currency.h"
#include "platform/base/ElementNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/base/StoredText.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"
#include "platform/ui/DialogService.h"
#include "util/DateTimeText.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <numeric>

namespace wexo::exporting {

using submission::DataKind;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The engine yields to the event loop when this many milliseconds have
// passed since it last did (looked at every RowsPerYield rows), so that Stop
// is seen within a moment without paying for a loop turn on every row.
constexpr qint64 RowsPerYield = 64;
constexpr qint64 YieldInterval = 20;

// What a data kind reads and what the log and the status line say of it.
struct KindTexts
{
    const char* columns;    // the detail items
    const char* orderBy;    // within a data set
    QList<int> amountItems; // detail items that hold amounts
    QString selecting, startLog, empty, emptyLog, writing, completedLog, done, stopped;
    QString openerTitle, writerTitle, writerLogName;
};

const KindTexts& textsOf(DataKind kind)
{
    static const std::array<KindTexts, 4> Texts = {{
        {"account, valuedata, importflag",
         "account",
         {1},
         QStringLiteral("Selecting data for Export of USER General Ledger"),
         QStringLiteral("  Export of USER General Ledger  started at "),
         QStringLiteral("No USER GL Data"),
         QStringLiteral("No records to Export for USER General Ledger."),
         QStringLiteral("Exporting USER General Ledger"),
         QStringLiteral("  Export USER General Ledger completed at "),
         QStringLiteral("Export of USER GL Done"),
         QStringLiteral("Export of USER GL Stopped"),
         QStringLiteral("ExportWexoStart"),
         QStringLiteral("ProcessExportWexo"),
         QStringLiteral("ProcessExportWexo")},
        {"elementcodes, valuedata",
         "elementcodes",
         {},
         QStringLiteral("Selecting data for Export USER ELEMENT"),
         QStringLiteral("  Export of Supplementals (USER ELEMENTs) started at "),
         QStringLiteral("No USER ELEMENT Data"),
         QStringLiteral("No records to Export for USER ELEMENTs."),
         QStringLiteral("Exporting Supplementals (USER ELEMENTs)"),
         QStringLiteral("  Export of Supplemental (USER ELEMENTs) completed at "),
         QStringLiteral("Export of USER ELEMENT Done"),
         QStringLiteral("Export of USER ELEMENT Stopped"),
         QStringLiteral("ExportSUPPStart"),
         QStringLiteral("ProcessExportSUPP"),
         QStringLiteral("ProcessExportSUPP")},
        {"trcid, parm1, parm2, parm3, explanation",
         "trcid, parm1, parm2, parm3",
         {},
         QStringLiteral("Selecting data for Export of Explanations"),
         QStringLiteral("  Export of Explanations started at "),
         QStringLiteral("No Explanation Data"),
         QStringLiteral("No records to Export for Explanations."),
         QStringLiteral("Exporting Explanations"),
         QStringLiteral("  Export of Explanations completed at "),
         QStringLiteral("Export of Explanations Done"),
         QStringLiteral("Export of Explanations Stopped"),
         QStringLiteral("ExportExplainStart"),
         QStringLiteral("ProcessExportExplain"),
         QStringLiteral("ProcessExportExplain")},
        {"trcid, parm1, parm2, parm3, parm1description, parm2description, parm3description, "
         "errormessage, originalseverity, currentseverity, value1, value2, exptransuse, "
         "difference, percentage, sequence",
         "trcid, parm1, parm2, parm3",
         // Difference and Percentage; ExpTransUse is a text.
         {13, 14},
         QStringLiteral("Selecting data for Export of TRC Log"),
         QStringLiteral("  Export of TRC Log started at "),
         QStringLiteral("No TRC Log Data"),
         QStringLiteral("No records to Export for TRC Log."),
         QStringLiteral("Exporting TRC Log"),
         QStringLiteral("  Export of TRC Log completed at "),
         QStringLiteral("Export TRC Log Done"),
         QStringLiteral("Export TRC Log Stopped"),
         QStringLiteral("ExportTRCLogSTart"),
         QStringLiteral("ProcessExportETRCLog"),
         QStringLiteral("ProcessExportTRCLog")},
    }};
    return Texts[std::size_t(kind)];
}

// The whole units an amount can hold.
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max() / Currency::Scale;
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min() / Currency::Scale;

// A server's text of an amount is a few ASCII characters: widened in place,
// it is parsed without a string made for each row.
std::optional<Currency> amountOfText(QByteArrayView text)
{
    std::array<char16_t, 64> wide;
    if (text.size() > qsizetype(wide.size()) ||
        std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
        return Currency::tryParse(QString::fromUtf8(text));
    std::copy(text.begin(), text.end(), wide.begin());
    return Currency::tryParse(QStringView(wide.data(), text.size()));
}

bool isCode(const QString& text, qsizetype length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c.unicode() < 128 && c.isLetterOrNumber();
           });
}

const QStringList OfficialAdvice = {
    QStringLiteral("Please go to the TRC Explanations window to view "),
    QStringLiteral("outstanding technical review check exceptions for each"),
    QStringLiteral("data type.  All Fatal exceptions must be cleared and all"),
    QStringLiteral("Warning exceptions must be cleared or explained before"),
    QStringLiteral("Official export can occur. NOTE: During the Budget reporting"),
    QStringLiteral("periods, first-year Wexo LEAs that do not have estimated"),
    QStringLiteral("actuals in Wexo will not be able to do an Official export;"),
    QStringLiteral("instead Other export should be used."),
};

// A data set of the ledger of at most this many rows comes whole, in one
// round trip, where a server's cursor costs several more and a copy of the
// rows. A ledger row is narrow (a code, an amount and a flag), so that this
// many hold a few megabytes; wider rows come a page at a time.
constexpr qint64 WholeLedgerRows = 20000;

db::RowStream::Rows readOf(DataKind kind, qint64 rows)
{
    return kind == DataKind::Ledger && rows <= WholeLedgerRows ? db::RowStream::Rows::Few
                                                               : db::RowStream::Rows::Paged;
}

constexpr std::array<DataKind, 4> Kinds = {DataKind::Ledger, DataKind::Element,
                                           DataKind::Explanation, DataKind::CheckLog};
// ExportState before and after each kind.
constexpr std::array<int, 4> StateDuring = {8, 14, 20, 24};
constexpr std::array<int, 4> StateAfter = {10, 16, 22, 32};

} // namespace

ExportEngine::ExportEngine(const shell::AppState& app, WexodBU& db, ExportLog& log, QObject* parent)
    : QObject(parent), m_app(app), m_db(db), m_log(log)
{}

ExportEngine::~ExportEngine()
{
    CloseExportFile();
}

QString ExportEngine::NullEmpty(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

QString ExportEngine::countyLEAText(const QString& countyLEA)
{
    return countyLEA.left(2) + QLatin1Char('-') + countyLEA.mid(2);
}

QString ExportEngine::now() const
{
    return DateTimeText::format(QDateTime::currentDateTime());
}

void ExportEngine::setStatus(const QString& text)
{
    emit statusChanged(text);
}

void ExportEngine::yield()
{
    QCoreApplication::processEvents();
    m_sinceYield.start();
}

std::array<ExportEngine::Query, 4>
ExportEngine::BuildExportQueries(const QString& leaid, const QList<ExportPair>& pairs) const
{
    std::array<Query, 4> queries;
    // The data sets in the order of their keys, each once: fiscal year (as
    // the integer column holds it), then column code.
    struct DataSet
    {
        QVariant year;
        QString colCode;
    };
    QList<DataSet> dataSets;
    for (const ExportPair& pair : pairs) {
        const DataSet dataSet{review::ReviewEngine::YearValue(pair.fiscalYear), pair.colCode};
        if (std::none_of(dataSets.begin(), dataSets.end(), [&](const DataSet& taken) {
                return taken.year == dataSet.year && taken.colCode == dataSet.colCode;
            }))
            dataSets << dataSet;
    }
    const auto yearOrder = [](const DataSet& d) {
        return d.year.typeId() == QMetaType::Int ? d.year.toInt() : std::numeric_limits<int>::max();
    };
    std::stable_sort(dataSets.begin(), dataSets.end(), [&](const DataSet& a, const DataSet& b) {
        return std::pair(yearOrder(a), a.colCode) < std::pair(yearOrder(b), b.colCode);
    });

    if (dataSets.isEmpty())
        return queries;
    for (const DataKind kind : Kinds) {
        const KindTexts& kindTexts = textsOf(kind);
        Query& query = queries[std::size_t(kind)];
        // One select per data set rather than one condition over all of
        // them: each reads along the table's key in the order wanted, where
        // the one condition would sort all the LEA's rows first; and its
        // condition fixes the key of its rows. The count gives each data
        // set's count, which the key's index answers alone.
        QString where = QStringLiteral(" from %1%2 where leaid = ? and fiscalyear = ? and "
                                       "period = ? and colcode = ?")
                            .arg(m_app.DBOwner, tableOf(kind));
        if (kind == DataKind::Element)
            where += QStringLiteral(" and elementcodes not like '%.LOCKED'");
        query.sql = QStringLiteral("select ") + selectList(kind) + where +
                    QStringLiteral(" order by ") + QLatin1String(kindTexts.orderBy);
        QStringList counts;
        for (const DataSet& dataSet : dataSets) {
            const QVariantList params{leaid, dataSet.year, m_app.CurrentPeriod, dataSet.colCode};
            query.params << params;
            query.keys << QStringList{leaid.trimmed(), dataSet.year.toString().trimmed(),
                                      m_app.CurrentPeriod.trimmed(), dataSet.colCode.trimmed()};
            counts << QStringLiteral("(select count(*)") + where + QLatin1Char(')');
            query.countParams << params;
        }
        query.counts = counts.join(QStringLiteral(", "));
    }
    return queries;
}

void ExportEngine::countAll(std::array<Query, 4>& queries)
{
    // One statement for the LEA's kinds together: on a server each statement
    // costs a round trip. Should it fail, each kind counts its own rows, so
    // that a failure is reported under the kind it concerns.
    QStringList lists;
    QVariantList params;
    qsizetype counts = 0;
    for (const Query& query : queries) {
        if (query.isEmpty())
            continue;
        lists << query.counts;
        params << query.countParams;
        counts += query.keys.size();
    }
    if (lists.size() < 2)
        return;
    std::optional<QList<qint64>> counted;
    try {
        counted = countRows(lists.join(QStringLiteral(", ")), params, counts);
    } catch (const RuntimeError&) {
        // A closed connection: each kind's own count reports it.
    }
    if (!counted) {
        m_db.DBConnection()->ClearErrors();
        return;
    }
    qsizetype next = 0;
    for (Query& query : queries) {
        if (query.isEmpty())
            continue;
        query.counted = counted->mid(next, query.keys.size());
        next += query.keys.size();
    }
}

std::optional<QList<qint64>> ExportEngine::countRows(const QString& countList,
                                                     const QVariantList& params, qsizetype counts)
{
    // One row, read whole: a cursor of the server would cost it three more
    // round trips.
    db::RowStream row;
    if (!row.Open(QStringLiteral("select ") + countList, m_db.DBConnection(), params,
                  db::RowStream::Rows::Few) ||
        !row.Next())
        return std::nullopt;
    QList<qint64> counted;
    for (qsizetype i = 0; i < counts; ++i)
        counted << row.Value(int(i)).toLongLong();
    return counted;
}

QString ExportEngine::selectList(DataKind kind) const
{
    const KindTexts& kindTexts = textsOf(kind);
    const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
    if (kindTexts.amountItems.isEmpty() || !connection ||
        connection->engine() != db::Connection::Engine::PostgreSQL)
        return QLatin1String(kindTexts.columns);
    // On PostgreSQL an amount is read as the server's text of it, the text
    // the ODBC driver gives of a decimal: the driver's own conversion of
    // each decimal costs more than the rest of the row's read.
    QStringList columns = QString::fromLatin1(kindTexts.columns).split(QStringLiteral(", "));
    for (const int item : kindTexts.amountItems)
        columns[item] = QStringLiteral("cast(%1 as text) as %1").arg(columns[item]);
    return columns.join(QStringLiteral(", "));
}

void ExportEngine::RunExport(const Job& job)
{
    if (ExportStatus != StatusRun) {
        ExportRunning = false;
        emit progressChanged(0);
        return;
    }
    m_job = &job;
    m_exported.clear();
    m_notExported.clear();
    m_anyRefused = false;
    if (ExportState == 2) {
        emit runningChanged(true);
        ExportState = 4;
    }
    if (job.leaEntries.isEmpty()) {
        ExportRunning = false;
        m_job = nullptr;
        return;
    }
    for (; CurrentLEAIndex < job.leaEntries.size(); ++CurrentLEAIndex) {
        const qsizetype written = m_exported.size();
        const QString lea = exportLEA(job, job.leaEntries[CurrentLEAIndex]);
        if (ExportStatus == StatusStop)
            break;
        if (m_exported.size() == written)
            m_notExported << lea;
    }
    m_job = nullptr;
    if (CurrentLEAIndex < job.leaEntries.size() && ExportState != 32) {
        // Stopped in the middle of an LEA: its file never takes its name.
        CloseExportFile();
        return;
    }
    endRun();
}

void ExportEngine::endRun()
{
    // A run in which the destination refused a file did not complete: its
    // end says so and which LEAs have their file.
    setStatus(m_anyRefused ? QStringLiteral("Export(s) Ended With Errors")
                           : QStringLiteral("Export(s) Completed"));
    emit progressChanged(0);
    if (m_anyRefused) {
        const auto list = [](const QStringList& leas) {
            return leas.isEmpty() ? QStringLiteral("none") : leas.join(QStringLiteral(", "));
        };
        m_log.WriteLog(CrLf + QStringLiteral("LEA(s) exported: ") + list(m_exported) + CrLf);
        m_log.WriteLog(QStringLiteral("LEA(s) NOT exported: ") + list(m_notExported) + CrLf);
        m_log.WriteLog(QStringLiteral("Export Process Ended With Errors") + CrLf);
    } else {
        m_log.WriteLog(CrLf + QStringLiteral("End of Export Process") + CrLf);
    }
    CloseExportFile();
    m_log.CloseLogFile();
    ExportRunning = false;
    emit runningChanged(false);
    if (!m_anyRefused)
        setStatus(QString());
    ExportState = 50;
}

bool ExportEngine::hasValidCode(const QString& entry, const QString& countyCode,
                                const QString& leaid)
{
    if (isCode(countyCode, 2) && isCode(leaid, 5))
        return true;
    m_log.WriteLog(QStringLiteral("** LEA ") + entry + CrLf + QLatin1Char('\t') +
                   QStringLiteral(" County code \"") + countyCode + QStringLiteral("\" or LEA \"") +
                   leaid + QStringLiteral("\" cannot name a file - NOT EXPORTED") + CrLf);
    return false;
}

QString ExportEngine::exportLEA(const Job& job, const QString& entry)
{
    m_log.WriteLog(CrLf + QStringLiteral("================") + CrLf);
    const QString leaid = entry.section(QLatin1Char('\t'), 0, 0).trimmed();
    const auto [countyCode, leaName] = readLEA(leaid);
    m_leaid = leaid;
    m_countyCode = countyCode;
    const QString countyLEA = submission::countyLEACode(countyCode, leaid);
    const QString shown = countyLEAText(countyLEA);
    m_leaName = leaName;
    m_log.WriteLog(QStringLiteral("LEA: ") + shown + QStringLiteral("  ") + m_leaName + CrLf);
    if (!hasValidCode(entry, countyCode, leaid))
        return shown;
    if (job.official && !(m_officialCheck && m_officialCheck(leaid))) {
        QString advice = QStringLiteral("** LEA ") + entry + CrLf + QLatin1Char('\t') +
                         QStringLiteral(" Failed OFFICIAL check - NOT EXPORTED") + CrLf;
        for (const QString& line : OfficialAdvice)
            advice += QStringLiteral("\t\t") + line + CrLf;
        m_log.WriteLog(advice);
        return shown;
    }
    if (ExportStatus == StatusStop)
        return shown;

    std::array<Query, 4> queries = BuildExportQueries(leaid, job.pairs);
    countAll(queries);
    GroupCCode.clear();
    m_fileRefused = false;
    ExportState = 4;
    for (const DataKind kind : Kinds) {
        const Query& query = queries[std::size_t(kind)];
        if (!query.isEmpty()) {
            ExportState = StateDuring[std::size_t(kind)];
            openAndWrite(kind, query);
        }
        if (ExportStatus == StatusStop)
            return shown;
        if (m_fileRefused) {
            // Done with this LEA, without a file.
            ExportState = 32;
            return shown;
        }
        ExportState = StateAfter[std::size_t(kind)];
    }
    finishFile(leaid, countyLEA);
    return shown;
}

std::pair<QString, QString> ExportEngine::readLEA(const QString& leaid)
{
    // Both in one read: on a server each read is a round trip. Should it
    // fail, the database object's look-ups read them, and report the
    // failure as every look-up does.
    db::RowStream row;
    try {
        if (row.Open(
                QStringLiteral("select CCode, Name from %1LEA where LEAID = ?").arg(m_app.DBOwner),
                m_db.DBConnection(), {leaid}, db::RowStream::Rows::Few)) {
            if (row.Next())
                return {NullEmpty(row.Value(0)), NullEmpty(row.Value(1))};
            if (!row.failed())
                return {};
        }
    } catch (const RuntimeError&) {
        // A closed connection: the look-ups report it.
    }
    return {m_db.GetLEA(Equal(leaid), QStringLiteral("CCode")),
            m_db.GetLEA(Equal(leaid), QStringLiteral("Name"))};
}

void ExportEngine::finishFile(const QString& leaid, const QString& countyLEA)
{
    if (!m_writer) {
        m_log.WriteLog(CrLf + QStringLiteral("No rows to export for LEA ") +
                       countyLEAText(countyLEA) + QStringLiteral(": no file written") + CrLf);
        return;
    }
    if (official()) {
        // The LEA in hand: the group key is empty after a type without rows.
        if (m_officialCheck && m_officialCheck(leaid)) {
            m_log.WriteLog(CrLf + QStringLiteral("  OFFICIAL END for   LEA: ") +
                           countyLEAText(countyLEA) + QStringLiteral("  ") + m_leaName + CrLf);
            m_writer->finishOfficial();
        } else {
            m_writer->finishShortened();
        }
    } else {
        m_writer->finish();
    }
    // A failure here is one of the run itself, reported as the run reports
    // its errors.
    const QString title = QStringLiteral("cmdExport");
    if (!m_writer->ok()) {
        writerFailed(title, title);
        return;
    }
    m_writer.reset();
    if (!m_file->commit()) {
        fileRefused(title, title, m_file->failure());
        return;
    }
    m_file.reset();
    ExportFileName.clear();
    m_log.WriteLog(CrLf + QStringLiteral("Exported to file: ") + ExportFilePath + CrLf);
    m_exported << countyLEAText(countyLEA);
}

void ExportEngine::openAndWrite(DataKind kind, const Query& query)
{
    const KindTexts& kindTexts = textsOf(kind);
    GroupFiscalYear.clear();
    GroupLEAID.clear();
    GroupPeriod.clear();
    GroupColCode.clear();
    GroupCountyLEA.clear();
    m_groupOpen = false;
    GroupRowCount = 0;
    RowsRead = 0;
    RowsTotal = 0;

    setStatus(kindTexts.selecting);
    emit progressChanged(1);
    m_log.WriteLog(CrLf + QStringLiteral("---------") + CrLf + kindTexts.startLog + now() + CrLf);
    const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
    const auto openerFailed = [&] {
        const db::DbError error = connection->Errors().value(0);
        fail(kindTexts.openerTitle, kindTexts.openerTitle, error.number, error.description);
    };
    try {
        const std::optional<QList<qint64>> counted =
            query.counted.isEmpty() ? countRows(query.counts, query.countParams, query.keys.size())
                                    : query.counted;
        if (!counted) {
            openerFailed();
            return;
        }
        const QList<qint64>& setRows = *counted;
        RowsTotal = std::accumulate(setRows.begin(), setRows.end(), qint64(0));
        db::RowStream rows;
        ExportStatus = StatusRun;
        if (RowsTotal == 0) {
            setStatus(kindTexts.empty);
            m_log.WriteLog(kindTexts.emptyLog + CrLf);
            return;
        }
        setStatus(kindTexts.writing);
        emit progressChanged(1);
        m_percent = 1;
        yield();
        for (qsizetype i = 0; i < query.keys.size() && going(); ++i) {
            // A data set without rows has nothing to read: on a server its
            // read alone would cost a cursor.
            if (setRows[i] == 0)
                continue;
            if (!rows.Open(query.sql, connection, query.params[i], readOf(kind, setRows[i]))) {
                openerFailed();
                return;
            }
            if (!writeRows(kind, query.keys[i], rows))
                return;
        }
        endRows(kind);
    } catch (const RuntimeError& error) {
        failWith(kindTexts.writerTitle, kindTexts.writerLogName, error);
    }
}

bool ExportEngine::writeRows(DataKind kind, const QStringList& key, db::RowStream& rows)
{
    const KindTexts& kindTexts = textsOf(kind);
    // The rows of one data set: a group of their own.
    bool first = true;
    while (going() && rows.Next()) {
        ++RowsRead;
        showProgress();
        if (first) {
            beginGroup(kind, key);
            if (!going())
                break;
            first = false;
        }
        if (!writeDetail(kind, rows))
            return false;
        if (!m_writer->ok()) {
            writerFailed(kindTexts.writerTitle, kindTexts.writerLogName);
            return false;
        }
        ++GroupRowCount;
        if (RowsRead % RowsPerYield == 0 && m_sinceYield.hasExpired(YieldInterval))
            yield();
    }
    if (rows.failed()) {
        const db::DbError error = m_db.DBConnection()->Errors().value(0);
        fail(kindTexts.writerTitle, kindTexts.writerLogName, error.number, error.description);
        return false;
    }
    return true;
}

void ExportEngine::endRows(DataKind kind)
{
    const KindTexts& kindTexts = textsOf(kind);
    if (m_fileRefused)
        return;
    if (ExportStatus == StatusRun) {
        if (m_groupOpen)
            endGroup();
        m_log.WriteLog(kindTexts.completedLog + now() + CrLf);
        setStatus(kindTexts.done);
        emit progressChanged(100);
        return;
    }
    setStatus(kindTexts.stopped);
    dropFile();
}

void ExportEngine::showProgress()
{
    const int percent = RowsTotal > 0 ? int(qMin<qint64>(100, RowsRead * 100 / RowsTotal)) : 0;
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit progressChanged(percent);
}

void ExportEngine::beginGroup(DataKind kind, const QStringList& key)
{
    if (m_groupOpen)
        endGroup();
    // The LEA in hand has its county code read already: a group of its own
    // names its file by the same code the LEA's log line gave.
    if (key[0] != GroupLEAID || GroupCCode.isEmpty())
        GroupCCode =
            key[0] == m_leaid ? m_countyCode : m_db.GetLEA(Equal(key[0]), QStringLiteral("CCode"));
    GroupRowCount = 0;
    GroupLEAID = key[0];
    GroupFiscalYear = key[1];
    GroupPeriod = key[2];
    GroupColCode = key[3];
    GroupCountyLEA = submission::countyLEACode(GroupCCode, GroupLEAID);
    OpenExportFile();
    if (!going())
        return;
    m_writer->beginGroup(kind, GroupFiscalYear, GroupColCode);
    m_groupOpen = true;
    m_log.WriteLog(QStringLiteral("    Fiscal Year: ") +
                   submission::fiscalYearLabel(GroupFiscalYear) + CrLf);
    m_log.WriteLog(QStringLiteral("    Type of Data: ") + WexoUtilities::ColCodeDesc(GroupColCode) +
                   CrLf);
}

void ExportEngine::endGroup()
{
    m_writer->endGroup();
    m_groupOpen = false;
    m_log.WriteLog(QStringLiteral("    Number of records exported in group ") +
                   QString::number(m_writer->groupCount()) + QStringLiteral(": ") +
                   QString::number(GroupRowCount) + CrLf + CrLf);
}

bool ExportEngine::writeDetail(DataKind kind, const db::RowStream& rows)
{
    const KindTexts& kindTexts = textsOf(kind);
    const int items = submission::detailItems(kind);
    std::array<submission::Utf8Item, submission::format::CheckLogDetailItems> detail;
    for (int i = 0; i < items; ++i) {
        const db::FieldView field = rows.Field(i);
        if (kindTexts.amountItems.contains(i))
            amountOf(field, i, detail[std::size_t(i)]);
        else
            itemOf(field, i, detail[std::size_t(i)]);
    }
    const std::span<const submission::Utf8Item> written(detail.data(), std::size_t(items));
    if (const QString refusal = overlongText(kind, written); !refusal.isEmpty()) {
        textRefused(refusal, QStringLiteral("shorten the text"));
        return false;
    }
    if (const QString refusal = unwritableText(kind, written); !refusal.isEmpty()) {
        textRefused(refusal, QStringLiteral("remove or replace what it names"));
        return false;
    }
    if (const QString refusal = changedText(kind, written); !refusal.isEmpty()) {
        textRefused(refusal, QStringLiteral("change the text"));
        return false;
    }
    if (const QString refusal = longerNumber(kind, written); !refusal.isEmpty()) {
        textRefused(refusal, QStringLiteral("change the value"));
        return false;
    }
    m_writer->writeDetail(written);
    return true;
}

QString ExportEngine::overlongText(DataKind kind,
                                   std::span<const submission::Utf8Item> detail) const
{
    // A text stored before the editors counted it as stored, or by a
    // template's own statement with line breaks in it, may come into the
    // file longer than a row holds: the import would refuse the whole file
    // at the county, so this LEA's file is not written.
    for (std::size_t i = 0; i < detail.size(); ++i) {
        // A text of n bytes comes into the file as at most 2n characters
        // (a line break as "^^"): most need no closer look.
        if (!detail[i] || 2 * detail[i]->size() <= StoredText::Bound)
            continue;
        const qsizetype length = submission::encodeLineBreaks(QString::fromUtf8(*detail[i])).size();
        if (length <= StoredText::Bound)
            continue;
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        return QStringLiteral("%1 has %2 characters as stored and written (each apostrophe or "
                              "double quote counts four and each line break two), more than the "
                              "%3 the import takes back")
            .arg(detailName(kind, detail), english.toString(qlonglong(length)),
                 english.toString(qlonglong(StoredText::Bound)));
    }
    return {};
}

QString ExportEngine::unwritableText(DataKind kind,
                                     std::span<const submission::Utf8Item> detail) const
{
    // The file's code page holds every ASCII character: only a text with a
    // longer one needs a closer look.
    for (const submission::Utf8Item& item : detail) {
        if (!item || std::all_of(item->begin(), item->end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        const QStringList characters = StoredText::unwritableCharacters(QString::fromUtf8(*item));
        if (characters.isEmpty())
            continue;
        return QStringLiteral("%1 holds %2, which a submission file cannot carry: its code page, "
                              "Windows-1252, has no such character%3")
            .arg(detailName(kind, detail), StoredText::characterNames(characters),
                 characters.size() > 1 ? QStringLiteral("s") : QString());
    }
    return {};
}

QString ExportEngine::changedText(DataKind kind, std::span<const submission::Utf8Item> detail) const
{
    // A text the import would give back otherwise than it is stored: the
    // file's mark of a line break, or a caret just before a line break, in a
    // text whose line breaks the import restores. Quotes go as stored,
    // escapes and all, and come back so.
    for (std::size_t i = 0; i < detail.size(); ++i) {
        const submission::Utf8Item& item = detail[i];
        if (!item || !submission::restoresLineBreaks(kind, int(i)) ||
            std::find(item->begin(), item->end(), '^') == item->end())
            continue;
        const QString what = StoredText::changedOnTheWay(QString::fromUtf8(*item), false);
        if (!what.isEmpty())
            return QStringLiteral("%1 holds %2").arg(detailName(kind, detail), what);
    }
    return {};
}

QString ExportEngine::longerNumber(DataKind kind,
                                   std::span<const submission::Utf8Item> detail) const
{
    // An element value an earlier version stored (a template's statement
    // on SQLite) may hold a longer number than the import takes back.
    constexpr std::size_t Value = 1;
    if (kind != DataKind::Element || !detail[Value])
        return {};
    const QString past = ElementNumber::pastBoundOfUtf8(*detail[Value]);
    if (past.isEmpty())
        return {};
    return QStringLiteral("%1 holds %2").arg(detailName(kind, detail), past);
}

QString ExportEngine::detailName(DataKind kind, std::span<const submission::Utf8Item> detail) const
{
    const QString code = detail[0] ? QString::fromUtf8(*detail[0]).trimmed() : QString();
    static const std::array<QString, 4> Whats = {
        QStringLiteral("line of account"), QStringLiteral("value of element"),
        QStringLiteral("explanation of check"), QStringLiteral("line of check")};
    return QStringLiteral("The %1 \"%2\" of %3 %4")
        .arg(Whats[std::size_t(kind)], code, submission::fiscalYearLabel(GroupFiscalYear),
             WexoUtilities::ColCodeDesc(GroupColCode));
}

void ExportEngine::itemOf(const db::FieldView& field, int item, submission::Utf8Item& into)
{
    char* room = m_itemText[std::size_t(item)].data();
    switch (field.kind) {
    case db::FieldView::Kind::Null:
        into.reset();
        return;
    case db::FieldView::Kind::Text:
        into.emplace(field.text.data(), field.text.size());
        return;
    case db::FieldView::Kind::Integer:
        into.emplace(room, std::to_chars(room, room + 32, field.integer).ptr);
        return;
    case db::FieldView::Kind::Real:
        break;
    }
    // A real's shortest text is at most 24 characters.
    const QByteArray text = QVariant(field.real).toString().toLatin1();
    std::copy(text.begin(), text.end(), room);
    into.emplace(room, text.size());
}

void ExportEngine::amountOf(const db::FieldView& field, int item, submission::Utf8Item& into)
{
    // An amount as the database holds it, in its one canonical text; a text
    // that is no amount goes as it is.
    std::optional<Currency> amount;
    switch (field.kind) {
    case db::FieldView::Kind::Null:
        into.reset();
        return;
    case db::FieldView::Kind::Real:
        amount = Currency::fromDouble(field.real);
        break;
    case db::FieldView::Kind::Integer:
        if (field.integer >= MinUnits && field.integer <= MaxUnits)
            amount = Currency::fromInteger(field.integer);
        break;
    case db::FieldView::Kind::Text:
        amount = amountOfText(field.text);
        break;
    }
    if (!amount) {
        itemOf(field, item, into);
        return;
    }
    char* room = m_itemText[std::size_t(item)].data();
    into.emplace(room, amount->toChars(room));
}

void ExportEngine::OpenExportFile()
{
    const QString name = submission::fileName(GroupCCode, GroupLEAID);
    if (m_file && ExportFileName == name)
        return;
    CloseExportFile();
    ExportFileName = name;
    const QString title = QStringLiteral("OpenExportFile");
    QDir folder(m_job->folder);
    ExportFilePath = QDir::cleanPath(folder.absoluteFilePath(name));
    // The official folder is made with every missing level.
    if (m_job->official && !folder.exists() && !folder.mkpath(QStringLiteral("."))) {
        fileRefused(title, title,
                    RuntimeError(76, QStringLiteral("Path not found: ") + m_job->folder));
        return;
    }
    m_file = std::make_unique<ExportFile>(ExportFilePath);
    if (!m_file->open()) {
        const RuntimeError why = m_file->failure();
        m_file.reset();
        fileRefused(title, title, why);
        return;
    }
    m_writer = std::make_unique<submission::SubmissionWriter>(m_file->device(), GroupCountyLEA,
                                                              GroupPeriod);
    if (official() && m_officialCheck && m_officialCheck(GroupLEAID)) {
        m_writer->beginOfficial(m_app.AppVersion);
        m_log.WriteLog(CrLf + QStringLiteral("  OFFICIAL Header for   LEA: ") +
                       countyLEAText(GroupCountyLEA) + QStringLiteral("  ") +
                       m_db.GetLEA(Equal(GroupLEAID), QStringLiteral("Name")) + CrLf);
        m_log.WriteLog(QStringLiteral("    VERSION  ") + m_app.AppVersion + CrLf);
        m_log.WriteLog(CrLf);
    }
}

void ExportEngine::CloseExportFile()
{
    m_writer.reset();
    m_file.reset();
}

void ExportEngine::dropFile()
{
    if (!m_file)
        return;
    CloseExportFile();
    // The partial file is gone; what is left under the name is the earlier
    // file, if there was one.
    m_log.WriteLog(QStringLiteral("Export file ") + ExportFilePath +
                   QStringLiteral(" not written: the partial file was removed") +
                   (QFileInfo::exists(ExportFilePath)
                        ? QStringLiteral(" and the earlier file of that name kept")
                        : QString()) +
                   CrLf);
    ExportFileName.clear();
}

void ExportEngine::failWith(const QString& title, const QString& logName, const RuntimeError& error)
{
    fail(title, logName, error.number(), error.description());
}

void ExportEngine::fail(const QString& title, const QString& logName, int number,
                        const QString& description)
{
    reportError(title, logName, RuntimeError(number, description, QStringLiteral("Export")));
    ExportStatus = StatusStop;
    dropFile();
}

void ExportEngine::writerFailed(const QString& title, const QString& logName)
{
    // The destination refused the bytes, or the file's form broke (a count
    // beyond its range), which no later LEA would escape.
    if (m_file && m_file->failed())
        fileRefused(title, logName, m_file->failure());
    else
        fail(title, logName, 0, m_writer->errorString());
}

void ExportEngine::fileRefused(const QString& title, const QString& logName,
                               const RuntimeError& error)
{
    reportError(title, logName, error);
    m_fileRefused = true;
    m_anyRefused = true;
    dropFile();
}

void ExportEngine::textRefused(const QString& refusal, const QString& change)
{
    const QString lea = countyLEAText(GroupCountyLEA);
    ui::DialogService::instance().message(QStringLiteral("Export"),
                                          refusal + QStringLiteral(". LEA ") + lea +
                                              QStringLiteral(" is not exported: ") + change +
                                              QStringLiteral(" and export again."),
                                          ui::Buttons::Ok, ui::Icon::Exclamation);
    m_log.WriteLog(QStringLiteral("** LEA ") + lea + QStringLiteral(": ") + refusal +
                   QStringLiteral(" - NOT EXPORTED") + CrLf);
    m_fileRefused = true;
    m_anyRefused = true;
    dropFile();
}

void ExportEngine::reportError(const QString& title, const QString& logName,
                               const RuntimeError& error)
{
    WexoUtilities::ErrorProc(error, title);
    m_log.WriteLog(QStringLiteral("*** ") + logName + QStringLiteral(" *** Unexpected Error ") +
                   QString::number(error.number()) + QStringLiteral(": ") + error.description() +
                   CrLf);
}

} // namespace wexo::exporting
