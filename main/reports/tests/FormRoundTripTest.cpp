#include "db/tests/TestDatabase.h"
#include "main/reports/WexoReport1.h"
#include "main/reports/tests/ReportDatabaseTest.h"
#include "main/reports/tests/ReportTestLocks.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace wexo;
using reports::test::NoLocks;
using reports::test::ReportDatabaseTest;
using wexo::ui::ScopedDialogScript;

namespace {

// The sample entry form of the sample agency: figures typed, a designation
// row, a data column and a staff line added, saved, and read back in a new
// window.
class FormRoundTrip : public ReportDatabaseTest
{
protected:
    void SetUp() override
    {
        ReportDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        state.BudgetFY = QStringLiteral("2003");
        state.ActualsFY = QStringLiteral("2002");
        state.InterimFY = QStringLiteral("2003");
    }

    reports::WexoReport1* open()
    {
        auto* window = new reports::WexoReport1(state, *db);
        window->setLockService(&locks);
        window->engine().setMainWindow(&mainWindow);
        EXPECT_TRUE(ui::CallByName::invoke(
            window, QStringLiteral("LoadBook"),
            {QStringLiteral("General Fund Entries"), QStringLiteral("01ENT"), 1,
             QStringLiteral(WEXO_TEMPLATES_DIR "/01ENT.xlsx"), false, false, false, false}));
        return window;
    }
    void click(QWidget* window, const char* button)
    {
        window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    QString element(const QString& code)
    {
        return db->GetUserElement(QStringLiteral("2003"), QStringLiteral("BB"), code, QString(),
                                  QString(), "ValueData");
    }

    NoLocks locks;
    QObject mainWindow;
};

INSTANTIATE_TEST_SUITE_P(Engines, FormRoundTrip, ::testing::ValuesIn(db::test::allEngines()),
                         [](const auto& info) { return db::test::engineName(info.param); });

TEST_P(FormRoundTrip, EverythingTypedAndAddedComesBack)
{
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                       "elementCODES, valueDATA) values ('12345', 2003, 'BS1', 'BB', "
                       "'01SUM.PREPARER', 'Someone'), ('12345', 2003, 'BS1', 'BB', "
                       "'01ENT.ADJUSTMENTS', '10')")));
    ScopedDialogScript dialogs;
    QPointer<reports::WexoReport1> first = open();
    sheet::F1Book* control = first->F1Book1();
    sheet::Sheet& sheet = control->book().current();
    ASSERT_EQ(sheet.shownText(2, 2), QStringLiteral("01ENT: General Fund Entries"));
    sheet.setText(4, 3, QStringLiteral("Pat Doe"));
    sheet.setText(6, 3, QStringLiteral("42"));
    sheet.setText(7, 3, QStringLiteral("1500"));
    sheet.setText(8, 4, QStringLiteral("5"));
    // A designation row (row 12, titled in B) and a data column (E, titled
    // in row 5); the cell where they cross is an entry cell of its own.
    click(first, "cmdInsertRow");
    EXPECT_EQ(sheet.activeRow(), 12);
    sheet.setText(12, 2, QStringLiteral("Reserve for books"));
    sheet.setText(12, 3, QStringLiteral("300"));
    click(first, "cmdInsertCol");
    sheet.setText(5, 5, QStringLiteral("Next year"));
    sheet.setText(12, 5, QStringLiteral("77"));
    // A staff line after the base row, which moved down with the new row.
    control->book().clickObject(QStringLiteral("AddStaff"));
    EXPECT_EQ(sheet.shownText(22, 2), QStringLiteral("Staff line 001"));
    sheet.setText(22, 3, QStringLiteral("50000"));
    control->setModified(true);

    click(first, "cmdApply");
    EXPECT_FALSE(control->isModified());
    EXPECT_EQ(element(QStringLiteral("01ENT.TEACHERS")), QStringLiteral("42"));
    EXPECT_EQ(element(QStringLiteral("01ENT.ADJUSTMENTS")), QStringLiteral(" 15"));
    EXPECT_EQ(element(QStringLiteral("01ENT.1.R.001.HEADING")),
              QStringLiteral("Reserve for books"));
    EXPECT_EQ(element(QStringLiteral("01ENT.1.C.001.HEADING")), QStringLiteral("Next year"));
    // A cell whose directive the load kept in a name gives its text, one
    // found in the sheet the text it shows.
    EXPECT_EQ(element(QStringLiteral("01ENT.1.R.001.C.001")), QStringLiteral("77.00"));
    EXPECT_EQ(element(QStringLiteral("01ENT.STAFF.COUNT")), QStringLiteral("1"));
    EXPECT_EQ(element(QStringLiteral("01SUM.PREPARER")), QStringLiteral("Pat Doe"));
    EXPECT_FALSE(element(QStringLiteral("01ENT.DATETIME.LAST.SAVED")).isEmpty());
    EXPECT_EQ(element(QStringLiteral("TRC.VALID")), QStringLiteral("FALSE"));
    // The hidden staff line's "{LINE}" directives belong to no line: no
    // junk element is written for them.
    EXPECT_EQ(database
                  ->value(database->sql(QStringLiteral(
                      "select count(*) from WEXO.USERELEMENT where elementCODES like '%{%'")))
                  .toInt(),
              0);
    EXPECT_TRUE(first->close());

    QPointer<reports::WexoReport1> second = open();
    const sheet::Sheet& again = second->F1Book1()->book().current();
    const std::pair<std::pair<int, int>, const char*> expected[] = {
        {{4, 3}, "Pat Doe"},
        {{6, 3}, "42.00"},
        {{7, 3}, "1,500.00"},
        {{8, 3}, "15.00"},
        {{12, 2}, "Reserve for books"},
        {{12, 3}, "300.00"},
        {{14, 3}, "300.00"}, // the total of the designations grew with them
        {{5, 5}, "Next year"},
        {{12, 5}, "77.00"},
        {{20, 3}, "1"},
        {{22, 2}, "Staff line 001"},
        {{22, 3}, "50,000.00"},
    };
    for (const auto& [cell, text] : expected)
        EXPECT_EQ(again.shownText(cell.first, cell.second).toStdString(), text)
            << cell.first << "," << cell.second;
    EXPECT_TRUE(again.isRowHidden(17));
    EXPECT_FALSE(second->F1Book1()->isModified());
    EXPECT_TRUE(second->close());
    dialogs.verify();
}

