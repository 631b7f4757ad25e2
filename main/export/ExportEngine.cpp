#include "ExportEngine.h"

#include "ExportLog.h"
#include "import/submission/SubmissionWriter.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"
#include "util/DateTimeText.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace wexo::exporting {

using submission::DataKind;
using submission::Item;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The engine yields to the event loop after this many rows, so that Stop is
// seen within a moment without paying for a loop turn on every row.
constexpr qint64 RowsPerYield = 64;

// What a data kind reads and what the log and the status line say of it.
struct KindSpec
{
    const char* columns;    // after the four key columns
    const char* orderBy;    // after the key columns
    QList<int> amountItems; // detail items that hold amounts
    QString selecting, startLog, empty, emptyLog, writing, completedLog, done, stopped;
    QString openerTitle, writerTitle, writerLogName;
};

const KindSpec& specOf(DataKind kind)
{
    static const std::array<KindSpec, 4> Specs = {{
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
         {12, 13, 14},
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
    return Specs[std::size_t(kind)];
}

constexpr int KeyColumns = 4;

// An amount as the database holds it, in its one canonical text.
QString amountText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return Currency::fromDouble(value.toDouble()).toString();
    const QString text = value.toString();
    const auto amount = Currency::tryParse(text);
    return amount ? amount->toString() : text;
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
}

std::array<ExportEngine::Query, 4>
ExportEngine::BuildExportQueries(const QString& leaid, const QList<ExportPair>& pairs) const
{
    std::array<Query, 4> queries;
    if (pairs.isEmpty())
        return queries;
    for (const DataKind kind : Kinds) {
        const KindSpec& spec = specOf(kind);
        Query& query = queries[std::size_t(kind)];
        QStringList conditions;
        for (const ExportPair& pair : pairs) {
            QString condition = QStringLiteral("(leaid = ? and fiscalyear = ? and period = ? "
                                               "and colcode = ?");
            if (kind == DataKind::Element)
                condition += QStringLiteral(" and elementcodes not like '%.LOCKED'");
            conditions << condition + QLatin1Char(')');
            query.params << leaid << review::ReviewEngine::YearValue(pair.fiscalYear)
                         << m_app.CurrentPeriod << pair.colCode;
        }
        query.sql = QStringLiteral("select leaid, fiscalyear, period, colcode, %1 from %2%3 "
                                   "where %4 order by leaid, fiscalyear, period, colcode, %5")
                        .arg(QLatin1String(spec.columns), m_app.DBOwner, tableOf(kind),
                             conditions.join(QStringLiteral(" or ")), QLatin1String(spec.orderBy));
    }
    return queries;
}

void ExportEngine::RunExport(const Job& job)
{
    if (ExportStatus != StatusRun) {
        ExportRunning = false;
        emit progressChanged(0);
        return;
    }
    m_job = &job;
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
        exportLEA(job, job.leaEntries[CurrentLEAIndex]);
        if (ExportStatus == StatusStop)
            break;
    }
    m_job = nullptr;
    if (CurrentLEAIndex < job.leaEntries.size() && ExportState != 32) {
        // Stopped in the middle of an LEA: its file never takes its name.
        CloseExportFile();
        return;
    }
    setStatus(QStringLiteral("Export(s) Completed"));
    emit progressChanged(0);
    m_log.WriteLog(CrLf + QStringLiteral("End of Export Process") + CrLf);
    CloseExportFile();
    m_log.CloseLogFile();
    ExportRunning = false;
    emit runningChanged(false);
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

void ExportEngine::exportLEA(const Job& job, const QString& entry)
{
    m_log.WriteLog(CrLf + QStringLiteral("================") + CrLf);
    const QString leaid = entry.section(QLatin1Char('\t'), 0, 0).trimmed();
    const QString countyCode = m_db.GetLEA(Equal(leaid), QStringLiteral("CCode"));
    m_leaName = m_db.GetLEA(Equal(leaid), QStringLiteral("Name"));
    m_log.WriteLog(QStringLiteral("LEA: ") +
                   countyLEAText(submission::countyLEACode(countyCode, leaid)) +
                   QStringLiteral("  ") + m_leaName + CrLf);
    if (!hasValidCode(entry, countyCode, leaid))
        return;
    if (job.official && !(m_officialCheck && m_officialCheck(leaid))) {
        QString advice = QStringLiteral("** LEA ") + entry + CrLf + QLatin1Char('\t') +
                         QStringLiteral(" Failed OFFICIAL check - NOT EXPORTED") + CrLf;
        for (const QString& line : OfficialAdvice)
            advice += QStringLiteral("\t\t") + line + CrLf;
        m_log.WriteLog(advice);
        return;
    }
    if (ExportStatus == StatusStop)
        return;

    const std::array<Query, 4> queries = BuildExportQueries(leaid, job.pairs);
    GroupCCode.clear();
    ExportState = 4;
    for (const DataKind kind : Kinds) {
        const Query& query = queries[std::size_t(kind)];
        if (!query.isEmpty()) {
            ExportState = StateDuring[std::size_t(kind)];
            openAndWrite(kind, query);
        }
        if (ExportStatus == StatusStop)
            return;
        ExportState = StateAfter[std::size_t(kind)];
    }
    finishFile(leaid, submission::countyLEACode(countyCode, leaid));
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
    const bool written = m_writer->ok();
    const QString problem = written ? QString() : m_writer->errorString();
    m_writer.reset();
    if (!written || !m_file->commit()) {
        fail(QStringLiteral("RunExport"), QStringLiteral("RunExport"), 0,
             written ? m_file->errorString() : problem);
        return;
    }
    m_file.reset();
    ExportFileName.clear();
    m_log.WriteLog(CrLf + QStringLiteral("Exported to file: ") + ExportFilePath + CrLf);
}

void ExportEngine::openAndWrite(DataKind kind, const Query& query)
{
    const KindSpec& spec = specOf(kind);
    GroupFiscalYear.clear();
    GroupLEAID.clear();
    GroupPeriod.clear();
    GroupColCode.clear();
    GroupCountyLEA.clear();
    m_groupOpen = false;
    GroupRowCount = 0;
    RowsRead = 0;
    RowsTotal = 0;

    setStatus(spec.selecting);
    emit progressChanged(1);
    m_log.WriteLog(CrLf + QStringLiteral("---------") + CrLf + spec.startLog + now() + CrLf);
    const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
    try {
        db::RowStream rows;
        const qsizetype from = query.sql.indexOf(QStringLiteral(" from "));
        const qsizetype order = query.sql.lastIndexOf(QStringLiteral(" order by "));
        if (!rows.Open(QStringLiteral("select count(*)") + query.sql.mid(from, order - from),
                       connection, query.params) ||
            !rows.Next()) {
            const db::DbError error = connection->Errors().value(0);
            fail(spec.openerTitle, spec.openerTitle, error.number, error.description);
            return;
        }
        RowsTotal = rows.Value(0).toLongLong();
        rows.Close();
        ExportStatus = StatusRun;
        if (RowsTotal == 0) {
            setStatus(spec.empty);
            m_log.WriteLog(spec.emptyLog + CrLf);
            return;
        }
        if (!rows.Open(query.sql, connection, query.params)) {
            const db::DbError error = connection->Errors().value(0);
            fail(spec.openerTitle, spec.openerTitle, error.number, error.description);
            return;
        }
        setStatus(spec.writing);
        emit progressChanged(1);
        yield();
        writeRows(kind, rows);
    } catch (const RuntimeError& error) {
        failWith(spec.writerTitle, spec.writerLogName, error);
    }
}

void ExportEngine::writeRows(DataKind kind, db::RowStream& rows)
{
    const KindSpec& spec = specOf(kind);
    while (ExportStatus == StatusRun && rows.Next()) {
        ++RowsRead;
        if (RowsTotal > 0)
            emit progressChanged(int(qMin<qint64>(100, RowsRead * 100 / RowsTotal)));
        QStringList key;
        for (int i = 0; i < KeyColumns; ++i)
            key << rows.Value(i).toString().trimmed();
        if (!m_groupOpen || key[0] != GroupLEAID || key[1] != GroupFiscalYear ||
            key[2] != GroupPeriod || key[3] != GroupColCode) {
            beginGroup(kind, key);
            if (ExportStatus == StatusStop)
                break;
        }
        writeDetail(kind, rows);
        if (!m_writer->ok()) {
            fail(spec.writerTitle, spec.writerLogName, 0, m_writer->errorString());
            return;
        }
        ++GroupRowCount;
        if (RowsRead % RowsPerYield == 0)
            yield();
    }
    if (rows.failed()) {
        const db::DbError error = m_db.DBConnection()->Errors().value(0);
        fail(spec.writerTitle, spec.writerLogName, error.number, error.description);
        return;
    }
    if (ExportStatus == StatusRun) {
        if (m_groupOpen)
            endGroup();
        m_log.WriteLog(spec.completedLog + now() + CrLf);
        setStatus(spec.done);
        emit progressChanged(100);
        return;
    }
    setStatus(spec.stopped);
    dropFile();
}

void ExportEngine::beginGroup(DataKind kind, const QStringList& key)
{
    if (m_groupOpen)
        endGroup();
    if (key[0] != GroupLEAID || GroupCCode.isEmpty())
        GroupCCode = m_db.GetLEA(Equal(key[0]), QStringLiteral("CCode"));
    GroupRowCount = 0;
    GroupLEAID = key[0];
    GroupFiscalYear = key[1];
    GroupPeriod = key[2];
    GroupColCode = key[3];
    GroupCountyLEA = submission::countyLEACode(GroupCCode, GroupLEAID);
    OpenExportFile();
    if (ExportStatus == StatusStop)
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

void ExportEngine::writeDetail(DataKind kind, const db::RowStream& rows)
{
    const KindSpec& spec = specOf(kind);
    const int items = submission::detailItems(kind);
    QList<Item> detail;
    detail.reserve(items);
    for (int i = 0; i < items; ++i) {
        const QVariant value = rows.Value(KeyColumns + i);
        if (value.isNull())
            detail.append(std::nullopt);
        else if (spec.amountItems.contains(i))
            detail.append(amountText(value));
        else
            detail.append(value.toString());
    }
    m_writer->writeDetail(detail);
}

void ExportEngine::OpenExportFile()
{
    const QString name = submission::fileName(GroupCCode, GroupLEAID);
    if (m_file && ExportFileName == name)
        return;
    CloseExportFile();
    ExportFileName = name;
    QDir folder(m_job->folder);
    if (m_job->official && !folder.exists() && !folder.mkpath(QStringLiteral("."))) {
        fail(QStringLiteral("OpenExportFile"), QStringLiteral("OpenExportFile"), 76,
             QStringLiteral("Path not found: ") + m_job->folder);
        return;
    }
    ExportFilePath = QDir::cleanPath(folder.absoluteFilePath(name));
    m_file = std::make_unique<QSaveFile>(ExportFilePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString why = m_file->errorString();
        m_file.reset();
        fail(QStringLiteral("OpenExportFile"), QStringLiteral("OpenExportFile"), 75, why);
        return;
    }
    m_writer = std::make_unique<submission::SubmissionWriter>(*m_file, GroupCountyLEA, GroupPeriod);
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
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

void ExportEngine::dropFile()
{
    if (!m_file)
        return;
    CloseExportFile();
    m_log.WriteLog(QStringLiteral("Export file ") + ExportFilePath + QStringLiteral(" deleted") +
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
    WexoUtilities::ErrorProc(RuntimeError(number, description, QStringLiteral("Export")), title);
    m_log.WriteLog(QStringLiteral("*** ") + logName + QStringLiteral(" *** Unexpected Error ") +
                   QString::number(number) + QStringLiteral(": ") + description + CrLf);
    ExportStatus = StatusStop;
    dropFile();
}

} // namespace wexo::exporting
