#include "ServiceDatabase.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QTemporaryDir>
#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <thread>

using namespace wexo;
using namespace wexo::test;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

const QDateTime TakenAt(QDate(2002, 7, 1), QTime(15, 5, 4));
const QString TakenAtText = QStringLiteral("07/01/2002 03:05:04 PM");

class WexoUtilitiesLocksTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        if (IsSkipped())
            return;
        useLockSwitch(program, true);
    }

    static void useLockSwitch(LinkedServices& services, bool on)
    {
        services.vars->setCommandLine(on ? QStringLiteral("wexomain /LOCK /debug")
                                         : QStringLiteral("wexomain /debug"));
        services.utils->setClock([] { return TakenAt; });
    }

    // The lock rows: fiscal year, column code, element code and value.
    QList<QStringList> lockRows()
    {
        return database->rows(QStringLiteral(
            "select fiscalyear, ColCode, elementCODES, valueDATA from {P}USERELEMENT "
            "where elementCODES like '%.LOCKED' order by fiscalyear, ColCode, elementCODES"));
    }

    QString set(LinkedServices& services, const QString& period, const QString& colCode = {},
                const QString& year = {})
    {
        return services.utils->SetOrReleaseLock(QStringLiteral("SET"), QStringLiteral("12345"),
                                                period, QStringLiteral("IMPORT"), colCode, year);
    }
    QString release(LinkedServices& services, const QString& period, const QString& colCode = {},
                    const QString& year = {})
    {
        return services.utils->SetOrReleaseLock(QStringLiteral("RELEASE"), QStringLiteral("12345"),
                                                period, QStringLiteral("IMPORT"), colCode, year);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, WexoUtilitiesLocksTest,
                         ::testing::ValuesIn(db::test::allEngines()), engineTestName);

// Which data sets a lock of a period covers, and that lock rows are written
// only with "/LOCK" while a release deletes them in any case.
TEST_P(WexoUtilitiesLocksTest, PeriodsSwitchAndLockTypes)
{
    ScopedDialogScript dialogs;
    struct Case
    {
        const char* period;
        const char* colCode;
        const char* year;
        QList<std::pair<const char*, const char*>> dataSets;
    };
    const Case cases[] = {
        {"BS1", "", "", {{"2002", "BE"}, {"2003", "BB"}}},
        {"BD1", "", "", {{"2002", "BE"}, {"2003", "BB"}}},
        {"BD2", "", "", {{"2002", "BA"}, {"2002", "BE"}, {"2003", "BB"}}},
        {"A", "", "", {{"2002", "BA"}, {"2003", "BB"}}},
        {"I2", "", "", {{"2003", "IA"}, {"2003", "IB"}, {"2003", "IO"}, {"2003", "IP"}}},
        {"X", "", "", {}},
        {"bd2", "", "", {}},
        {"A", "BE", "2001", {{"2001", "BE"}}},
    };
    for (const Case& c : cases) {
        for (const bool lockSwitch : {true, false}) {
            SCOPED_TRACE(std::string(c.period) + "/" + c.colCode + (lockSwitch ? " /LOCK" : ""));
            useLockSwitch(program, lockSwitch);
            const QString period = QString::fromLatin1(c.period);
            EXPECT_EQ(
                set(program, period, QString::fromLatin1(c.colCode), QString::fromLatin1(c.year)),
                QString());
            QList<QStringList> expected;
            if (lockSwitch) {
                for (const auto& [year, colCode] : c.dataSets)
                    expected.append({year, colCode, "IMPORT.LOCKED", "Tester : " + TakenAtText});
            }
            EXPECT_EQ(lockRows(), expected);
            // A release deletes the rows with or without the switch.
            useLockSwitch(program, !lockSwitch);
            EXPECT_EQ(release(program, period, QString::fromLatin1(c.colCode),
                              QString::fromLatin1(c.year)),
                      QString());
            EXPECT_TRUE(lockRows().isEmpty());
        }
    }
}

