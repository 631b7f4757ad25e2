/*
 * Runs one update of the VALIDATION table from a folder's text files inside a single transaction,
 * reporting to a status window. run fixes the order: read the budget year, begin the transaction,
 * list the files, delete all rows, load the combination files into a batch record set and send it,
 * null zero years, infer single-code rows by SQL, then write names from code-name files. A step
 * that fails throws: a RuntimeError is shown by trap, while Ended carries no text. GetUpdateFiles
 * catches both, rolls back and returns -1; run returns 0 after a commit. Cancel is polled between
 * files and lines, and processing events keeps the window live.
 */
#include "UpdateRun.h"

#include "UpdateDB.h"
#include "UpdateFile.h"
#include "frmStatus.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DialogPrelude.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace wexo::update {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Run-time error numbers of the run's own refusals.
constexpr int ErrorTypeMismatch = 13;
constexpr int ErrorPathNotFound = 76;

// Pairs an element's abbreviation with the log text of its pass.
struct CodePass
{
    const char* abbreviation;
    const char* text;
};

// The elements whose single codes are inferred from the fund pairs, in the
// order the passes run.
constexpr CodePass CodePasses[] = {
    {"FU", "  Creating FUnd codes from combos."},
    {"RS", "  Creating ReSource codes from combos."},
    {"GO", "  Creating GOal codes from combos."},
    {"FN", "  Creating FuNction codes from combos."},
    {"OB", "  Creating OBject codes from combos."},
};

// The code passes run for each element in this order of LEA types.
const QStringList CodePassLeaTypes{QStringLiteral("D"), QStringLiteral("J"), QStringLiteral("C")};

// Batch record set columns, in the table's order.
enum BatchColumn {
    // The values are the column indexes given to SetValue, so their order must match the SELECT
    // list in openBatch.
    LeaTypeCol,
    ValidationTypeCol,
    Element1Col,
    Element2Col,
    NameCol,
    CodeGroupCol,
    BeginUseCol,
    EndUseCol
};

} // namespace

UpdateRun::UpdateRun(UpdateDB& db) : m_db(db) {}

UpdateRun::~UpdateRun()
{
    if (m_status) {
        m_status->unload();
        delete m_status;
    }
}

int UpdateRun::GetUpdateFiles()
{
    // No box of the run, its error boxes included, waits with its
    // transaction open: the run's writes are rolled back first, and it ends
    // as failed.
    const ui::DialogPrelude rollBackFirst([this] {
        if (const auto connection = m_db.adoDBConnection())
            connection->AbandonTransaction();
    });
    try {
        return run();
    } catch (const Ended&) {
        // Shown where it happened.
    } catch (const RuntimeError& error) {
        // The error's own number and text reach the box, for example 76 for a missing folder.
        trap(error.number(), error.description());
    } catch (const std::exception& error) {
        // Any other standard exception is reported under the provider error number with its what()
        // text.
        trap(db::Connection::ProviderError, QString::fromLocal8Bit(error.what()));
    }
    // Every failure path reaches here; a failure before BeginTrans finds no open transaction and
    // rolls nothing back.
    rollbackIfOpen();
    return -1;
}

int UpdateRun::run()
{
    // Until the window exists, cancelled() reports true and append() writes nothing.
    m_status = new frmStatus;
    m_status->show();
    m_status->setLog(QStringLiteral("Version: ") + UpdateDB::LibraryVersion() + CrLf);
    append(CrLf + QStringLiteral("Searching for Update Files"));
    yield();
    // Old errors are cleared so that sendBatch's first listed error belongs to this run.
    m_db.adoDBConnection()->ClearErrors();
    // The year is checked before the transaction opens, so a bad year fails with nothing to undo.
    m_fiscalYear = budgetYear();
    require(m_db.BeginTrans());
    append(CrLf + QStringLiteral("Starting at: ") + now());
    append(CrLf + QStringLiteral("Source: ") + m_db.ApplicationPath());
    listFiles();
    deleteAll();
    openBatch();
    combinationPass();
    sendBatch();
    append(CrLf + QStringLiteral("Updating years... "));
    UpdateBeginandEndYears();
    append(now());
    yield();
    codePasses();
    UpdateAllNames();
    UpdateProgressBar();
    // A cancel at any step makes the remaining loops skip their work and ends here, with every
    // write rolled back.
    return cancelled() ? finishCancelled() : finishCompleted();
}

