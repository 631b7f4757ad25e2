// Every form of the sample kit, opened and saved with nothing typed, in every
// period: the save may stamp the data sets it wrote, clear their review
// verdict, mark the lines it wrote as entered and write empty lines for
// empty cells, and change nothing else that any data set holds.
#include "db/tests/TestDatabase.h"
#include "main/reports/ReportKinds.h"
#include "main/reports/ReportWindow.h"
#include "main/reports/WexoCEFB.h"
#include "main/reports/WexoForms.h"
#include "main/reports/WexoReport4.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/template/F1BookHandler.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <QDir>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace wexo;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;

namespace {

const char* const Periods[] = {"BS1", "BD1", "BD2", "A", "I1", "I2", "I3"};

// The data sets of a period, budget side first: each takes the sample
// agency's budget or estimated actuals, so that every form shows figures.
struct DataSet
{
    const char* fiscalYear;
    const char* colCode;
    const char* from; // the sample data set it copies: "BB" or "BE"
};

std::vector<DataSet> DataSetsOf(const QString& period)
{
    if (period.startsWith(u'I'))
        return {
            {"2003", "IO", "BB"}, {"2003", "IB", "BB"}, {"2003", "IA", "BE"}, {"2003", "IP", "BE"}};
    const char* actuals = period == u"BS1" || period == u"BD1" ? "BE" : "BA";
    return {{"2003", "BB", "BB"}, {"2002", actuals, "BE"}};
}

// Values of the supplemental forms that one data set of a period holds and
// the other does not, or that differ between them: a form that showed a
// value of another data set would write it where it was not.
const std::pair<const char*, const char*> ActualsOnly[] = {
    {"CA.ADOPTION.CYCLE", "D"},
    {"SE.ENT.BASE.ALLOWANCE", "125"},
    {"DEBT.BONDS", "5000"},
    {"ROP.OTHER", "7"},
    {"JUV.OTHER", "8"},
    {"RL.NONGROWTH.ADA", "940"},
    {"ICR.CLASS.UNITS.ADMIN", "20"},
    {"CB.CONTACT.1", "Dana Whitcomb"},
    {"CC.HW.CONTACT", "Pat Doe"},
    {"01ENT.TEACHERS", "42"},
    {"SE.ENT.TOTAL.ALLOWANCE", "125"},
};
const std::pair<const char*, const char*> BudgetOnly[] = {
    {"A.K12.TOTAL.RL", "950"}, {"RL.PROP.TAX", "300"},        {"RL.TOTAL", "300"},
    {"ICR.TOTAL", "8000"},     {"01ENT.PREPARER", "Pat Doe"},
};

class SampleKitSave : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        if (!openSampleKit(QStringLiteral("12346"),
                           QStringLiteral("Fernhollow Elementary School District"),
                           QStringLiteral("12")))
            return;
        utilities = std::make_shared<WexoUtilities>();
        utilities->LinkDB(db);
        for (const char* period : Periods)
            if (QLatin1String(period) != QLatin1String("BS1"))
                seed(QLatin1String(period));
        seed(QStringLiteral("BS1"));
    }
    void TearDown() override { closeWindow(window); }

    void execute(const QString& sql) { database->execute(database->sql(sql)); }

    // The sample agency's two data sets of BS1 copied into the data sets of
    // the period, with the values one data set holds alone.
    void seed(const QString& period)
    {
        const std::vector<DataSet> sets = DataSetsOf(period);
        if (period != u"BS1") {
            for (const DataSet& d : sets)
                for (const char* table : {"USERGL", "USERELEMENT"}) {
                    const QString columns =
                        QLatin1String(table) == QLatin1String("USERGL")
                            ? QStringLiteral("account, fundCODE, resourceCODE, projectyear, "
                                             "goalCODE, functionCODE, objectCODE, valueDATA, "
                                             "importflag")
                            : QStringLiteral("elementCODES, valueDATA");
                    execute(QStringLiteral("insert into WEXO.%1 (leaid, fiscalyear, period, "
                                           "ColCode, %2) select leaid, %3, '%4', '%5', %2 from "
                                           "WEXO.%1 where leaid = '12346' and period = 'BS1' and "
                                           "ColCode = '%6'")
                                .arg(QLatin1String(table), columns, QLatin1String(d.fiscalYear),
                                     period, QLatin1String(d.colCode), QLatin1String(d.from)));
                }
        }
        const auto add = [&](const DataSet& d, const char* code, const char* value) {
            execute(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, "
                                   "ColCode, elementCODES, valueDATA) values ('12346', %1, '%2', "
                                   "'%3', '%4', '%5')")
                        .arg(QLatin1String(d.fiscalYear), period, QLatin1String(d.colCode),
                             QLatin1String(code), QLatin1String(value)));
        };
        for (const auto& [code, value] : ActualsOnly)
            add(sets.back(), code, value);
        for (const auto& [code, value] : BudgetOnly)
            add(sets.front(), code, value);
    }

    // What the data sets of the agency hold, one line per stored value;
    // the save's own marks (stamps, the review verdict, the import flag and
    // lines without a value) are left out, numbers compared by value.
    QMap<QString, QString> holdings()
    {
        QMap<QString, QString> held;
        const auto read = [&](const QString& sql) {
            const auto rs = db->GetRecordset(database->sql(sql));
            if (rs->RecordCount() > 0)
                rs->MoveFirst();
            for (; !rs->Eof(); rs->MoveNext()) {
                const QString value = db::ValueText(rs->Value(4)).trimmed();
                const QString code = rs->Value(3).toString();
                if (value.isEmpty() || code.endsWith(QLatin1String(".DATETIME.LAST.SAVED")) ||
                    code == u"TRC.VALID")
                    continue;
                const std::optional<QString> number = NumberFormat::parseShownText(value);
                held.insert(QStringList{rs->Value(0).toString(), rs->Value(1).toString(),
                                        rs->Value(2).toString().trimmed(), code}
                                .join(u'|'),
                            number ? QString::number(number->toDouble(), 'f', 4) : value);
            }
        };
        read(QStringLiteral("select fiscalyear, period, ColCode, account, valueDATA from "
                            "WEXO.USERGL where leaid = '12346'"));
        read(QStringLiteral("select fiscalyear, period, ColCode, elementCODES, valueDATA from "
                            "WEXO.USERELEMENT where leaid = '12346'"));
        return held;
    }

    static QStringList differences(const QMap<QString, QString>& before,
                                   const QMap<QString, QString>& after)
    {
        QStringList changed;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (after.value(it.key(), QStringLiteral("(none)")) != it.value())
                changed << it.key() + u' ' + it.value() + QStringLiteral(" -> ") +
                               after.value(it.key(), QStringLiteral("(none)"));
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()))
                changed << it.key() + QStringLiteral(" (none) -> ") + it.value();
        return changed;
    }

    template <typename Window> Window* prepare(Window* w)
    {
        window = w;
        w->setLockService(&locks);
        w->engine().setMainWindow(&mainWindow);
        w->engine().setClock([this] { return std::chrono::milliseconds(ticks++ * 1000); });
        return w;
    }

    // Saves the open form as its Save button does, when the form has one.
    void save()
    {
        auto* apply = window->findChild<QPushButton*>(QStringLiteral("cmdApply"));
        if (apply && apply->isVisibleTo(window))
            apply->click();
    }

    // A form of the chooser's list, opened in its window, saved and closed.
    void openAndSave(const QString& form, const QString& file, const QString& container,
                     int sheetNumber)
    {
        const reports::ReportKind kind =
            reports::ReportKindOf(container, form, state.CurrentLEAType);
        reports::ReportWindow* w = prepare(reports::CreateReportWindow(kind, state, *db));
        // A selection list is answered with its first line.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (!window || window->engine().pauseStatus() != reports::WexoReport4::PauseWaiting)
                return;
            auto* list = window->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            list->topLevelItem(0)->setSelected(true);
            window->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        answer.start(0);
        w->LoadBook(form, form, sheetNumber, QDir(state.CurrentWorkbookPath).filePath(file));
        ASSERT_TRUE(window);
        save();
        closeWindow(window);
    }

    std::shared_ptr<WexoUtilities> utilities;
    NoLocks locks;
    QObject mainWindow;
    qint64 ticks = 0;
    QPointer<reports::ReportWindow> window;
};

