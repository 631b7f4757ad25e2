// The prescan: one pass over the whole file before anything is written. It
// checks the order of the records, the group ends against their headers, the
// official blocks and the version, logs every group, counts what the write
// pass will skip and builds the key lists of the handshake and the deletes.

#include "ImportRules.h"
#include "WexoUImp.h"
#include "WexoUImpRun.h"
#include "import/submission/SubmissionFormat.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QRegularExpression>

namespace wexo {

using submission::RecordClass;

namespace {

// The record classes kept in run.previousClass to check the order of records; the prescan also
// stores "unknown" there after an unclassified record.
const QString Header = QStringLiteral("header");
const QString Detail = QStringLiteral("detail");
const QString Trailer = QStringLiteral("trailer");
const QString TrailerEof = QStringLiteral("trailereof");
// Group types of the official blocks; groups of these two types are not data groups and carry no
// fiscal year or type of data to log or check.
const QString Official = QStringLiteral("OFFICIAL");
const QString OfficialEnd = QStringLiteral("OFFICIALEND");

// The suffix of error texts: record 12 gives " on record (12)".
QString recordNumber(int record)
{
    return QStringLiteral(" on record (") + QString::number(record) + QStringLiteral(")");
}

// The county-LEA code as "!@@-@@@@@": two characters, a dash, the rest.
// A whole percentage as "###" writes it: no digits for 0.
QString percentText(qint64 done, qint64 total)
{
    // Rounded to a whole percent: 3 of 8 characters is 37.5, which qRound makes 38; a zero length
    // gives 0, and so an empty text in the status.
    const int percent = total > 0 ? qRound(double(done) / double(total) * 100.0) : 0;
    return percent == 0 ? QString() : QString::number(percent);
}

} // namespace

void WexoUImp::Error(const QString& text)
{
    // Every error is counted; a count above zero later keeps StoredDataChecks from asking whether
    // to overwrite.
    ++m_run->errors;
    LogLine(text);
}

void WexoUImp::Refuse(const QString& text)
{
    // Error runs first so the refusal is counted and logged before "Prescan Stopped"; stop 2 then
    // ends the prescan loop at its next test.
    Error(text);
    LogLine(QStringLiteral("Prescan Stopped"));
    m_run->stop = 2;
}

bool WexoUImp::LineIsReadable(const QString& line)
{
    // records is raised only after a line is processed, so the line being checked is records + 1.
    const QString at = QStringLiteral(" on line ") + QString::number(m_run->records + 1);
    // A line that is too long is refused for its length even if it also holds a NUL character.
    if (m_run->reader->lineTooLong())
        Refuse(QStringLiteral("*** Error: the record") + at +
               QStringLiteral(" is longer than any valid record (%1 characters): ")
                   .arg(importrules::longestRecord()) +
               importrules::excerpt(line));
    else if (line.contains(QChar(0)))
        Refuse(QStringLiteral("*** Error: the record") + at +
               QStringLiteral(" holds a NUL character"));
    // False whenever a stop is set, including one set before this call.
    return m_run->stop == 0;
}

// keySets gives the lookup; m_keyLists keeps each key once, in the order it first appeared.
void WexoUImp::AddKey(int list, const QString& key)
{
    // A key already in its list is not added again.
    if (m_run->keySets[std::size_t(list)].contains(key))
        return;
    m_run->keySets[std::size_t(list)].insert(key);
    m_keyLists[std::size_t(list)].append(key);
}

void WexoUImp::Prescan()
{
    Run& run = *m_run;
    try {
        QString line;
        // The stop flag is tested before reading, so a refusal, a declined question or a user stop
        // ends the pass without reading another line.
        while (run.stop == 0 && ReadRecord(line)) {
            if (!LineIsReadable(line))
                break;
            // The switch below reads the class and tokens that ProcessInput leaves in run.record.
            ProcessInput(line);
            // Counted before the handlers so their messages name the current record's number.
            ++run.records;
            switch (run.record.recordClass) {
            case RecordClass::None:
                Error(QStringLiteral("Undetermined Record Type on line ") +
                      QString::number(run.records) + QStringLiteral(": ") +
                      importrules::excerpt(line));
                // "unknown" is neither header, detail nor trailer, so the next record of any of
                // those classes logs an order error.
                run.previousClass = QStringLiteral("unknown");
                break;
            case RecordClass::Header:
                PrescanHeader();
                break;
            case RecordClass::Trailer:
                PrescanTrailer();
                break;
            case RecordClass::TrailerEof:
                // Not checked here; PrescanEnd requires it to be the last record of an official
                // file.
                run.previousClass = TrailerEof;
                break;
            case RecordClass::Detail:
                PrescanDetail();
                break;
            }
            // Progress, the host's stop request and yielding happen on every 20th value of
            // lineCounter.
            if (run.lineCounter % 20 == 0) {
                SetStatus(QStringLiteral("Prescan  ") +
                          percentText(run.charactersRead, run.fileLength) +
                          QStringLiteral("% complete"));
                // A stop already set is not logged a second time as a stop by the user.
                if (run.stop == 0 && CheckStop() != 0)
                    LogLine(QStringLiteral("Prescan Stopped by User"));
                Yield();
            }
        }
        // The end summary is logged either way; the final checks and "Prescan complete" only when
        // not stopped.
        PrescanEnd(run.stop != 0);
    } catch (const RuntimeError& error) {
        // An unexpected error stops the prescan without PrescanEnd's summary.
        LogLine(QStringLiteral("Unexpected Error ") + QString::number(error.number()) +
                QStringLiteral(": ") + error.description() + QStringLiteral("  from ") +
                error.source());
        LogLine(QStringLiteral("Prescan Stopped"));
        run.stop = 2;
    }
}

void WexoUImp::PrescanHeader()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    run.groupDetails = 0;
    // The second token holds the county and LEA: "1234567" gives county "12" and LEA "34567".
    run.fiscalYear = t[0].left(4);
    run.county = t[1].left(2);
    run.lea = t[1].mid(2, 5);
    run.period = t[2].trimmed();
    run.colCode = t[3].trimmed();
    // Cleared so the first ledger or element detail of every group adds its key, even when its
    // fund or prefix matches the previous group's.
    run.currentFund.clear();
    run.currentPrefix.clear();
    ++run.groups;
    const bool dataGroup = run.groupType != Official && run.groupType != OfficialEnd;

