// The write pass: the deletes of what the file replaces, the second reading
// of the file that writes every group through the batched writers, and the
// stamps and recalculations after a non-official import. Everything runs in
// the engine's one transaction; any failure ends the pass and the run rolls
// the whole file back.

#include "ImportRules.h"
#include "WexoUImp.h"
#include "WexoUImpRun.h"
#include "import/submission/SubmissionFormat.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

namespace wexo {

using submission::RecordClass;

namespace {

// tableOf compares a group's type with these tags and with the reader's ledger group type; the
// same text decides which writer WriteDetail uses.
const QString Element = QStringLiteral("ELEMENT");
const QString Explanation = QStringLiteral("EXPL");
const QString CheckLog = QStringLiteral("TRCLOG");

// Lock rows stay whatever a delete removes.
const QString KeepLocks = QStringLiteral(" and elementCODES not like '%.LOCKED'");

// Maps a group type to its ImportTable. Any other type gives 0, which WriteHeader takes as a group
// that opens no batch and writes no import log or invalid mark.
int tableOf(const QString& groupType)
{
    if (groupType == submission::SubmissionReader::LedgerGroupType)
        return TableLedger;
    if (groupType == Element)
        return TableElement;
    if (groupType == Explanation)
        return TableExplanation;
    if (groupType == CheckLog)
        return TableCheckLog;
    return 0;
}

// A detail shorter than its group reads is an error of the file.
void requireTokens(const QStringList& tokens, int count)
{
    // The error is caught in ProcessImport, which sets failed and ends the pass. For example, an
    // explanation detail with four items throws here before t.mid(0, 5) is read.
    if (tokens.size() < count)
        throw RuntimeError(9, QStringLiteral("Subscript out of range"),
                           QStringLiteral("Import: ProcessImport"));
}

} // namespace

// ---- Deletes ------------------------------------------------------------------

void WexoUImp::Deletes()
{
    // Key list 1 holds ledger keys, 3 element keys and 4 explanation keys; any other list, here 5,
    // goes to the check log. The walk ends at the first key that DeleteKey reports false for,
    // which is a failed delete or a stop request.
    for (int list : {1, 3, 4, 5}) {
        for (const QString& key : m_keyLists[std::size_t(list)]) {
            if (!DeleteKey(key, list))
                return;
        }
    }
}

bool WexoUImp::DeleteKey(const QString& key, int list)
{
    // Without a database every key counts as deleted, so the pass goes on.
    if (!UseDatabase())
        return true;
    // In delete-all mode a key clears its data set in all four tables, whatever list it came from;
    // only the element table keeps its lock rows.
    if (m_deleteAll) {
        for (int table = TableLedger; table <= TableCheckLog; ++table) {
            if (!RunDelete(m_tableNames[std::size_t(table)], key,
                           table == TableElement ? KeepLocks : QString(), {}))
                return false;
        }
        return true;
    }
    // The first 20 characters are the data set that RunDelete reads: LEA 0-7, fiscal year 8-11,
    // period 12-15 and column code 16-19. What follows narrows the delete: a fund code for ledger
    // keys and a code prefix for element keys. For example, a ledger key with "01" from character
    // 20 removes only the rows of fund 01.
    const QString rest = key.mid(20).trimmed();
    switch (list) {
    case 1:
        return RunDelete(m_tableNames[TableLedger], key, QStringLiteral(" and FundCODE = ?"),
                         {rest});
    // An element key with nothing after character 20 clears every element row of the data set
    // except the lock rows. The prefix "AB" gives the condition substr(ElementCODES, 1, 2) = ?.
    case 3: {
        // The prefix is compared as text, so "_" or "%" in a code never
        // widens the delete.
        const QString prefix =
            rest.isEmpty()
                ? QString()
                : QStringLiteral(" and substr(ElementCODES, 1, %1) = ?").arg(rest.size());
        return RunDelete(m_tableNames[TableElement], key, prefix + KeepLocks,
                         rest.isEmpty() ? QVariantList() : QVariantList{rest});
    }
    // Explanations and check-log rows are always cleared for the whole data set.
    case 4:
        return RunDelete(m_tableNames[TableExplanation], key, QString(), {});
    default:
        return RunDelete(m_tableNames[TableCheckLog], key, QString(), {});
    }
}

// The four fields of the data set are bound first and extra after them, so every "?" in condition
// must follow the where clause. The fiscal year is bound as a number. A failed Execute is reported
// and marks the run failed. Otherwise the count of rows is recorded, and the result is false when
// CheckStop reports a stop, which ends Deletes too.
bool WexoUImp::RunDelete(const QString& table, const QString& key, const QString& condition,
                         const QVariantList& extra)
{
    const QString sql = QStringLiteral("Delete from ") + m_vars->DBOwner() + table +
                        QStringLiteral(" where LEAID = ? and FiscalYear = ? and Period = ? and "
                                       "ColCode = ?") +
                        condition;
    QVariantList params{key.mid(0, 8).trimmed(), key.mid(8, 4).trimmed().toInt(),
                        key.mid(12, 4).trimmed(), key.mid(16, 4).trimmed()};
    params.append(extra);
    const std::optional<int> changed = m_db->DBConnection()->Execute(sql, params);
    if (!changed) {
        m_db->ErrorProc(QStringLiteral("Execute"));
        m_run->failed = true;
        return false;
    }
    m_db->setRecordsAffected(*changed);
    return CheckStop() == 0;
}

// ---- Write pass ---------------------------------------------------------------

void WexoUImp::ProcessImport()
{
    Run& run = *m_run;
    try {
        QString line;
        // The loop ends at the end of the file, at a failed write or at a stop request. Records
        // other than headers and details are counted but write nothing.
        while (!run.failed && ReadRecord(line)) {
            ++run.records;
            ProcessInput(line);
            if (run.record.recordClass == RecordClass::Header)
                WriteHeader();
            else if (run.record.recordClass == RecordClass::Detail)
                WriteDetail();
            // Progress is refreshed every 20 records from the share of characters read. With 5000
            // of 20000 read, m_progress is 25 and the status reads "Import  25% complete"; at 0
            // the number is left out. The result of CheckStop is not used here: the loop ends
            // through run.stop.
            if (run.records % 20 == 0) {
                const double share =
                    run.fileLength > 0 ? double(run.charactersRead) / double(run.fileLength) * 100.0
                                       : 0.0;
                m_progress = int(std::nearbyint(share));
                SetStatus(QStringLiteral("Import  ") +
                          (m_progress == 0 ? QString() : QString::number(m_progress)) +
                          QStringLiteral("% complete"));
                Yield();
                CheckStop();
            }
            if (run.stop != 0)
                break;
        }
        // Open batches are only closed after a loop with no failure. A terminate that fails marks
        // the run failed.
        if (!run.failed && !CloseBatches())
            run.failed = true;
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("Import: ProcessImport"));
        run.failed = true;
        return;
    }
    // Only a stop without a failure is rolled back here.
    if (run.stop != 0 && !run.failed)
        Rollback();
    run.file.close();
    Log(CrLf + QString::number(run.records) + QStringLiteral(" records processed with ") +
        QString::number(run.groups) + QStringLiteral(" groups of ") + QString::number(run.details) +
        QStringLiteral(" detail ") + CrLf);
    // The status and 100% are set only when the pass neither stopped nor failed.
    if (run.stop == 0 && !run.failed) {
        SetStatus(QStringLiteral("Completed"));
        m_progress = 100;
    }
}

