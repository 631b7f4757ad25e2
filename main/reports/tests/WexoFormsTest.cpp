/*
 * Tests the form chooser window on each database engine. Its pure rules are checked through case
 * tables: the SQL criteria built from LEA type, fiscal-year flag and period, the report window
 * kind picked from a form's container code, and the lookup of template files. The FormChooser
 * fixture seeds seven WEXO.FORM rows for fiscal year 2003. It builds a WexoForms whose open
 * callback records each requested window instead of showing it, and whose lock service logs every
 * call. Each test calls Display to fill the list, selects rows by code, then calls GetForm or
 * clicks a button, having declared beforehand through ScopedDialogScript any message box that call
 * must show.
 */
#include "main/reports/WexoForms.h"

#include "ProgramLocks.h"
#include "ReadOnlyLocks.h"
#include "db/tests/TestDatabase.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Wexodb.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace wexo;
using reports::FormLoad;
using reports::ReportKind;
using reports::WexoForms;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;

namespace {

// Locks held elsewhere, by "name|fiscal year"; records every call.
class ScriptedLocks : public shell::LockService
{
public:
    // Logs all five arguments joined by '|' and answers with the text stored in held under name
    // and year; an empty answer means not held. With held["FORM-CEB|2002"] set, only a check for
    // year 2002 reports CEB.
    QString CheckLock(const QString& lea, const QString& year, const QString& period,
                      const QString& colCode, const QString& name) override
    {
        checks << QStringList{lea, year, period, colCode, name}.join(u'|');
        const auto it = held.find(name + u'|' + year);
        return it == held.end() ? QString() : it->second;
    }
    // Logs its arguments in call order, type first, and always returns an empty string, so this
    // service never refuses a lock.
    QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                             const QString& element, const QString& colCode,
                             const QString& year) override
    {
        sets << QStringList{type, lea, period, element, colCode, year}.join(u'|');
        return {};
    }
    // Keyed "name|year"; each value is the exact text the chooser's box lists for that lock, its
    // leading line break included.
    std::map<QString, QString> held;
    QStringList checks;
    QStringList sets;
};

// Runs once per database engine (see the instantiation at the end); each test starts from the
// seven seeded forms and a window on the scripted locks.
class FormChooser : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        // When the base fixture skips the test, nothing is seeded and window stays null.
        if (IsSkipped())
            return;
        state.InterimFY = QStringLiteral("2003");
        // Written with backslashes; the loads below expect "/forms/…", so the chooser gives the
        // template path with forward slashes.
        state.CurrentWorkbookPath = QStringLiteral("\\forms\\");
        state.blnFiscalYearExists = true;
        // Empties the table so only the rows below exist: every form has an empty CountyFile and
        // ReqActuals, Sheet 2 and fiscal year 2003, and Description "Form <code>".
        database->execute(QStringLiteral("delete from WEXO.FORM"));
        // Form, type, district file, JPA file, budget, interim, container.
        const char* forms[][7] = {
            {"01", "F", "01.vts", "01J.vts", "R", "", "2"},
            {"A", "F", "A.vts", "", "R", "R", "1"},
            {"CEB", "F", "CEB.vts", "CEB.vts", "R", "", "3"},
            {"NEA", "F", "NEA.vts", "NEA.vts", "R", "", "9"},
            {"SEL", "F", "SEL.vts", "SEL.vts", "", "R", "4"},
            {"ASUP", "S", "ASUP.vts", "ASUP.vts", "R", "", "1"},
            {"USR", "R", "USR.vts", "USR.vts", "R", "R", "1"},
        };
        for (const auto& f : forms)
            database->execute(database->sql(
                QStringLiteral("insert into WEXO.FORM (Form, Description, FormType, CountyFile, "
                               "DistrictFile, JPAFile, ReqBudget, ReqActuals, ReqInterim, "
                               "vb_container, Sheet, FiscalYear) values ('%1', 'Form %1', '%2', "
                               "'', '%3', '%4', '%5', '', '%6', '%7', 2, 2003)")
                    .arg(QString::fromLatin1(f[0]), QString::fromLatin1(f[1]),
                         QString::fromLatin1(f[2]), QString::fromLatin1(f[3]),
                         QString::fromLatin1(f[4]), QString::fromLatin1(f[5]),
                         QString::fromLatin1(f[6]))));
        // The default window uses the scripted locks; tests that need another lock service build
        // their own chooser.
        window = chooser(locks);
    }

    std::unique_ptr<WexoForms> chooser(shell::LockService& lockService)
    {
        // The callback keeps each kind and load in opened and reports every open as successful.
        return std::make_unique<WexoForms>(state, *db, lockService,
                                           [this](ReportKind kind, const FormLoad& load) {
                                               opened.push_back({kind, load});
                                               return true;
                                           });
    }

    // Adds a dependency row for period BS1, column code BB, fiscal year 2003.
    void dependency(const char* form, const char* partner)
    {
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.FORMDEPENDENCY (Form, DependentOnForm, Period, "
                           "ColCode, fiscalyear) values ('%1', '%2', 'BS1', 'BB', 2003)")
                .arg(QString::fromLatin1(form), QString::fromLatin1(partner))));
    }

    // The list is found by its object name, so renaming FormList in the window breaks every
    // fixture test.
    QListWidget* list() const
    {
        return window->findChild<QListWidget*>(QStringLiteral("FormList"));
    }
    // Each row reads "code<tab>description".
    QStringList lines() const
    {
        QStringList result;
        for (int i = 0; i < list()->count(); ++i)
            result << list()->item(i)->text();
        return result;
    }
    // Selects the rows whose code (text before the tab) is in codes and deselects all others, so
    // an empty list clears the selection.
    void select(const QStringList& codes)
    {
        for (int i = 0; i < list()->count(); ++i)
            list()->item(i)->setSelected(
                codes.contains(list()->item(i)->text().section(u'\t', 0, 0)));
    }
    // Codes of the recorded opens, in the order the chooser opened them.
    QStringList openedCodes() const
    {
        QStringList result;
        for (const auto& [kind, load] : opened)
            result << load.formAbbr;
        return result;
    }

    ScriptedLocks locks;
    // The program's own locks, for a window that works on the lock rows.
    std::unique_ptr<ProgramLocks> programLocks;
    std::vector<std::pair<ReportKind, FormLoad>> opened;
    std::unique_ptr<WexoForms> window;
};