int UpdateRun::budgetYear() const
{
    const QString year = m_db.ApplicationFiscalYear();
    // Exactly four digits are required: "24" and "2025 " are refused, and the empty text that
    // IsYear alone would accept is refused too.
    if (year.size() != 4 || !UpdateFiles::IsYear(year)) {
        throw RuntimeError(
            ErrorTypeMismatch,
            QStringLiteral("The budget fiscal year \"%1\" is not a year.").arg(year));
    }
    return year.toInt();
}

void UpdateRun::listFiles()
{
    const QString folder = m_db.ApplicationPath();
    if (!QDir(folder).exists()) {
        throw RuntimeError(ErrorPathNotFound,
                           QStringLiteral("The folder %1 does not exist.").arg(folder));
    }
    m_files = UpdateFiles::List(folder);
    // One progress step per listed file, plus one for each of the five code passes and one at the
    // end of run: with 10 files the total is 16, and the last step fills the bar.
    m_stepTotal = int(m_files.size()) + 6;
}

int UpdateRun::finishCancelled()
{
    rollbackIfOpen();
    tellOutcome(QStringLiteral("Completed-Canceled"), UpdateDB::NotUpdated);
    unloadStatus();
    return -1;
}

int UpdateRun::finishCompleted()
{
    if (m_db.intTransCount() > 0) {
        // CommitTrans returns nothing here; a transaction count that has not dropped is how a
        // failed commit shows.
        const int open = m_db.intTransCount();
        m_db.CommitTrans();
        // A commit that failed was shown; the run has not stored anything.
        if (m_db.intTransCount() == open)
            throw Ended{};
    }
    // The bar stays full under the "Completed" box: set back to 0 it would
    // tell the user that nothing had been done.
    tellOutcome(QStringLiteral("Completed"), UpdateDB::Updated);
    unloadStatus();
    return 0;
}

void UpdateRun::tellOutcome(const QString& title, const QString& outcome)
{
    // Over the run's log, which stays until the box is answered: the one
    // box that says what the run did.
    ui::DialogService::instance().message(title, outcome, ui::Buttons::Ok, ui::Icon::None,
                                          m_status);
    m_outcomeTold = true;
}

void UpdateRun::trap(int number, const QString& description)
{
    ui::DialogService::instance().message(
        QStringLiteral("ErrorHandler in GetUpdateFiles in DLL error: ") + QString::number(number) +
            QStringLiteral(": ") + description,
        QStringLiteral("Enter"), ui::Buttons::Ok, ui::Icon::None, m_status);
    m_db.ErrorProc(QStringLiteral("GetUpdateFiles"));
}

void UpdateRun::rollbackIfOpen()
{
    // Nothing is rolled back when no transaction is open, as before BeginTrans or after a commit.
    if (m_db.intTransCount() > 0)
        m_db.Rollback();
}

void UpdateRun::require(int result)
{
    // A nonzero result from the database layer ends the run as Ended, with no box of its own.
    if (result != 0)
        throw Ended{};
}

void UpdateRun::unloadStatus()
{
    if (m_status) {
        m_status->unload();
        delete m_status;
    }
}

// ---- Steps -------------------------------------------------------------------