    // The LEA banner is logged only when the county-LEA token changes and a database is in use; an
    // unchanged one gets a blank line between groups.
    if (t[1] != run.lastCountyLEA) {
        if (UseDatabase())
            LogLine(CrLf + QStringLiteral("--------------------") + CrLf + QStringLiteral("LEA: ") +
                    importrules::countyLEAText(importrules::excerpt(t[1])) + QStringLiteral("  ") +
                    m_db->GetLEA(Equal(run.lea), "Name"));
    } else {
        LogLine(QString());
    }
    run.lastCountyLEA = t[1];
    if (dataGroup)
        LogLine(QStringLiteral("  Fiscal Year: ") + importrules::excerpt(t[0]));
    LogLine(QStringLiteral("  Period: ") + WexoUtilities::PeriodDesc(run.period));
    if (dataGroup) {
        LogLine(QStringLiteral("  Type of Data: ") + WexoUtilities::ColCodeDesc(run.colCode));
        // OFFICIAL adds 1 and OFFICIALEND adds 2; a data group after them (3) adds 2 more (5) and
        // records, once, the record number of the first such group.
        if (run.officialMarkers >= 2) {
            run.officialMarkers += 2;
            if (run.firstGroupAfterEnd == 0)
                run.firstGroupAfterEnd = run.records;
        }
    }
    if (run.groupType == submission::SubmissionReader::LedgerGroupType) {
        LogLine(QStringLiteral("  Type: GENERAL LEDGER"));
    } else if (run.groupType == QStringLiteral("ELEMENT")) {
        LogLine(QStringLiteral("  Type: ELEMENT"));
    } else if (run.groupType == QStringLiteral("EXPL")) {
        LogLine(QStringLiteral("  Type: EXPLANATION"));
    } else if (run.groupType == Official) {
        LogLine(QStringLiteral("  Type: OFFICIAL"));
        run.officialMarkers += 1;
    } else if (run.groupType == QStringLiteral("TRCLOG")) {
        LogLine(QStringLiteral("  Type: TRC Log"));
    } else if (run.groupType == OfficialEnd) {
        LogLine(QStringLiteral("  Type: OFFICIAL END"));
        run.officialMarkers += 2;
    }
    // A period or type of data of no list is left to the data-set checks,
    // which name it as a conflict; such a group gives no key to lock or
    // delete by.
    const bool yearSafe = KeyIsValid();
    run.keyValid = yearSafe && LeaIsKey(run.lea) && importrules::isPeriod(run.period) &&
                   (!dataGroup || importrules::isColCode(run.colCode));
    // A declined question sets the stop; returning leaves the order check and previousClass
    // untouched.
    DataSetChecks(run.county, yearSafe);
    if (run.stop != 0)
        return;
    // The first header finds previousClass empty and is not flagged.
    if (!run.previousClass.isEmpty() && run.previousClass != Trailer)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY header NOT preceded by trailer") +
              recordNumber(run.records));
    run.previousClass = Header;
}