// An amount typed to be added (row 8 adds column D to the stored
// adjustments, which column C shows; row 9 adds it to ledger object 8590,
// whose sum C9 shows) is added once: the save that stores it spends it, and
// the form then shows the sum the database holds, as the form opened again
// does, however many saves follow (the Yes of the close prompt included).
TEST_P(FormRoundTrip, AnAmountAddedIsAddedOnce)
{
    struct Step
    {
        std::vector<std::pair<std::pair<int, int>, const char*>> typed;
        bool closeWithYes; // else the Save button
        const char* adjustments;
        const char* ledger8590;
        const char* shown; // C8|D8|C9|D9
    };
    const Step steps[] = {
        {{{{8, 4}, "5"}}, false, "15", "0", "15.00||0.00|"},
        {{{{6, 3}, "41"}}, false, "15", "0", "15.00||0.00|"},
        {{}, false, "15", "0", "15.00||0.00|"},
        {{{{9, 4}, "100"}, {{8, 4}, "2.5"}}, false, "17.5", "100", "17.50||100.00|"},
        {{{{6, 3}, "42"}}, true, "17.5", "100", "17.50||100.00|"},
    };
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                       "elementCODES, valueDATA) values ('12345', 2003, 'BS1', 'BB', "
                       "'01ENT.ADJUSTMENTS', '10')")));
    const auto number = [](const QString& text) {
        return QString::number(text.trimmed().toDouble()).toStdString();
    };
    const auto ledger = [&] {
        return number(db::ValueText(database->value(database->sql(QStringLiteral(
            "select coalesce(sum(valueDATA), 0) from WEXO.USERGL where fiscalyear = 2003 and "
            "ColCode = 'BB' and account = '0100000000000008590'")))));
    };
    const auto shown = [](reports::WexoReport1* w) {
        const sheet::Sheet& s = w->F1Book1()->book().current();
        return QStringList{s.shownText(8, 3), s.shownText(8, 4), s.shownText(9, 3),
                           s.shownText(9, 4)}
            .join(u'|')
            .toStdString();
    };
    ScopedDialogScript dialogs;
    QPointer<reports::WexoReport1> window = open();
    int count = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++count);
        sheet::Sheet& sheet = window->F1Book1()->book().current();
        for (const auto& [cell, text] : step.typed)
            sheet.setText(cell.first, cell.second, QString::fromLatin1(text));
        window->F1Book1()->setModified(true);
        if (step.closeWithYes) {
            dialogs->expectMessage(QStringLiteral("Modified..."), ui::TextMatch::any())
                .answer(ui::Answer::Yes);
            EXPECT_TRUE(window->close());
        } else {
            click(window, "cmdApply");
            EXPECT_EQ(shown(window), step.shown);
            EXPECT_FALSE(window->F1Book1()->isModified());
        }
        EXPECT_EQ(number(element(QStringLiteral("01ENT.ADJUSTMENTS"))), step.adjustments);
        EXPECT_EQ(ledger(), step.ledger8590);
        QPointer<reports::WexoReport1> again = open();
        EXPECT_EQ(shown(again), step.shown);
        EXPECT_TRUE(again->close());
    }
    dialogs.verify();
}