// The fiscal year is the first four characters of item 0, and the LEA is characters 3-7 of item 1.
// The details of the group use this key until the next header.
void WexoUImp::WriteHeader()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    run.groupDetails = 0;
    run.fiscalYear = t[0].left(4);
    run.lea = t[1].mid(2, 5);
    run.period = t[2].trimmed();
    run.colCode = t[3].trimmed();
    ++run.groups;
    LogLine(QStringLiteral("Importing Group ") + QString::number(run.groups) +
            QStringLiteral(" of ") + QString::number(run.groupTotal));
    const int table = tableOf(run.groupType);
    if (table == 0)
        return;
    // An import is an edit of the data set, an official one too: the data
    // set is not valid until a review of this database finds it so, whatever
    // verdict the file carried.
    if (UseDatabase()) {
        // For an import that isn't official the data set is queued in the import log first. If
        // that fails, SetTRCInvalid is not called. A failure of either call marks the run failed,
        // and no batch is opened.
        if ((!m_official &&
             m_db->PutImportLog(run.fiscalYear, run.colCode, run.lea, run.period) != 0) ||
            m_utils->SetTRCInvalid(run.fiscalYear, run.colCode, run.lea, run.period) != 0) {
            run.failed = true;
            return;
        }
    }
    OpenBatch(table);
}

// Every table other than the first three, the check log included, goes to the check-log terminate.
int WexoUImp::TerminateBatch(int table)
{
    switch (table) {
    case TableLedger:
        return m_db->PutUserGLTerminate();
    case TableElement:
        return m_db->PutUserElementTerminate();
    case TableExplanation:
        return m_db->PutExplanationTerminate();
    default:
        return m_db->PutTRCLogTerminate();
    }
}

// As in TerminateBatch, the default covers the check log.
int WexoUImp::InitBatch(int table, const QString& lea, const QString& period)
{
    switch (table) {
    case TableLedger:
        return m_db->PutUserGLInit(lea, period);
    case TableElement:
        return m_db->PutUserElementInit(lea, period);
    case TableExplanation:
        return m_db->PutExplanationInit(lea, period);
    default:
        return m_db->PutTRCLogInit(lea, period);
    }
}