// An LEA that can be a key of the data: five letters or digits.
bool WexoUImp::LeaIsKey(const QString& lea)
{
    // Exactly five ASCII letters or digits: "AB12 " fails on its blank, and a token too short to
    // give five characters fails too.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{5}$"));
    return shape.match(lea).hasMatch();
}

// The fiscal year reaches the data-set checks' statements as a number, so it
// is checked before it can: four digits. The LEA reaches them as a bound or
// quoted value, and with the database the LEA checks name a wrong one; only
// without the database is a wrong LEA named here. Whether the year is safe.
bool WexoUImp::KeyIsValid()
{
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    const Run& run = *m_run;
    const bool dataGroup = run.groupType != Official && run.groupType != OfficialEnd;
    // Official groups count as year-safe whatever their first token holds; "20X4" fails for a data
    // group.
    const bool yearSafe = !dataGroup || year.match(run.fiscalYear).hasMatch();
    QStringList wrong;
    if (!UseDatabase() && !LeaIsKey(run.lea))
        wrong << QStringLiteral("LEA (") + run.lea + QLatin1Char(')');
    if (!yearSafe)
        wrong << QStringLiteral("Fiscal Year (") + run.fiscalYear + QLatin1Char(')');
    // Both faults go into one error, so the errors count rises by one.
    if (!wrong.isEmpty())
        Error(QStringLiteral("*** Error: Invalid ") + wrong.join(QStringLiteral(", ")) +
              QStringLiteral(" in header") + recordNumber(run.records));
    return yearSafe;
}

void WexoUImp::PrescanTrailer()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    const QString at = recordNumber(run.records);
    // The details counted in the group are logged before the trailer's own count is compared.
    LogLine(QStringLiteral("Records Processed in group ") + QString::number(run.groups) +
            QStringLiteral(": ") + QString::number(run.groupDetails));
    bool numeric = false;
    // A count that is not a number is an error even for a group with no details.
    const qint64 count = t[5].trimmed().toLongLong(&numeric);
    if (!numeric || count != run.groupDetails)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY between trailer and detail record "
                             "counts (on record (") +
              QString::number(run.records) + QStringLiteral("))"));
    // Only the LEA part of the trailer's county-LEA token is compared; the county is not.
    if (t[2].mid(2, 5) != run.lea)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY between trailer LEA (") +
              t[2].mid(2, 5) + QStringLiteral(") and header LEA(") + run.lea + QLatin1Char(')') +
              at);
    if (t[3].trimmed() != run.period)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY between trailer Period (") +
              importrules::excerpt(t[3]) + QStringLiteral(") and header Period(") +
              importrules::excerpt(run.period) + QLatin1Char(')') + at);
    if (t[4].trimmed() != run.colCode)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY between trailer Type of Data (") +
              importrules::excerpt(t[4]) + QStringLiteral(") and header Type of Data (") +
              importrules::excerpt(run.colCode) + QLatin1Char(')') + at);
    if (run.previousClass != Header && run.previousClass != Detail)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY trailer NOT preceded by header or "
                             "detail") +
              at);
    run.previousClass = Trailer;
}