// The preparer typed while working in one data set is given to the summary
// form of that data set only: the summaries of the agency's other periods,
// years and columns, and those of other agencies, keep their own.
TEST_P(FormRoundTrip, PreparerGoesToTheSummaryOfItsOwnDataSetOnly)
{
    const char* const dataSets[] = {
        "'12345', 2003, 'BD1', 'BB'", "'12345', 2003, 'BS1', 'BB'", "'12345', 2003, 'I1', 'BB'",
        "'12345', 2002, 'BD1', 'BB'", "'12345', 2003, 'BD1', 'BE'", "'12346', 2003, 'BD1', 'BB'",
    };
    for (const char* dataSet : dataSets)
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values (%1, '01SUM.PREPARER', 'Someone')")
                .arg(QLatin1String(dataSet))));
    state.CurrentPeriod = QStringLiteral("BD1");
    ScopedDialogScript dialogs;
    QPointer<reports::WexoReport1> window = open();
    window->F1Book1()->book().current().setText(4, 3, QStringLiteral("Pat Doe"));
    window->F1Book1()->setModified(true);
    click(window, "cmdApply");
    EXPECT_TRUE(window->close());
    dialogs.verify();
    QStringList preparers;
    const auto rs = db->GetRecordset(database->sql(QStringLiteral(
        "select leaid, fiscalyear, period, ColCode, valueDATA from WEXO.USERELEMENT where "
        "elementCODES = '01SUM.PREPARER' order by leaid, fiscalyear, period, ColCode")));
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList row;
        for (int field = 0; field < 5; ++field)
            row << rs->Value(field).toString().trimmed();
        preparers << row.join(u' ');
    }
    EXPECT_EQ(preparers, (QStringList{"12345 2002 BD1 BB Someone", "12345 2003 BD1 BB Pat Doe",
                                      "12345 2003 BD1 BE Someone", "12345 2003 BS1 BB Someone",
                                      "12345 2003 I1 BB Someone", "12346 2003 BD1 BB Someone"}))
        << preparers.join(u'\n').toStdString();
}

} // namespace
