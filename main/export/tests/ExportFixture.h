#pragma once

#include "main/entry/tests/EntryDatabase.h"
#include "main/export/ExportRun.h"
#include "main/export/ExportSelection.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>

// The program as the export sees it, on a scratch sample database: period A
// (budget year 2003, actuals year 2002), current LEA 12345 of county 12, a
// template folder for the log and a destination folder, both scratch.
class ExportFixture : public ::testing::TestWithParam<EntryDatabase::Engine>
{
protected:
    // Skips the test when the engine has no test data source. Otherwise it opens the sample
    // database with the /LOCK command line and selects period A. It points the workbook path at
    // the scratch templates folder, so that the export log is written where logFile reads it. The
    // version set here is the one that the official header writes as "VERSION","1.0.0".
    void SetUp() override
    {
        if (!wexo::schema::TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
        data = std::make_unique<EntryDatabase>(GetParam(), QStringLiteral("/LOCK"));
        setPeriod(QStringLiteral("A"));
        data->state.CurrentWorkbookPath = templates.path();
        data->state.AppVersion = QStringLiteral("1.0.0");
    }

    // Stores the period and then applies the same /LOCK command line again, in that order.
    void setPeriod(const QString& period)
    {
        data->state.CurrentPeriod = period;
        data->setCommandLine(QStringLiteral("/LOCK"));
    }

    // Rows of any LEA, written as the import writes them.
    void addLine(const QString& lea, const QString& year, const QString& colCode,
                 const QString& account, const QString& amount,
                 const QString& flag = QStringLiteral("'I'"),
                 const QString& period = QStringLiteral("A")) const
    {
        // Values are spliced into the SQL text. lea, period, colCode and the account parts are
        // quoted by the template. year, amount and flag are not, so a flag must carry its own
        // quotes ("'I'") or be NULL. The 19-character account is cut by position into 2, 4, 1, 4,
        // 4 and 4 characters. For example, "0100000000000008011" gives fund "01", resource "0000",
        // project year "0", goal "0000", function "0000" and object "8011". The parts are passed
        // in two arg() calls because one multi-argument call takes at most nine strings, and the
        // second call fills %10 to %13.
        data->execute(QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, "
                                     "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                                     "functionCODE, objectCODE, valueDATA, importflag) values "
                                     "('%1', %2, '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', "
                                     "'%11', %12, %13)")
                          .arg(lea, year, period, colCode, account, account.mid(0, 2),
                               account.mid(2, 4), account.mid(6, 1), account.mid(7, 4))
                          .arg(account.mid(11, 4), account.mid(15, 4), amount, flag));
    }

    // The value is spliced unquoted, so callers pass an SQL literal such as "'1'" or "''".
    void addElement(const QString& lea, const QString& year, const QString& colCode,
                    const QString& code, const QString& value,
                    const QString& period = QStringLiteral("A")) const
    {
        data->execute(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, "
                                     "ColCode, elementCODES, valueDATA) values ('%1', %2, '%3', "
                                     "'%4', '%5', %6)")
                          .arg(lea, year, period, colCode, code, value));
    }

    // Bound values, so that texts may hold quotes, line breaks or nulls.
    void insert(const QString& table, const QStringList& columns, const QVariantList& values) const
    {
        // One "?" marker per column. The values are bound by position, so values and columns must
        // have the same count and order.
        QStringList markers;
        for (qsizetype i = 0; i < columns.size(); ++i)
            markers << QStringLiteral("?");
        const auto done = data->database.connection()->Execute(
            data->sql(QStringLiteral("insert into WEXO.%1 (%2) values (%3)")
                          .arg(table, columns.join(u','), markers.join(u','))),
            values);
        // A fatal assertion inside a helper returns only from the helper. The message adds the
        // first error the connection reports.
        ASSERT_TRUE(done.has_value())
            << table.toStdString() << ": "
            << data->database.connection()->Errors().value(0).description.toStdString();
    }

    void addExplanation(const QString& lea, int year, const QString& colCode, const QString& trcid,
                        const QString& parm1, const QVariant& text,
                        const QString& period = QStringLiteral("A")) const
    {
        // Parm2 and Parm3 are always stored as empty strings.
        insert(QStringLiteral("EXPLANATION"),
               {"leaid", "fiscalyear", "period", "ColCode", "TRCID", "Parm1", "Parm2", "Parm3",
                "Explanation"},
               {lea, year, period, colCode, trcid, parm1, QString(""), QString(""), text});
    }

    // As the review logs a result: blank amounts stored as 0.
    void addCheckLog(const QString& lea, int year, const QString& colCode, const QString& trcid,
                     const QString& parm1, const QVariant& message,
                     const QString& period = QStringLiteral("A")) const
    {
        // Apart from the given keys and message, every row gets the same fixed values: "Fund",
        // severities W and E, a difference of -12.5 and sequence 3. BrightwaterOther expects
        // exactly these in its TRCLOG line.
        insert(QStringLiteral("TRCLOG"),
               {"leaid", "fiscalyear", "period", "ColCode", "TRCID", "Parm1", "Parm2", "Parm3",
                "Parm1Description", "ErrorMessage", "OriginalSeverity", "CurrentSeverity",
                "ExpTransUse", "Difference", "Percentage", "Sequence"},
               {lea, year, period, colCode, trcid, parm1, QString(""), QString(""),
                QStringLiteral("Fund"), message, QStringLiteral("W"), QStringLiteral("E"), 0, -12.5,
                0, 3});
    }

    // The run of a window on the fixture's program, its selection built.
    std::unique_ptr<wexo::exporting::ExportRun> makeRun(bool official = false)
    {
        return makeRun(*data, destination.path(), official);
    }

    // The same on another program's database, into another folder.
    std::unique_ptr<wexo::exporting::ExportRun> makeRun(EntryDatabase& program,
                                                        const QString& folder, bool official)
    {
        // Each call builds a fresh selection, and select() edits this one. LoadedPeriod is copied
        // from the program's current period.
        selection = std::make_unique<wexo::exporting::ExportSelection>(program.state, *program.db);
        selection->Build();
        selection->LoadedPeriod = program.state.CurrentPeriod;
        wexo::exporting::ExportRun::Context context;
        context.app = &program.state;
        context.db = program.db.get();
        // One RecordingLocks is shared by every run, so it wraps the locks of the program whose
        // run was made last, and its calls list keeps growing across runs.
        locks.inner = program.locks.get();
        context.locks = &locks;
        // The lambda reads freeSpace each time it is called, so a test may change the field after
        // makeRun.
        context.freeSpace = [this](const QString&) { return freeSpace; };
        // Each review the run asks for is a new ScriptedReview, so its stopped flag starts false.
        // The reviewed list and the verdicts live in the fixture and are shared.
        context.makeReview = [this]() -> std::unique_ptr<wexo::exporting::OfficialReview> {
            return std::make_unique<ScriptedReview>(*this);
        };
        auto run = std::make_unique<wexo::exporting::ExportRun>(context, *selection);
        // The target is the folder, whether the export is official, and an empty third part.
        run->setTarget({folder, official, {}});
        return run;
    }

    // Selects exactly these LEAs, as the list's focus loss settles them.
    void select(const QStringList& leaids)
    {
        // LEAs not in the list are cleared, so a call selects exactly the given ones. It needs the
        // selection that makeRun built.
        for (auto& row : selection->ListLEA())
            row.selected = leaids.contains(row.leaid);
        selection->SelectionSettled();
    }

    QByteArray file(const QString& name) const
    {
        QFile f(QDir(destination.path()).filePath(name));
        // A missing or unreadable file reads as empty bytes. Use exists() to tell a missing file
        // from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& name) const
    {
        return QFile::exists(QDir(destination.path()).filePath(name));
    }
    // The names in the destination folder, hidden and temporary files too.
    QStringList folderEntries() const
    {
        // Sorted by name, so tests can compare against a fixed list such as {"1212345.DAT",
        // "1212346.DAT"}.
        return QDir(destination.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString logFile() const
    {
        // The log that SetUp's workbook path sends to the templates folder, decoded as UTF-8. It
        // is empty when no log was written there.
        QFile f(QDir(templates.path()).filePath(QStringLiteral("exportlog.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The official review the run asks: answers from verdicts, counts calls,
    // and may act while it runs (as a Stop click would).
    struct ScriptedReview : wexo::exporting::OfficialReview
    {
        explicit ScriptedReview(ExportFixture& fixture) : f(fixture) {}
        // Records the LEA and then runs the duringReview hook, which may click Stop, before
        // answering. After a stop every answer is false. Otherwise the verdict for an LEA not in
        // verdicts is true; for example, with verdicts {12345: false}, 12345 fails and 12346
        // passes.
        bool Official(const QString& leaid) override
        {
            f.reviewed << leaid;
            if (f.duringReview)
                f.duringReview(leaid);
            return !stopped && f.verdicts.value(leaid, true);
        }
        void cbStop_Click() override { stopped = true; }
        ExportFixture& f;
        bool stopped = false;
    };

    // The program's locks, with the calls that took or released one.
    struct RecordingLocks : wexo::shell::LockService
    {
        // Checks are forwarded without being recorded. Only setting or releasing a lock appears in
        // calls.
        QString CheckLock(const QString& lea, const QString& year, const QString& period,
                          const QString& colCode, const QString& element) override
        {
            return inner->CheckLock(lea, year, period, colCode, element);
        }
        QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                                 const QString& element, const QString& colCode,
                                 const QString& year) override
        {
            // Recorded as type, LEA and element, for example "SET 12345 EXPORT", in the order the
            // run makes the calls.
            calls << type + u' ' + lea + u' ' + element;
            return inner->SetOrReleaseLock(type, lea, period, element, colCode, year);
        }
        // Must point at a LockService before the first call; makeRun sets it.
        wexo::shell::LockService* inner = nullptr;
        QStringList calls;
    };

    // The confirmation of an Export click, which the user accepts.
    static void expectConfirmation(wexo::ui::ScopedDialogScript& dialogs)
    {
        // Accepts the box that asks whether to export the selected data.
        dialogs
            ->expectMessage(
                wexo::ui::TextMatch(QStringLiteral("Export Settings for Selected Data")),
                wexo::ui::TextMatch::contains(QStringLiteral("Ok to Export?")))
            .answer(wexo::ui::Answer::Ok);
    }

    // An Export click whose confirmation is the only box.
    static void exportConfirmed(wexo::exporting::ExportRun& run,
                                wexo::ui::ScopedDialogScript& dialogs)
    {
        // The answer must be scripted before the click, because the box is shown while
        // cmdExport_Click runs.
        expectConfirmation(dialogs);
        run.cmdExport_Click();
    }

    // The rows of the export lock that are stored now.
    int exportLocks() const
    {
        // Counts the EXPORT.LOCKED element rows of any LEA. Tests expect none once a run has
        // ended, however it ended.
        return data
            ->value(QStringLiteral("select count(*) from WEXO.USERELEMENT where "
                                   "elementCODES = 'EXPORT.LOCKED'"))
            .toInt();
    }

    RecordingLocks locks;
    std::unique_ptr<EntryDatabase> data;
    std::unique_ptr<wexo::exporting::ExportSelection> selection;
    QTemporaryDir templates;
    QTemporaryDir destination;
    // 2 to the 40th power bytes, so the space check passes unless a test lowers the value.
    qint64 freeSpace = qint64(1) << 40;
    // LEAs that are absent pass the review.
    QMap<QString, bool> verdicts;
    QStringList reviewed;
    // Called with each LEA the review is asked about, before the answer is given.
    std::function<void(const QString&)> duringReview;
};

// Export suites are instantiated over the same engines as the entry suites.
#define EXPORT_ENGINES(suite) ENTRY_ENGINES(suite)