void UpdateRun::deleteAll()
{
    append(CrLf + QStringLiteral("Deleting Validation Table"));
    yield();
    if (m_status)
        m_status->setProgress(1);
    yield();
    // The delete runs inside the transaction, so a later failure or cancel brings the old rows
    // back.
    require(m_db.Execute(QStringLiteral("DELETE FROM ") + owner() + QStringLiteral("VALIDATION")));
    yield();
    append(QStringLiteral("...Complete at ") + now() + CrLf);
    yield();
}

void UpdateRun::openBatch()
{
    // With a keyset cursor and batch-optimistic locking, added rows stay in the record set until
    // UpdateBatch in sendBatch sends them together.
    m_batch = m_db.GetRecordsetA(QStringLiteral("SELECT leatype,validationtype, element1, "
                                                "element2, name, codegroup, beginuse, enduse   "
                                                "FROM ") +
                                     owner() + QStringLiteral("VALIDATION"),
                                 db::CursorType::Keyset, db::LockType::BatchOptimistic);
    if (!m_batch->IsOpen())
        throw Ended{};
    yield();
}

void UpdateRun::combinationPass()
{
    // Counting starts again here; the first file's step replaces the progress that deleteAll set.
    m_stepsDone = 0;
    QSet<QString> filesRead;
    for (const QString& listed : std::as_const(m_files)) {
        if (cancelled())
            break;
        yield();
        const QString cutName = UpdateFiles::TrimExtension(listed);
        QString first;
        QString second;
        // Listed names whose cut names map to the same file, such as FUNDxRESOURCE.TXT and
        // FUNDxRESOURCE.OLD.TXT, have that file read once only.
        if (UpdateFiles::SplitCombinationName(cutName, first, second)) {
            const QString file = fileStandingFor(listed, cutName);
            if (firstTime(filesRead, file)) {
                CreateValidCombos(first, second, file);
                yield();
            }
        }
        // Progress moves for every listed file, read or not, to match the per-file share of
        // m_stepTotal.
        UpdateProgressBar();
        yield();
    }
}

bool UpdateRun::firstTime(QSet<QString>& filesRead, const QString& file)
{
    if (filesRead.contains(file))
        return false;
    filesRead.insert(file);
    return true;
}

QString UpdateRun::fileStandingFor(const QString& listed, const QString& cutName) const
{
    // A listed "A.B.TXT" whose "A.TXT" is not listed ends the run with ErrorCannotOpen.
    const QString file = UpdateFiles::FileOfCutName(m_files, cutName);
    if (file.isEmpty()) {
        throw RuntimeError(UpdateFile::ErrorCannotOpen,
                           QStringLiteral("The update file %1 is read as %2.TXT, which is not in "
                                          "the folder.")
                               .arg(listed, cutName));
    }
    return file;
}

void UpdateRun::sendBatch()
{
    append(CrLf + QStringLiteral("Updating batch combos... "));
    // A batch the database refused ends the run through its trap, with the
    // database's first error; the trap then shows all of them.
    if (!m_batch->UpdateBatch()) {
        // QList::value gives a default DbError when the connection lists no error.
        const db::DbError first = m_db.adoDBConnection()->Errors().value(0);
        throw RuntimeError(first.number, first.description);
    }
    // The rows are in the database now; their copies are of no further use.
    m_batch.reset();
    m_db.setAdoDBRecordset(nullptr);
    // The duplicate check covers this batch only; later steps add rows by SQL and do not use it.
    m_pairKeys.clear();
    append(now());
    yield();
}