INSTANTIATE_TEST_SUITE_P(Engines, SampleKitSave, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(SampleKitSave, NothingTypedChangesNothingStored)
{
    int saved = 0;
    for (const char* period : Periods) {
        state.CurrentPeriod = QLatin1String(period);
        state.CurrentActualsColCode = QLatin1String(DataSetsOf(state.CurrentPeriod).back().colCode);
        const auto forms = db->GetRecordset(
            QStringLiteral("select Form, DistrictFile, vb_container, Sheet from ") + state.DBOwner +
            QStringLiteral("FORM where 1 = 1 ") +
            reports::WexoForms::AddFormCriteria(state.CurrentLEAType, false, state.CurrentPeriod));
        ASSERT_TRUE(forms && forms->IsOpen());
        if (forms->RecordCount() > 0)
            forms->MoveFirst();
        for (; !forms->Eof(); forms->MoveNext()) {
            const QString form = forms->Value(0).toString().trimmed();
            SCOPED_TRACE(std::string(period) + " " + form.toStdString());
            ScopedDialogScript dialogs;
            // The county's list asks who prepares it.
            if (form == u"AGYLIST")
                dialogs->expectInput(QStringLiteral("Preparer"), ui::TextMatch::any())
                    .answer(QStringLiteral("Dana Whitcomb"));
            const QMap<QString, QString> before = holdings();
            openAndSave(form, forms->Value(1).toString().trimmed(),
                        forms->Value(2).toString().trimmed(),
                        int(forms->Value(3).toString().trimmed().toDouble()));
            const QStringList changed = differences(before, holdings());
            EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
            ++saved;
        }
        // The fund balance components of each fund and resource of the period.
        SCOPED_TRACE(std::string(period) + " CEFB");
        ScopedDialogScript dialogs;
        const QMap<QString, QString> before = holdings();
        auto* components = prepare(new reports::WexoCEFB(state, *db, *utilities, locks, {}));
        if (components->LoadList()) {
            auto* list = components->findChild<QListWidget*>(QStringLiteral("FundResourceList"));
            for (int line = 0; line < list->count(); ++line) {
                components->ChooseLine(line);
                EXPECT_TRUE(components->SaveCEFBBook()) << line;
                ++saved;
            }
        }
        closeWindow(window);
        const QStringList changed = differences(before, holdings());
        EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
    }
    EXPECT_GT(saved, 40);
}

} // namespace