// Each table keeps one batch per LEA and period. A group with the same pair as the table's last
// batch writes into that batch, whatever its fiscal year or column code. For ledger groups of
// periods P1, P1 and P2, the first opens P1, the second does nothing, and the third terminates P1
// and then opens P2. The terminate is skipped while no pair has been recorded yet.
void WexoUImp::OpenBatch(int table)
{
    Run& run = *m_run;
    const std::size_t t = std::size_t(table);
    if (run.lea == run.batchLEA[t] && run.period == run.batchPeriod[t])
        return;
    if (UseDatabase()) {
        int result = 0;
        if (!run.batchLEA[t].isEmpty() && !run.batchPeriod[t].isEmpty())
            result = TerminateBatch(table);
        if (result == 0)
            result = InitBatch(table, run.lea, run.period);
        if (result != 0)
            run.failed = true;
    }
    // The pair and open state are recorded even without a database or after a failed call, so
    // CloseBatches still sees the table as open.
    run.batchLEA[t] = run.lea;
    run.batchPeriod[t] = run.period;
    run.batchState[t] = BatchOpen;
}

// Batches are closed in table order. Each is marked closed before its terminate, so it is never
// closed twice. A failed terminate doesn't stop the others, but the result is then false.
bool WexoUImp::CloseBatches()
{
    Run& run = *m_run;
    bool closed = true;
    for (int table = TableLedger; table <= TableCheckLog; ++table) {
        const std::size_t t = std::size_t(table);
        if (run.batchState[t] != BatchOpen)
            continue;
        run.batchState[t] = BatchClosed;
        if (UseDatabase() && TerminateBatch(table) != 0)
            closed = false;
    }
    return closed;
}

// Every detail is counted, the skipped ones too. The result is also kept in run.failed, which is
// what ProcessImport checks.
bool WexoUImp::WriteDetail()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    ++run.groupDetails;
    ++run.details;
    const bool write = UseDatabase();
    const QString year = run.fiscalYear.trimmed();
    int result = 0;
    if (run.groupType == submission::SubmissionReader::LedgerGroupType) {
        // Ledger details of period "XX" write nothing and count as written.
        if (run.period != QStringLiteral("XX"))
            return WriteLedgerDetail();
    } else if (run.groupType == Element) {
        // Reserved element codes are counted but neither written nor transferred.
        if (importrules::isReservedElement(t[0]))
            return true;
        // The export writes a line break of any text as "^^": an element's
        // comes back as the form's editors store one, so that the form
        // shows what it showed before the export.
        const QString code =
            submission::decodeLineBreaks(t[0], submission::format::EditorLineBreak);
        const QString value =
            submission::decodeLineBreaks(t[1], submission::format::EditorLineBreak);
        if (write)
            result =
                m_db->PutUserElement(run.fiscalYear, run.colCode, code, value, run.lea, run.period);
        if (m_transfer)
            Transfer(
                {QStringLiteral("ELEMENT:"), year, run.colCode, code, value, run.lea, run.period});
    } else if (run.groupType == Explanation) {
        // All five explanation items are texts whose "^^" marks become CR LF.
        requireTokens(t, 5);
        QStringList x = t.mid(0, 5);
        for (int text = 0; text < x.size(); ++text)
            if (submission::restoresLineBreaks(submission::DataKind::Explanation, text))
                x[text] = submission::decodeLineBreaks(x[text]);
        if (write)
            result = m_db->PutExplanation(run.fiscalYear, run.colCode, x[0], x[1], x[2], x[3], x[4],
                                          run.lea, run.period);
        Transfer({QStringLiteral("EXPL:"), year, run.colCode, x[0], x[1], x[2], x[3], x[4], run.lea,
                  run.period});
    } else if (run.groupType == CheckLog) {
        requireTokens(t, 16);
        // The texts with their line breaks (the severities, amounts and
        // sequence hold none); amounts as the prescan read them, commas and
        // all; ExpTransUse is a text and goes as it is.
        QStringList x = t.mid(0, 16);
        // Items 13 and 14 are sent to the database through fileAmount: the parsed value as text,
        // or the item as read when it doesn't parse. The transfer record takes all 16 items as
        // read, those two included.
        for (int text = 0; text < x.size(); ++text)
            if (submission::restoresLineBreaks(submission::DataKind::CheckLog, text))
                x[text] = submission::decodeLineBreaks(x[text]);
        const auto amount = [&t](int item) {
            const std::optional<Currency> value = importrules::fileAmount(t[item]);
            return value ? value->toString() : t[item];
        };
        if (write)
            result = m_db->PutTRCLog(run.fiscalYear, run.colCode, x[0], x[1], x[2], x[3], x[4],
                                     x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12], amount(13),
                                     amount(14), x[15], run.lea, run.period);
        QStringList record{QStringLiteral("TRCLOG:"), year, run.colCode};
        record << x << run.lea << run.period;
        Transfer(record);
    }
    if (result != 0)
        run.failed = true;
    return result == 0;
}