void WexoUImp::PrescanDetail()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    // A detail refused here stops the whole prescan and is not counted.
    if (const QString refusal = importrules::detailRefusal(run.groupType, t); !refusal.isEmpty()) {
        Refuse(QStringLiteral("*** Error: ") + refusal + QStringLiteral(" on line ") +
               QString::number(run.records));
        return;
    }
    // groupDetails is reset by each header and compared by the trailer; details is the total in
    // the summary.
    ++run.groupDetails;
    ++run.details;
    const QString& type = run.groupType;
    if (type == submission::SubmissionReader::LedgerGroupType) {
        // kindDetails slots: 0 ledger, 1 element, 2 explanation, 3 check log.
        ++run.kindDetails[0];
        PrescanLedgerDetail();
    } else if (type == QStringLiteral("ELEMENT")) {
        ++run.kindDetails[1];
        PrescanElementDetail();
    } else if (type == QStringLiteral("EXPL")) {
        ++run.kindDetails[2];
        const QString key = ImportGroupKey();
        // The compare skips repeated keys of consecutive details; AddKey still drops a key seen
        // earlier in the run.
        if (run.keyValid && key != run.lastExplanationKey) {
            run.lastExplanationKey = key;
            AddKey(4, key);
        }
    } else if (type == QStringLiteral("TRCLOG")) {
        ++run.kindDetails[3];
        const QString key = ImportGroupKey();
        if (run.keyValid && key != run.lastCheckLogKey) {
            run.lastCheckLogKey = key;
            AddKey(5, key);
        }
    } else if (type == Official) {
        LogLine(QStringLiteral("  ") + importrules::excerpt(t[0]) + QLatin1Char('\t') +
                importrules::excerpt(t[1]));
        // The version is compared only for an official import.
        if (m_official)
            VersionCheck(t[1]);
    } else if (type == OfficialEnd) {
        LogLine(QStringLiteral("  ") + importrules::excerpt(t[0]) + QLatin1Char('\t') +
                importrules::excerpt(t[1]));
        // The label's place in CountLabels picks the slot; an unknown label is ignored, and a
        // count that is not a number is stored as 0.
        const qsizetype index = submission::format::CountLabels.indexOf(t[0]);
        if (index >= 0)
            run.officialCounts[std::size_t(index)] = t[1].trimmed().toLongLong();
    }
    if (run.previousClass != Header && run.previousClass != Detail)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY detail NOT preceded by header (or "
                             "detail)") +
              recordNumber(run.records));
    run.previousClass = Detail;
}

void WexoUImp::PrescanLedgerDetail()
{
    Run& run = *m_run;
    const QStringList& t = run.record.tokens;
    // The fund is the account's first two characters, the object its characters 15 to 18.
    const QString fund = t[0].left(2);
    const QString object = t[0].mid(15, 4);
    if (importrules::isSkippedBudgetFund(run.colCode, fund)) {
        // The post-increment logs the warning only for the first skipped line while still counting
        // every one for PrescanEnd.
        if (run.skippedBudgetFunds++ == 0)
            LogLine(QStringLiteral("Budget data for funds 76, 95, 96, or 97 will be SKIPPED"));
    }
    if (importrules::isSkippedBalanceSheet(run.colCode, object)) {
        if (run.skippedAssets++ == 0)
            LogLine(QStringLiteral("Warning: Assets (9100-9499) or Liabilities (9500-9699) ") +
                    QStringLiteral(" present for Budget or Interims-will be SKIPPED!"));
    }
    // Only ordinary imports skip zero amounts; the parsed amount is compared with a
    // default-constructed Currency.
    if (!m_official && *importrules::ledgerAmount(t[1]) == Currency()) {
        if (run.skippedZero++ == 0)
            LogLine(QStringLiteral("Warning: All GLs with zero amounts will be SKIPPED!"));
    }
    // A key is added when the fund changes; a padded one-character fund "1" gives "1 ", so every
    // ledger key ends in two fund characters.
    if (fund != run.currentFund) {
        run.currentFund = fund;
        if (run.keyValid)
            AddKey(1, ImportGroupKey() + fund.leftJustified(2));
    }
}