void UpdateRun::CreateValidCombos(const QString& first, const QString& second,
                                  const QString& fileName)
{
    const QString a = UpdateFiles::GetCodeAbbreviations(first);
    const QString b = UpdateFiles::GetCodeAbbreviations(second);
    append(CrLf + QStringLiteral("Now processing ") + first + QStringLiteral(" by ") + second +
           QStringLiteral(" combinations.  "));
    // An element with no abbreviation still logs its line, but its file is not opened, so its
    // lines are neither checked nor counted.
    if (a == UpdateFiles::NotFound || b == UpdateFiles::NotFound)
        return;
    UpdateFile file(m_db.ApplicationPath(), fileName);
    // FUND by RESOURCE gives "FURS", the value that CreateValidCodesfromCombos later matches as
    // 'FU' followed by the element's abbreviation.
    const QString validationType = a + b;
    QString line;
    while (!cancelled() && file.readLine(line)) {
        // Events are processed at most once per YieldIntervalMs, so long files stay responsive
        // without paying for each line.
        yieldOften();
        addPairRows(file, validationType, UpdateFiles::ParseCombinationLine(line));
        yieldOften();
    }
    // After the loop the last line number is the count of lines read.
    append(QStringLiteral("   ") + QString::number(file.lineNumber()) + QStringLiteral("   ") +
           now());
}

void UpdateRun::addPairRows(const UpdateFile& file, const QString& validationType,
                            const CombinationLine& line)
{
    for (LeaType type : AllLeaTypes) {
        const UseYears& years = line.of(type);
        // A LEA type whose years are both blank adds no row; a single blank year still adds a row
        // with that year empty.
        if (years.isEmpty())
            continue;
        const QString letter = leaTypeLetter(type);
        for (const QString* year : {&years.first, &years.last}) {
            // Both years are checked before any row of this type is added: "20a5" ends the run,
            // while a blank passes.
            if (!UpdateFiles::IsYear(*year)) {
                throw RuntimeError(ErrorTypeMismatch,
                                   file.where() +
                                       QStringLiteral("the %1 year of use for LEA type %2, \"%3\", "
                                                      "is not a year.")
                                           .arg(year == &years.first ? QStringLiteral("first")
                                                                     : QStringLiteral("last"),
                                                letter, *year));
            }
        }
        // The table holds one row per pair and LEA type.
        const PairKey key = pairKey(letter, validationType, line);
        // m_pairKeys is cleared only in sendBatch, so a pair repeated in any combination file of
        // the run is refused.
        if (m_pairKeys.contains(key)) {
            throw RuntimeError(UpdateFile::ErrorBadLine,
                               file.where() +
                                   QStringLiteral("the pair %1 %2 of LEA type %3 is listed again.")
                                       .arg(line.element1, line.element2, letter));
        }
        // The cap is tested before inserting, so the batch never holds more than MaxPairRows rows.
        if (m_pairKeys.size() >= MaxPairRows) {
            throw RuntimeError(
                UpdateFile::ErrorBadLine,
                file.where() +
                    QStringLiteral("the files list more than %1 pairs.").arg(MaxPairRows));
        }
        m_pairKeys.insert(key);
        m_batch->AddNew();
        m_batch->SetValue(LeaTypeCol, letter);
        m_batch->SetValue(ValidationTypeCol, validationType);
        m_batch->SetValue(Element1Col, line.element1);
        m_batch->SetValue(Element2Col, line.element2);
        m_batch->SetValue(NameCol, QStringLiteral(""));
        m_batch->SetValue(CodeGroupCol, QStringLiteral(""));
        // A year left blank, or 0, is no value (the years step would make
        // 0 no value anyway, rewriting each such row once more). Every row
        // sets both, so that the rows share one insert: a server takes them
        // many a statement.
        m_batch->SetValue(BeginUseCol, useYear(years.first));
        m_batch->SetValue(EndUseCol, useYear(years.last));
    }
}

QVariant UpdateRun::useYear(const QString& year)
{
    const int value = year.toInt();
    // toInt gives 0 for empty or unparsable text, so "" and "0000" both store no value, while
    // "2019" stores 2019.
    return value == 0 ? QVariant() : QVariant(value);
}