// The fund is the first two characters of the account and the object is characters 16-19. An
// amount that ledgerAmount can't read ends the pass through the RuntimeError.
bool WexoUImp::WriteLedgerDetail()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    const QString& account = t[0];
    const QString fund = account.left(2);
    const QString object = account.mid(15, 4);
    // The prescan refused a file with an amount that is none.
    const std::optional<Currency> value = importrules::ledgerAmount(t[1]);
    if (!value)
        throw RuntimeError(13, QStringLiteral("Type mismatch"),
                           QStringLiteral("Import: ProcessImport"));
    // Balance-sheet objects and budget funds of the column code are skipped. So is a zero amount,
    // but only in an import that isn't official.
    if (importrules::isSkippedBalanceSheet(run.colCode, object) ||
        importrules::isSkippedBudgetFund(run.colCode, fund) ||
        (*value == Currency() && !m_official))
        return true;
    // The file's null is stored as no amount; the host sees the amount as
    // the file gives it, without its commas.
    const QString stored = t[1] == submission::format::Null ? QString() : value->toString();
    QString amount = t[1];
    amount.remove(QLatin1Char(','));
    // A third item is the row's flag; without it the flag is "I". The transfer tag tells the two
    // apart: USGL1 with a flag, USGL2 without.
    const bool withFlag = t.size() == 3;
    const QString flag = withFlag ? t[2] : QStringLiteral("I");
    if (UseDatabase() && m_db->PutUserGL(run.fiscalYear, run.colCode, account, stored, flag,
                                         run.lea, run.period) != 0) {
        run.failed = true;
        return false;
    }
    if (m_transfer)
        Transfer({withFlag ? QStringLiteral("USGL1:") : QStringLiteral("USGL2:"),
                  run.fiscalYear.trimmed(), run.colCode, account, amount, flag, run.lea,
                  run.period});
    // Official imports stamp nothing here.
    if (m_official)
        return true;
    // One stamp per data set and fund while the fund stays the same.
    if (run.stampedGroup == run.groups && fund == run.stampedFund)
        return true;
    const QString stamped = run.lea + run.fiscalYear + run.period + run.colCode + fund;
    run.stampedGroup = run.groups;
    run.stampedFund = fund;
    if (stamped == run.lastStamped)
        return true;
    run.lastStamped = stamped;
    if (m_utils->SetDateTimeStamp(fund + QStringLiteral("GL"), run.fiscalYear, run.colCode, run.lea,
                                  run.period) != 0) {
        run.failed = true;
        return false;
    }
    return true;
}

// Each record is queued in m_data and announced by its own DataReady signal. Nothing is queued
// when transfer is off.
void WexoUImp::Transfer(QStringList record)
{
    if (!m_transfer)
        return;
    m_data.append(std::move(record));
    emit DataReady();
}

// ---- After the write ------------------------------------------------------------

void WexoUImp::AfterWrite()
{
    Run& run = *m_run;
    // Each ledger key stamps its fund, from characters 20-21, with "GL". The rest of the data set
    // is read from the same positions that RunDelete uses.
    for (const QString& key : m_keyLists[1]) {
        if (m_utils->SetDateTimeStamp(key.mid(20, 2).trimmed() + QStringLiteral("GL"),
                                      key.mid(8, 4).trimmed(), key.mid(16, 4).trimmed(),
                                      key.mid(0, 8).trimmed(), key.mid(12, 4).trimmed()) != 0) {
            run.failed = true;
            return;
        }
    }
    Log(CrLf + QStringLiteral("Other Designation Calculations starting") + CrLf);
    SetStatus(QStringLiteral("Other Designation Calculations"));
    Yield();
    // Both recalculations take the list built from the ledger keys. The first failure, a stamp
    // included, marks the run failed and skips the steps after it.
    if (m_utils->OthDesigCalculation(importrules::recalculationList(m_keyLists[1]),
                                     m_progressForm) != 0) {
        run.failed = true;
        return;
    }
    LogLine(QStringLiteral("Other Designation Calculations completed at ") + Now());
    Log(CrLf + QStringLiteral("Fund Balance Calculations starting") + CrLf);
    SetStatus(QStringLiteral("Fund Balance Calculations"));
    Yield();
    // The fund-balance recalculation takes the data sets the pass queued in
    // the import log.
    if (m_utils->CEFBCalculation(importrules::recalculationList(m_keyLists[1]), m_progressForm) !=
        0) {
        run.failed = true;
        return;
    }
    LogLine(QStringLiteral("Fund Balance Calculations completed at ") + Now());
}

} // namespace wexo