void WexoUImp::PrescanElementDetail()
{
    Run& run = *m_run;
    const QString& code = run.record.tokens[0];
    // Reserved elements return before the prefix is taken, so they add no key and leave
    // currentPrefix as it was.
    if (importrules::isReservedElement(code)) {
        if (run.skippedReserved++ == 0)
            LogLine(QStringLiteral("Warning: Locks (.LOCKED) and review validity (TRC.VALID) in "
                                   "the file will be SKIPPED!"));
        return;
    }
    const QString prefix = importrules::elementPrefix(code);
    if (prefix == run.currentPrefix)
        return;
    run.currentPrefix = prefix;
    const QString key = ImportGroupKey() + prefix;
    // Like explanations, consecutive details of one key add nothing more.
    if (run.keyValid && key != run.lastElementKey) {
        run.lastElementKey = key;
        AddKey(3, key);
    }
}

void WexoUImp::VersionCheck(const QString& version)
{
    const QString application = m_vars->AppVersion();
    // Equal texts pass; otherwise only the first two dot-separated parts must match: "1.50.3"
    // passes against "1.50.1", "1.49" fails against "1.50".
    if (version == application)
        return;
    const QString dot = QStringLiteral(".");
    for (int part = 1; part <= 2; ++part) {
        if (WexoUtilities::GetToken(version, part, dot) !=
            WexoUtilities::GetToken(application, part, dot)) {
            // One error at most, at the first part that differs.
            Error(QStringLiteral("*** Error: Official Version not the same as Application's ") +
                  application);
            return;
        }
    }
}

void WexoUImp::PrescanEnd(bool stopped)
{
    Run& run = *m_run;
    // The records count of the summary is lineCounter, not records.
    Log(CrLf + QString::number(run.lineCounter) + QStringLiteral(" records prescanned with ") +
        QString::number(run.groups) + QStringLiteral(" groups of ") + QString::number(run.details) +
        QStringLiteral(" detail ") + CrLf);
    if (run.skippedZero > 0)
        LogLine(QStringLiteral(" **GL Amounts with zero to be skipped: ") +
                QString::number(run.skippedZero));
    if (run.skippedAssets > 0)
        LogLine(QStringLiteral(" **Assets (9100-9499) or Liabilities (9500-9699) data present ") +
                QStringLiteral("for Budget or Interims to be skipped: ") +
                QString::number(run.skippedAssets));
    if (run.skippedBudgetFunds > 0)
        LogLine(QStringLiteral(" **Budget data for funds 76, 95,96, or 97 ") +
                QStringLiteral(" to be SKIPPED: ") + QString::number(run.skippedBudgetFunds));
    if (run.skippedReserved > 0)
        LogLine(
            QStringLiteral(" **Locks (.LOCKED) and review validity (TRC.VALID) to be skipped: ") +
            QString::number(run.skippedReserved));
    // A stopped prescan leaves out the EOF check and the completed status.
    if (stopped)
        return;
    // An official file must end with an EOF trailer.
    if (m_official && run.previousClass != TrailerEof)
        Error(QStringLiteral("*** Error: DATA INCONSISTENCY last record of OFFICIAL import (") +
              QString::number(run.records) + QStringLiteral(") is NOT an EOF trailer."));
    LogLine(QStringLiteral("Prescan complete"));
    SetStatus(QStringLiteral("Prescan Completed"));
}

} // namespace wexo