// A program whose database refuses writes takes no lock and says why once,
// for all data sets of the period; releasing what it never took writes
// nothing and shows nothing, with or without "/LOCK".
TEST_P(WexoUtilitiesLocksTest, ReadOnlyDatabaseRefusesOnceAndReleasesQuietly)
{
    ScopedDialogScript dialogs;
    program.connection->Execute(database->engine() == TestEngine::SQLite
                                    ? QStringLiteral("PRAGMA query_only = ON")
                                    : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION "
                                                     "READ ONLY"));
    for (const bool lockSwitch : {true, false}) {
        SCOPED_TRACE(lockSwitch ? "/LOCK" : "no /LOCK");
        useLockSwitch(program, lockSwitch);
        const QString refused = set(program, QStringLiteral("BD2"));
        if (lockSwitch) {
            EXPECT_TRUE(
                refused.startsWith(QStringLiteral("\r\nIMPORT.LOCKED could not be taken: ")))
                << refused.toStdString();
            EXPECT_EQ(refused.count(QStringLiteral("\r\n")), 1);
        } else {
            EXPECT_EQ(refused, QString());
        }
        EXPECT_EQ(release(program, QStringLiteral("BD2")), QString());
        EXPECT_TRUE(lockRows().isEmpty());
    }
}

TEST_P(WexoUtilitiesLocksTest, SwitchInSmallLettersWritesNothing)
{
    program.vars->setCommandLine(QStringLiteral("wexomain /lock"));
    set(program, QStringLiteral("A"));
    EXPECT_TRUE(lockRows().isEmpty());
}