UpdateRun::PairKey UpdateRun::pairKey(const QString& leaType, const QString& validationType,
                                      const CombinationLine& line)
{
    // Codes are at most four characters (their fields are four wide) and hold
    // no NUL, so the padding cannot make two keys alike.
    PairKey key;
    // Layout: the letter at 0, the validation type at 1-4, element1 at 5-8 and element2 at 9-12;
    // text past its width is not copied.
    auto put = [&key](qsizetype at, const QString& text, qsizetype width) {
        for (qsizetype i = 0; i < text.size() && i < width; ++i)
            key.chars[size_t(at + i)] = text.at(i).unicode();
    };
    put(0, leaType, 1);
    put(1, validationType, 4);
    put(5, line.element1, 4);
    put(9, line.element2, 4);
    return key;
}

void UpdateRun::UpdateBeginandEndYears()
{
    const QString table = QStringLiteral("UPDATE ") + owner() + QStringLiteral("VALIDATION ");
    // Nulls stand for open-ended years in the code passes' in-use test, so a zero left in place
    // would instead exclude the row.
    require(m_db.Execute(table + QStringLiteral("Set ENDUSE = Null WHERE ENDUSE = 0")));
    yield();
    require(m_db.Execute(table + QStringLiteral("Set BEGINUSE = Null WHERE BEGINUSE = 0")));
}

void UpdateRun::codePasses()
{
    for (const CodePass& pass : CodePasses) {
        const QString abbreviation = QLatin1String(pass.abbreviation);
        if (!cancelled()) {
            append(CrLf + now() + QLatin1String(pass.text));
            // The fund pass yields after each LEA type, the others once before their three calls.
            const bool fund = abbreviation == u"FU";
            if (!fund)
                yield();
            for (const QString& leaType : CodePassLeaTypes) {
                CreateValidCodesfromCombos(abbreviation, leaType);
                if (fund)
                    yield();
            }
        }
        // Each element advances progress even when cancelled, filling five of the six fixed steps.
        UpdateProgressBar();
    }
}

void UpdateRun::CreateValidCodesfromCombos(const QString& abbreviation, const QString& leaType)
{
    // The element and the LEA type are the run's own constants; the years
    // are bound.
    const QString table = owner() + QStringLiteral("VALIDATION");
    const QString insert = QStringLiteral("INSERT INTO ") + table +
                           QStringLiteral(" (leatype, validationtype, element1, element2)"
                                          " SELECT DISTINCT '") +
                           leaType + QStringLiteral("', '") + abbreviation + QStringLiteral("', ");
    const QString inUse = QStringLiteral(" FROM ") + table +
                          QStringLiteral(" WHERE ((BEGINUSE <= ? OR BEGINUSE is null) AND"
                                         " (ENDUSE >= ? OR ENDUSE is null)) AND leatype = '") +
                          leaType + QStringLiteral("' AND validationtype ");
    const QString notYet = QStringLiteral(" NOT IN (SELECT ELEMENT1 FROM ") + table +
                           QStringLiteral(" WHERE leatype = '") + leaType +
                           QStringLiteral("' AND validationtype = '") + abbreviation +
                           QStringLiteral("')");
    // The values follow the placeholders: with year 2025, a pair used 2020 to 2024 is in use (2020
    // <= 2025, 2024 >= 2024), while one ending in 2023 is not.
    const QVariantList years{m_fiscalYear, m_fiscalYear - 1};
    // Every fund of a fund pair is a fund code.
    if (abbreviation == u"FU") {
        // Any four-character type starting FU matches, since each '_' stands for one character;
        // '0000' as element2 marks a single-code row. It runs before the second insert, whose
        // notYet then stops funds from repeating.
        require(m_db.Execute(insert + QStringLiteral("ELEMENT1, '0000'") + inUse +
                                 QStringLiteral("LIKE 'FU__' AND ELEMENT1") + notYet,
                             years));
    }
    // Every second element of a fund pair of this element is one of its
    // codes (for the fund itself, pairs of two funds).
    require(m_db.Execute(insert + QStringLiteral("ELEMENT2, '0000'") + inUse +
                             QStringLiteral("= 'FU") + abbreviation +
                             QStringLiteral("' AND ELEMENT2") + notYet,
                         years));
}