TEST(FormChooserRules, CriteriaByLeaTypeFiscalYearAndPeriod)
{
    struct Case
    {
        const char* leaType;
        bool fiscalYear;
        const char* period;
        const char* criteria;
    };
    const Case cases[] = {
        {"D", true, "BS1",
         "and DistrictFile <> ''  and fiscalyear = '2003'and ReqBudget <> '' order by form"},
        {"C", false, "BD2", "and CountyFile <> '' and ReqBudget <> '' order by form"},
        {"J", false, "A", "and JPAFile <> '' and ReqActuals <> '' order by form"},
        {"J", true, "I3",
         "and JPAFile <> ''  and fiscalyear = '2003'and ReqInterim <> '' order by form"},
        {"X", false, "I1", "and ReqInterim <> '' order by form"},
        {"D", false, "Q", "and DistrictFile <> '' "},
        {"", false, "bs1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WexoForms::AddFormCriteria(QString::fromLatin1(c.leaType), c.fiscalYear,
                                             QString::fromLatin1(c.period)),
                  QString::fromLatin1(c.criteria))
            << c.leaType << " " << c.period;
}

// Containers 1 to 4 map to Report1 to Report4, except that container 2 gives Report3 for form 01
// of a JPA (type J); form 03 under J stays Report2. Container 5 or an empty one gives None.
TEST(FormChooserRules, WindowKindByContainer)
{
    struct Case
    {
        const char* container;
        const char* form;
        const char* leaType;
        ReportKind kind;
    };
    const Case cases[] = {
        {"1", "A", "D", ReportKind::Report1},   {"2", "01", "J", ReportKind::Report3},
        {"2", "01", "D", ReportKind::Report2},  {"2", "01", "C", ReportKind::Report2},
        {"2", "03", "J", ReportKind::Report2},  {"3", "CEB", "D", ReportKind::Report3},
        {"4", "SEL", "C", ReportKind::Report4}, {"5", "A", "D", ReportKind::None},
        {"", "A", "D", ReportKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::ReportKindOf(QString::fromLatin1(c.container),
                                        QString::fromLatin1(c.form),
                                        QString::fromLatin1(c.leaType)),
                  c.kind)
            << c.container << " " << c.form << " " << c.leaType;
}

// wexo-openform takes a file as given (absolute, or in the current
// folder) first, and a bare name in the template folder, in any letter case,
// after it; a path that names no file is none.
TEST(FormChooserRules, OpenFormTakesAPathOrANameInTheTemplateFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString forms = root.filePath(QStringLiteral("forms"));
    const QString work = root.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(forms));
    ASSERT_TRUE(QDir().mkpath(work));
    // Empty files are enough: the lookup only needs them to exist.
    for (const QString& path :
         {forms + QStringLiteral("/01REV.xlsx"), forms + QStringLiteral("/CEB.xlsx"),
          work + QStringLiteral("/CEB.xlsx"), work + QStringLiteral("/draft.xlsx")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString before = QDir::currentPath();
    // Makes work the current folder so the relative cases resolve against it; the old folder is
    // restored at the end.
    ASSERT_TRUE(QDir::setCurrent(work));
    // CEB.xlsx exists in both folders and the current folder's copy wins. 01rev.XLSX matches
    // 01REV.xlsx in the template folder regardless of case. A name with a folder part that names
    // no file, such as sub/01REV.xlsx, is not looked up in the template folder. A folder such as
    // ../work is no file.
    const QList<std::pair<QString, QString>> cases = {
        {"draft.xlsx", work + "/draft.xlsx"},
        {"CEB.xlsx", work + "/CEB.xlsx"}, // the current folder's first
        {"01rev.XLSX", forms + "/01REV.xlsx"},
        {forms + "/01REV.xlsx", forms + "/01REV.xlsx"},
        {"../forms/01REV.xlsx", forms + "/01REV.xlsx"},
        {"missing.xlsx", ""},
        {"sub/01REV.xlsx", ""},
        {"../work", ""},
    };
    // Both sides are cleaned so separator and ".." spelling do not affect the comparison.
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(QDir::cleanPath(reports::OpenFormTemplate(given, forms)),
                  QDir::cleanPath(expected))
            << given.toStdString();
    QDir::setCurrent(before);
}

TEST(FormChooserRules, TemplatePathKeepsToTheTemplateFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("forms"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path :
         {folder + QStringLiteral("/01REV.xlsx"), folder + QStringLiteral("/BLANK01REV.xlsx"),
          root.filePath(QStringLiteral("outside.xlsx"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char* prefix;
        const char* file;
        const char* expected; // in the folder
    };
    const Case cases[] = {
        {"", "01REV.xlsx", "01REV.xlsx"},           {"", "01rev.XLSX", "01REV.xlsx"},
        {"BLANK", "01Rev.xlsx", "BLANK01REV.xlsx"}, {"", "missing.xlsx", "missing.xlsx"},
        {"", "../outside.xlsx", "outside.xlsx"},    {"", "..\\outside.xlsx", "outside.xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::TemplatePath(folder, QString::fromLatin1(c.prefix),
                                        QString::fromLatin1(c.file)),
                  folder + u'/' + QString::fromLatin1(c.expected))
            << c.prefix << c.file;
    // The default folder is beside the program's own, wherever it is started from.
    EXPECT_EQ(reports::TemplatePath(QStringLiteral("..\\templates\\"), QString(),
                                    QStringLiteral("none.xlsx")),
              QDir::cleanPath(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../templates/none.xlsx")));
}

// Under the state's starting LEA type and period (budget BS1), type F lists 01, A, CEB and NEA in
// code order; SEL is left out because its ReqBudget is empty.
TEST_P(FormChooser, DisplayListsTheFormsOfTypeLeaTypeAndPeriodInOrder)
{
    auto* blank = window->findChild<QPushButton*>(QStringLiteral("cmdPrintBlank"));
    auto* open = window->findChild<QPushButton*>(QStringLiteral("cmdOpen"));
    window->Display(QStringLiteral("F"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fund Reports"));
    EXPECT_EQ(lines(), (QStringList{"01\tForm 01", "A\tForm A", "CEB\tForm CEB", "NEA\tForm NEA"}));
    EXPECT_FALSE(blank->isHidden());

    // Type R switches title and button text and hides the blank-print button; only USR has that
    // type.
    window->Display(QStringLiteral("R"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("User Reports"));
    EXPECT_EQ(open->text(), QStringLiteral("&Open Report"));
    EXPECT_TRUE(blank->isHidden());
    EXPECT_EQ(lines(), QStringList{"USR\tForm USR"});

    // A JPA in an interim period needs a JPA file and ReqInterim: A has the interim flag but no
    // JPA file, so only SEL remains.
    state.CurrentLEAType = QStringLiteral("J");
    state.CurrentPeriod = QStringLiteral("I2");
    window->Display(QStringLiteral("F"));
    EXPECT_EQ(open->text(), QStringLiteral("&Open Form"));
    EXPECT_FALSE(blank->isHidden());
    EXPECT_EQ(lines(), QStringList{"SEL\tForm SEL"}); // form A has no JPA file
}

// The chooser grows to show its longest title whole.
TEST_P(FormChooser, TheListShowsItsLongestTitleWhole)
{
    // The doubled quote escapes the apostrophe in SQL.
    database->execute(QStringLiteral(
        "update WEXO.FORM set Description = 'Health and Welfare/Workers'' Compensation "
        "Certification of the Agency' where Form = 'ASUP'"));
    // Shown first so the widgets have real sizes before the width comparison.
    window->show();
    window->Display(QStringLiteral("S"));
    // The viewport must be at least as wide as the widest row, so the long ASUP title is not cut
    // off.
    EXPECT_GE(list()->viewport()->width(), list()->sizeHintForColumn(0));
}

TEST_P(FormChooser, AnEmptyListSaysThatNoFormIsSetUpForTheAgencyTypeAndPeriod)
{
    auto* note = window->findChild<QLabel*>(QStringLiteral("lblNoForms"));
    ASSERT_NE(note, nullptr);
    window->Display(QStringLiteral("S"));
    ASSERT_EQ(lines(), QStringList{"ASUP\tForm ASUP"});
    EXPECT_TRUE(note->isHidden());

    // Each case empties the list for a different reason. No seeded form has ReqActuals, so period
    // A finds nothing. No form has a CountyFile, so type C finds nothing. ASUP has no ReqInterim,
    // so period I1 finds nothing.
    const struct
    {
        const char* leaType;
        const char* period;
        const char* type;
        const char* says;
    } cases[] = {
        {"D", "A", "S", "for a School District in the period Unaudited Actuals"},
        {"C", "BS1", "C", "for a County Office of Education in the period July 1 Budget"},
        {"J", "I1", "S", "for a Joint Powers Agency in the period First Interim"},
    };
    for (const auto& c : cases) {
        state.CurrentLEAType = QString::fromLatin1(c.leaType);
        state.CurrentPeriod = QString::fromLatin1(c.period);
        window->Display(QString::fromLatin1(c.type));
        EXPECT_TRUE(lines().isEmpty());
        // The note spells out the agency type and period in words; the code letters alone are not
        // enough.
        EXPECT_FALSE(note->isHidden()) << c.says;
        EXPECT_TRUE(note->text().startsWith(QStringLiteral("No form of this kind is set up ")));
        EXPECT_TRUE(note->text().contains(QString::fromLatin1(c.says)))
            << note->text().toStdString();
    }
    // Forms listed again, the note goes.
    state.CurrentLEAType = QStringLiteral("D");
    state.CurrentPeriod = QStringLiteral("BS1");
    window->Display(QStringLiteral("F"));
    EXPECT_FALSE(lines().isEmpty());
    EXPECT_TRUE(note->isHidden());
}

TEST_P(FormChooser, OpensEachFormWithItsWindowTemplateAndLock)
{
    window->Display(QStringLiteral("F"));
    select({"01"});
    // Form 01 with container 2 under type D becomes Report2, loaded from the template folder plus
    // its DistrictFile with its Sheet number.
    window->GetForm(false, false);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, ReportKind::Report2);
    const FormLoad& load = opened[0].second;
    EXPECT_EQ(load.formName, QStringLiteral("Form 01"));
    EXPECT_EQ(load.formSheet, 2);
    EXPECT_EQ(load.filename, QStringLiteral("/forms/01.vts"));
    EXPECT_FALSE(load.printBlank);
    // A numeric code is checked against nothing but still takes its lock.
    EXPECT_TRUE(locks.checks.isEmpty());
    // A numeric code gets no CheckLock call. Its SET call carries the LEA id 12345, period BS1 and
    // element FORM-<code>, with empty column code and year.
    EXPECT_EQ(locks.sets, QStringList{"SET|12345|BS1|FORM-01||"});

    locks.sets.clear();
    opened.clear();
    select({"A", "CEB"});
    // With both flags true each load has printBlank and hideReportWindow set. The file name gets
    // the BLANK prefix, and CEB's container 3 gives Report3.
    window->GetForm(true, true);
    EXPECT_EQ(openedCodes(), (QStringList{"A", "CEB"}));
    EXPECT_EQ(opened[0].second.filename, QStringLiteral("/forms/BLANKA.vts"));
    EXPECT_EQ(opened[1].first, ReportKind::Report3);
    EXPECT_TRUE(opened[1].second.printBlank && opened[1].second.hideReportWindow);
    // Blank forms neither check nor take locks.
    EXPECT_TRUE(locks.checks.isEmpty());
    EXPECT_TRUE(locks.sets.isEmpty());
}

// The form chooser's box for forms held elsewhere, listing the locks.
QString openFormsMessage(const QString& locks)
{
    return QStringLiteral("The following forms cannot be opened now; each line names the lock, "
                          "who holds it and since when, or why it could not be taken:") +
           locks +
           QStringLiteral("\r\n\r\nA form open in a window of this program is unlocked when you "
                          "close that window. Another user's lock stays until that user closes "
                          "the form; a lock left behind by a program that was stopped is released "
                          "at its holder's next start, or removed by the administrator. The "
                          "program never removes another user's lock.");
}

// A depends on CEB and 01, and CEB on A. CEB is held only in 2002, the year before the budget
// year, yet still blocks A, and the box lists it once despite the two-way dependency.
TEST_P(FormChooser, LockChecksCoverEveryYearOfThePeriodAndListPartnersOnce)
{
    dependency("A", "CEB");
    dependency("CEB", "A");
    dependency("A", "01");
    locks.held[QStringLiteral("FORM-CEB|2002")] = QStringLiteral("\r\nCEB in use by Pat");
    window->Display(QStringLiteral("F"));
    select({"A"});
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Sorry..."),
                               openFormsMessage(QStringLiteral("\r\nCEB in use by Pat")));
        window->GetForm(false, true);
    }
    EXPECT_TRUE(opened.empty());
    // When any lock is held no lock is set at all, not even for the selected form.
    EXPECT_TRUE(locks.sets.isEmpty());
    // Budget periods hold data sets of the budget and the actuals year.
    EXPECT_TRUE(locks.checks.contains(QStringLiteral("12345|2003|BS1||USERDATA")));
    EXPECT_TRUE(locks.checks.contains(QStringLiteral("12345|2002|BS1||IMPORT")));
    EXPECT_FALSE(locks.checks.contains(QStringLiteral("12345|2003|BS1||FORM-01")));
}

// A lock is written on every data set of the period, so the checks of both
// years find it: the box names it once.
TEST_P(FormChooser, ALockHeldOnBothYearsIsListedOnce)
{
    // The same holder text under both years must appear once in the box.
    for (const char* year : {"2002", "2003"})
        locks.held[QStringLiteral("FORM-A|") + QLatin1String(year)] =
            QStringLiteral("\r\nFORM-A.LOCKED by Ann : 12/13/2026 10:09:28 PM");
    window->Display(QStringLiteral("F"));
    select({"A"});
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        QStringLiteral("Sorry..."),
        openFormsMessage(QStringLiteral("\r\nFORM-A.LOCKED by Ann : 12/13/2026 10:09:28 PM")));
    window->GetForm(false, true);
    EXPECT_TRUE(opened.empty());
}

// A form open in another program holds its lock on each data set of the
// period, which lie in two years; the box names the holder once, with them.
TEST_P(FormChooser, AFormOpenElsewhereIsNamedOnceWithTheDataSetsItHolds)
{
    // Each entry supplies fiscal year, period and column code. The third repeats the second with
    // trailing spaces and adds no third data set to the box, so padded values count as equal. BB
    // reads as Budget and BE as Estimated Actuals.
    for (const char* dataSet : {"2003, 'BS1', 'BB'", "2002, 'BS1', 'BE'", "2002, 'BS1 ', 'BE '"})
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values ('12345', %1, 'FORM-A.LOCKED', "
                           "'Ann : 12/13/2026 10:09:28 PM')")
                .arg(QLatin1String(dataSet))));
    // The real program locks read the USERELEMENT rows; the window is rebuilt so its lock service
    // refers to them.
    programLocks = std::make_unique<ProgramLocks>(*database, state);
    window = chooser(programLocks->locks);
    window->Display(QStringLiteral("F"));
    select({"A"});
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        QStringLiteral("Sorry..."),
        openFormsMessage(QStringLiteral("\r\nFORM-A.LOCKED by Ann : 12/13/2026 10:09:28 PM "
                                        "(Budget 2003, Estimated Actuals 2002)")));
    window->GetForm(false, true);
    EXPECT_TRUE(opened.empty());
}

TEST_P(FormChooser, ALockedFormEndsTheWalkAfterTheFormsBeforeIt)
{
    // Held only in 2003, the budget year.
    locks.held[QStringLiteral("FORM-CEB|2003")] = QStringLiteral("\nCEB locked");
    window->Display(QStringLiteral("F"));
    select({"01", "A", "CEB", "NEA"});
    ScopedDialogScript dialogs;
    // Opening runs in list order and stops at the first locked form: 01 and A open, CEB is
    // refused, and NEA after it is never reached.
    dialogs->expectMessage(QStringLiteral("Sorry..."), ui::TextMatch::contains("CEB locked"));
    window->GetForm(false, true);
    EXPECT_EQ(openedCodes(), (QStringList{"01", "A"}));
}

TEST_P(FormChooser, FormsThatCannotBeShownTakeNoLock)
{
    window->Display(QStringLiteral("F"));
    {
        // Selected in reverse, but the walk follows list order, so A (container 1) opens before
        // NEA, whose container 9 has no window kind.
        select({"NEA", "A"});
        ScopedDialogScript dialogs;
        dialogs->expectMessage(state.AppTitle, QStringLiteral("VB Container Type not found"));
        window->GetForm(false, false);
    }
    // The walk ends at the unknown container; form A (before it) opened.
    EXPECT_EQ(openedCodes(), QStringList{"A"});
    // Only A took a lock; NEA was stopped before any lock was set.
    EXPECT_EQ(locks.sets, QStringList{"SET|12345|BS1|FORM-A||"});

    // An LEA type without template files opens nothing and goes on.
    locks.sets.clear();
    opened.clear();
    // Type X selects no file column, so neither form has a template file; nothing opens, no lock
    // is set, and no box is scripted.
    state.CurrentLEAType = QStringLiteral("X");
    select({"01", "A"});
    window->GetForm(false, false);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(locks.sets.isEmpty());
}

// On a database the user may only read, a form lock cannot be taken: the
// box of a form open elsewhere says why, once, and no window opens, whether
// or not the form's code is checked first.
TEST_P(FormChooser, AFormLockTheDatabaseRefusesOpensNothing)
{
    // Locks on the engine under test, on a database the user may only read.
    ReadOnlyLocks readOnly(*database, GetParam(), state);
    WexoForms chooser(state, *db, readOnly.locks, [this](ReportKind kind, const FormLoad& load) {
        opened.push_back({kind, load});
        return true;
    });
    chooser.Display(QStringLiteral("F"));
    auto* formList = chooser.findChild<QListWidget*>(QStringLiteral("FormList"));
    // A is checked for locks first and 01, being numeric, is not. Each must still show the refusal
    // for its own FORM-<code>.LOCKED element and open nothing.
    for (const char* code : {"01", "A"}) {
        SCOPED_TRACE(code);
        for (int i = 0; i < formList->count(); ++i)
            formList->item(i)->setSelected(formList->item(i)->text().section(u'\t', 0, 0) ==
                                           QLatin1String(code));
        ScopedDialogScript dialogs;
        dialogs->expectMessage(
            QStringLiteral("Sorry..."),
            ui::TextMatch::contains(QStringLiteral("or why it could not be taken:\r\nFORM-") +
                                    QLatin1String(code) +
                                    QStringLiteral(".LOCKED could not be taken: ")));
        chooser.GetForm(false, false);
        EXPECT_TRUE(opened.empty());
    }
    // No lock row was left behind by either refused attempt.
    EXPECT_EQ(database
                  ->value(database->sql(QStringLiteral(
                      "select count(*) from WEXO.USERELEMENT where elementCODES like 'FORM-%'")))
                  .toInt(),
              0);
}

TEST_P(FormChooser, OpenTakesExactlyOneForm)
{
    window->Display(QStringLiteral("F"));
    select({"01", "A"});
    {
        ScopedDialogScript dialogs;
        // Two selected forms bring a box and open nothing; Open with nothing selected opens
        // nothing and shows no box.
        dialogs->expectMessage(QStringLiteral("Select One..."),
                               QStringLiteral("Please select only one form to open"));
        window->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
    }
    EXPECT_TRUE(opened.empty());
    select({});
    window->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
    EXPECT_TRUE(opened.empty());
    select({"A"});
    window->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
    EXPECT_EQ(openedCodes(), QStringList{"A"});
    // Open shows the report window, unlike the hidden loads of a blank print.
    EXPECT_FALSE(opened[0].second.hideReportWindow);
}

// One instance per engine from allEngines, each named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, FormChooser, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

} // namespace