TEST_P(WexoUtilitiesLocksTest, HolderRefreshesItsOwnLock)
{
    set(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002"));
    program.utils->setClock([] { return TakenAt.addSecs(3600); });
    EXPECT_EQ(set(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QString());
    EXPECT_EQ(lockRows(), QList<QStringList>({{"2002", "BA", "IMPORT.LOCKED",
                                               "Tester : 07/01/2002 04:05:04 PM"}}));
}

// Another user's lock is neither taken over nor released; taking it reports
// who holds it, once, with the data sets held.
TEST_P(WexoUtilitiesLocksTest, AnotherUsersLockStays)
{
    ScopedDialogScript dialogs;
    LinkedServices other = database->connect(QStringLiteral("Other"));
    useLockSwitch(other, true);
    ASSERT_EQ(set(program, QStringLiteral("A")), QString());
    const QList<QStringList> held = lockRows();
    ASSERT_EQ(held.size(), 2);

    const QString holder = QStringLiteral("IMPORT.LOCKED by Tester : ") + TakenAtText;
    EXPECT_EQ(set(other, QStringLiteral("A")),
              QStringLiteral("\r\n") + holder +
                  QStringLiteral(" (Budget 2003, Unaudited Actuals 2002)"));
    EXPECT_EQ(release(other, QStringLiteral("A")), QString());
    useLockSwitch(other, false);
    EXPECT_EQ(release(other, QStringLiteral("A")), QString());
    EXPECT_EQ(lockRows(), held);
    EXPECT_EQ(other.utils->CheckLock(QStringLiteral("12345"), QStringLiteral("2003"),
                                     QStringLiteral("A")),
              QStringLiteral("\r\n") + holder + QStringLiteral(" (Budget 2003)"));

    EXPECT_EQ(release(program, QStringLiteral("A")), QString());
    EXPECT_TRUE(lockRows().isEmpty());
    useLockSwitch(other, true);
    EXPECT_EQ(set(other, QStringLiteral("A")), QString());
    EXPECT_EQ(lockRows().value(0).value(3), QStringLiteral("Other : ") + TakenAtText);
}

// A row whose value is empty (or null) is no lock: anybody may take it.
TEST_P(WexoUtilitiesLocksTest, EmptyRowIsNoLock)
{
    for (const char* value : {"''", "NULL"}) {
        SCOPED_TRACE(value);
        database->run({QStringLiteral("delete from {P}USERELEMENT"),
                       QStringLiteral("insert into {P}USERELEMENT values ('12345', 2002, 'A', "
                                      "'BA', 'IMPORT.LOCKED', %1)")
                           .arg(QLatin1String(value))});
        EXPECT_EQ(program.utils->CheckLock(QStringLiteral("12345"), QStringLiteral("2002"),
                                           QStringLiteral("A")),
                  QString());
        EXPECT_EQ(set(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
                  QString());
        EXPECT_EQ(lockRows().value(0).value(3), QStringLiteral("Tester : ") + TakenAtText);
        release(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002"));
    }
}

TEST_P(WexoUtilitiesLocksTest, CheckLockListsEachLockOnce)
{
    database->run({
        QStringLiteral("insert into {P}USERELEMENT values ('12345', 2003, 'A', 'BB', "
                       "'IMPORT.LOCKED', 'Ann : x')"),
        QStringLiteral("insert into {P}USERELEMENT values ('12345', 2003, ' A ', 'BA ', "
                       "'IMPORT.LOCKED', 'Ann : x')"),
        QStringLiteral("insert into {P}USERELEMENT values ('12345', 2003, 'A', 'BA', "
                       "'FORM-CEFB.LOCKED', 'Bob : y')"),
        QStringLiteral("insert into {P}USERELEMENT values ('12345', 2003, 'A', 'BA', "
                       "'EXPORT.LOCKED', '')"),
        QStringLiteral("insert into {P}USERELEMENT values ('12345', 2003, 'A', 'BA', "
                       "'SE.FED.CONT', 'Carl : z')"),
        QStringLiteral("insert into {P}USERELEMENT values ('12345', 2002, 'A', 'BA', "
                       "'USERDATA.LOCKED', 'Dan : w')"),
    });
    const auto check = [this](const char* colCode, const char* name) {
        return program.utils->CheckLock(QStringLiteral("12345"), QStringLiteral("2003"),
                                        QStringLiteral("A"), QString::fromLatin1(colCode),
                                        QString::fromLatin1(name));
    };
    EXPECT_EQ(check("", ""),
              QStringLiteral("\r\nFORM-CEFB.LOCKED by Bob : y (Unaudited Actuals 2003)"
                             "\r\nIMPORT.LOCKED by Ann : x (Unaudited Actuals 2003, Budget 2003)"));
    EXPECT_EQ(check("BB", ""), QStringLiteral("\r\nIMPORT.LOCKED by Ann : x (Budget 2003)"));
    EXPECT_EQ(check("", "FORM-CEFB"),
              QStringLiteral("\r\nFORM-CEFB.LOCKED by Bob : y (Unaudited Actuals 2003)"));
    EXPECT_EQ(check("", "EXPORT"), QString());
}

// The lists of several checks (one per year of a period, say) name each
// holder once, with the data sets of all; a line that names no data set
// stands once.
TEST(LockLists, JoinedListsNameEachHolderOnce)
{
    struct Case
    {
        const char* list;
        const char* more;
        const char* joined;
    };
    const Case cases[] = {
        {"", "", ""},
        {"", "\r\nA.LOCKED by Ann : x (Budget 2003)", "\r\nA.LOCKED by Ann : x (Budget 2003)"},
        {"\r\nA.LOCKED by Ann : x (Budget 2003)",
         "\r\nA.LOCKED by Ann : x (Unaudited Actuals 2002)",
         "\r\nA.LOCKED by Ann : x (Budget 2003, Unaudited Actuals 2002)"},
        {"\r\nA.LOCKED by Ann : x (Budget 2003)\r\nB.LOCKED by Bob : y (Budget 2003)",
         "\r\nB.LOCKED by Bob : y (Budget 2003, Estimated Actuals 2002)",
         "\r\nA.LOCKED by Ann : x (Budget 2003)"
         "\r\nB.LOCKED by Bob : y (Budget 2003, Estimated Actuals 2002)"},
        {"\r\nA.LOCKED by Ann : x (Budget 2003)", "\r\nA.LOCKED by Ann : z (Budget 2003)",
         "\r\nA.LOCKED by Ann : x (Budget 2003)\r\nA.LOCKED by Ann : z (Budget 2003)"},
        {"\r\nA.LOCKED could not be taken: read-only", "\r\nA.LOCKED could not be taken: read-only",
         "\r\nA.LOCKED could not be taken: read-only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            WexoUtilities::JoinLockLists(QString::fromLatin1(c.list), QString::fromLatin1(c.more)),
            QString::fromLatin1(c.joined))
            << c.list << " + " << c.more;
}

// A release with a column code and no year acts on the year the period
// gives that column code; taking with a year that is not four digits is
// refused with a message.
TEST_P(WexoUtilitiesLocksTest, ReleaseWithoutAYearAndTakeWithABadOne)
{
    ScopedDialogScript dialogs;
    set(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002"));
    ASSERT_EQ(lockRows().size(), 1);
    EXPECT_EQ(release(program, QStringLiteral("A"), QStringLiteral("BA"), QString()), QString());
    EXPECT_TRUE(lockRows().isEmpty());
    EXPECT_EQ(program.utils->CheckLock(QStringLiteral("12345"), QString(), QStringLiteral("A")),
              QString());

    for (const char* year : {"", "03", "2003x"}) {
        dialogs->expectMessage("SetOrReleaseLock", TextMatch::contains("four digits"));
        EXPECT_TRUE(
            set(program, QStringLiteral("A"), QStringLiteral("BB"), QString::fromLatin1(year))
                .contains(QStringLiteral("four digits")))
            << year;
    }
    EXPECT_TRUE(lockRows().isEmpty());
}

// A lock stored with blanks around its period or column code is the same
// lock to every statement: nobody else takes it.
TEST_P(WexoUtilitiesLocksTest, PaddedLockRowIsTheSameLock)
{
    ScopedDialogScript dialogs;
    database->run({QStringLiteral("insert into {P}USERELEMENT values ('12345', 2002, 'A ', ' BA', "
                                  "'IMPORT.LOCKED', 'Ann : x')")});
    for (const char* period : {"A", "A ", " A"}) {
        for (const char* colCode : {"BA", "BA ", " BA"}) {
            EXPECT_EQ(set(program, QString::fromLatin1(period), QString::fromLatin1(colCode),
                          QStringLiteral("2002")),
                      QStringLiteral("\r\nIMPORT.LOCKED by Ann : x (Unaudited Actuals 2002)"))
                << '"' << period << "\" \"" << colCode << '"';
        }
    }
    EXPECT_EQ(release(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QString());
    EXPECT_EQ(lockRows(), QList<QStringList>({{"2002", " BA", "IMPORT.LOCKED", "Ann : x"}}));
}

// Two programs of one user are two holders: neither takes over nor
// releases the other's lock.
TEST_P(WexoUtilitiesLocksTest, SecondProgramOfTheSameUserIsAnotherHolder)
{
    ScopedDialogScript dialogs;
    LinkedServices second = database->connect(QStringLiteral("Tester"));
    useLockSwitch(second, true);
    ASSERT_EQ(set(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QString());
    const QList<QStringList> held = lockRows();
    EXPECT_EQ(set(second, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QStringLiteral("\r\nIMPORT.LOCKED by Tester : ") + TakenAtText +
                  QStringLiteral(" (Unaudited Actuals 2002)"));
    EXPECT_EQ(release(second, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QString());
    EXPECT_EQ(lockRows(), held);
    EXPECT_EQ(release(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QString());
    EXPECT_TRUE(lockRows().isEmpty());
}

// A program that ended without releasing its locks leaves a record; the
// next start releases those rows, but never those of a running program.
// The data source's name is compared without regard to case, as the name
// is looked up: a start under another spelling of it is on the same
// database.
TEST_P(WexoUtilitiesLocksTest, LocksOfAnEndedProgramAreReleasedAtTheNextStart)
{
    ScopedDialogScript dialogs;
    QTemporaryDir folder;
    const auto startedAs = [](LinkedServices& services, const QString& source) {
        services.vars->setCurrentConnectString(
            QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + source +
            QStringLiteral(";DOVIZARE;;WEXO."));
    };
    startedAs(program, QStringLiteral("wexo_shared"));
    LinkedServices running = database->connect(QStringLiteral("Tester"));
    useLockSwitch(running, true);
    startedAs(running, QStringLiteral("wexo_shared"));
    ASSERT_EQ(running.utils->ReleaseLocksOfEndedPrograms(folder.path()), 0);
    ASSERT_EQ(set(running, QStringLiteral("A"), QStringLiteral("BB"), QStringLiteral("2003")),
              QString());
    {
        LinkedServices ended = database->connect(QStringLiteral("Tester"));
        useLockSwitch(ended, true);
        startedAs(ended, QStringLiteral("WEXO_SHARED"));
        ASSERT_EQ(ended.utils->ReleaseLocksOfEndedPrograms(folder.path()), 0);
        ASSERT_EQ(set(ended, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
                  QString());
    } // ends without a release
    ASSERT_EQ(lockRows().size(), 2);

    ASSERT_EQ(program.utils->ReleaseLocksOfEndedPrograms(folder.path()), 0);
    EXPECT_EQ(lockRows(),
              QList<QStringList>({{"2003", "BB", "IMPORT.LOCKED", "Tester : " + TakenAtText}}))
        << "the running program keeps its lock";
    EXPECT_EQ(set(program, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")),
              QString());
}

// A take that finds the lock held, by a holder that lets go before it can
// be named, tries again: a program that is told the lock is free holds it.
TEST_P(WexoUtilitiesLocksTest, TakeFreedWhileRefusedIsRetried)
{
    ScopedDialogScript dialogs;
    // SQLite does not queue waiting writers: the holder leaves the other a
    // turn there, and fewer rounds keep the test short.
    const bool sqlite = GetParam() == db::test::TestEngine::SQLite;
    const int rounds = sqlite ? 30 : 100;
    std::atomic<bool> done = false;
    std::thread holder([&] {
        LinkedServices ann = database->connect(QStringLiteral("Ann"));
        useLockSwitch(ann, true);
        while (!done) {
            set(ann, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002"));
            release(ann, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002"));
            if (sqlite)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    LinkedServices bob = database->connect(QStringLiteral("Bob"));
    useLockSwitch(bob, true);
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
        if (!set(bob, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002")).isEmpty())
            continue;
        const QList<QStringList> rows = lockRows();
        if (rows.size() != 1 || !rows[0][3].startsWith(QStringLiteral("Bob : ")))
            ++wrong;
        release(bob, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2002"));
    }
    done = true;
    holder.join();
    EXPECT_EQ(wrong, 0) << "times told the lock was free without holding it";
}

// Two programs on their own connections take the same locks at the same
// moment: each lock ends up with exactly one of them, and each knows
// whether it got it.
TEST_P(WexoUtilitiesLocksTest, TwoProgramsRacingForOneLock)
{
    ScopedDialogScript dialogs;
    constexpr int Locks = 20;
    // One user name: the programs, not their users, hold locks.
    const QStringList users{QStringLiteral("Ann"), QStringLiteral("Ann")};
    std::array<std::array<bool, Locks>, 2> won{};
    std::barrier start(2);
    const auto race = [&](int who) {
        LinkedServices services = database->connect(users[who]);
        useLockSwitch(services, true);
        for (int i = 0; i < Locks; ++i) {
            start.arrive_and_wait();
            won[who][i] = services.utils
                              ->SetOrReleaseLock(QStringLiteral("SET"), QStringLiteral("12345"),
                                                 QStringLiteral("A"), QStringLiteral("L%1").arg(i),
                                                 QStringLiteral("BA"), QStringLiteral("2002"))
                              .isEmpty();
        }
    };
    std::thread ann(race, 0);
    std::thread bob(race, 1);
    ann.join();
    bob.join();

    const QList<QStringList> rows = lockRows();
    ASSERT_EQ(rows.size(), Locks);
    for (const QStringList& row : rows) {
        const int i = row[2].mid(1).section(u'.', 0, 0).toInt();
        SCOPED_TRACE(row[2].toStdString());
        EXPECT_NE(won[0][i], won[1][i]);
        EXPECT_TRUE(row[3].startsWith(QStringLiteral("Ann : ")));
    }
}

} // namespace