void UpdateRun::UpdateAllNames()
{
    QSet<QString> filesRead;
    for (const QString& listed : std::as_const(m_files)) {
        if (cancelled())
            break;
        const QString cutName = UpdateFiles::TrimExtension(listed);
        QString first;
        QString second;
        // This second walk over the listing takes code-name files only, so a combination name is
        // passed over.
        if (UpdateFiles::SplitCombinationName(cutName, first, second))
            continue;
        const QString file = fileStandingFor(listed, cutName);
        if (firstTime(filesRead, file))
            UpdateNames(cutName, file);
    }
}

void UpdateRun::UpdateNames(const QString& elementName, const QString& fileName)
{
    const QString abbreviation = UpdateFiles::GetCodeAbbreviations(elementName);
    yield();
    // Only the first letter is upper-cased for the log, so "object" is logged as "Object".
    append(CrLf + QStringLiteral("Updating ") + elementName.left(1).toUpper() + elementName.mid(1) +
           QStringLiteral(" names."));
    // A file named for no element names nothing: it is passed over unread.
    if (abbreviation == UpdateFiles::NotFound)
        return;
    UpdateFile file(m_db.ApplicationPath(), fileName);
    QString line;
    while (!cancelled() && file.readLine(line)) {
        yieldOften();
        nameCode(abbreviation, UpdateFiles::ParseCodeNameLine(line));
    }
    append(QStringLiteral("  ") + QString::number(file.lineNumber()) + QStringLiteral("  ") +
           now());
}

void UpdateRun::nameCode(const QString& abbreviation, const CodeNameLine& line)
{
    // The order matches the placeholders: name, validation type, code, then one LEA letter per
    // flagged type.
    QVariantList params{line.name, abbreviation, line.code};
    QStringList markers;
    for (LeaType type : AllLeaTypes) {
        if (line.isFor(type)) {
            params.append(leaTypeLetter(type));
            markers.append(QStringLiteral("?"));
        }
    }
    // A line flagged for no LEA type updates nothing.
    if (markers.isEmpty())
        return;
    // The single-code rows of the element, by their key: a later line naming
    // the same code wins.
    require(m_db.Execute(QStringLiteral("UPDATE ") + owner() +
                             QStringLiteral("VALIDATION SET name = ? WHERE validationtype = ? AND "
                                            "element1 = ? AND element2 = '0000' AND leatype IN (") +
                             markers.join(u',') + u')',
                         params));
}

void UpdateRun::UpdateProgressBar()
{
    ++m_stepsDone;
    if (m_status)
        m_status->setProgress(m_stepTotal > 0 ? 100.0 * m_stepsDone / m_stepTotal : 0);
}

// ---- Status window -------------------------------------------------------------

void UpdateRun::append(const QString& piece)
{
    if (m_status)
        m_status->appendLog(piece);
}

QString UpdateRun::now() const
{
    // The C locale keeps the digits and the AM/PM text the same whatever the user's locale is; the
    // time comes from the database object's clock.
    return QLocale::c().toString(m_db.clock()(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

bool UpdateRun::cancelled() const
{
    // With no status window the run counts as cancelled, so every loop stops at once.
    return !m_status || m_status->CancelUpdate();
}

void UpdateRun::yield()
{
    // Pending events are handled here, which is how a click on Cancel reaches CancelUpdate.
    QCoreApplication::processEvents();
    m_sinceYield.restart();
}

void UpdateRun::yieldOften()
{
    // A timer that was never started is invalid, so the first call always yields.
    if (!m_sinceYield.isValid() || m_sinceYield.elapsed() >= YieldIntervalMs)
        yield();
}

QString UpdateRun::owner() const
{
    return m_db.ApplicationstrDBOwner();
}

} // namespace wexo::update
