/*
 * Fixture helpers for the recalculation tests, all writing for LEA 12345. SetUp adds a fixed clock
 * and the LEA row on top of ServiceTest's database. post, queue and element insert ledger,
 * import-log and element rows by filling SQL templates. ledger, queued, elements and everything
 * read rows back as text in a fixed order. FakeProgress is a progress window that counts its show
 * and hide events.
 */
#include "RecalculationFixture.h"

namespace wexo::test {

void RecalculationTest::SetUp()
{
    ServiceTest::SetUp();
    // When ServiceTest skipped the engine, database is null and none of the inserts may run.
    if (!database)
        return;
    // A fixed moment makes any date or time the services write predictable.
    setClock(QDateTime(QDate(2003, 7, 1), QTime(15, 5, 4)));
    database->run({QStringLiteral("insert into {P}LEA (LEAID, Name, CCode, LEAType, "
                                  "DistrictType) values ('12345', 'Alder Unified', '01', 'D', "
                                  "'54')")});
}

void RecalculationTest::post(const QList<Posting>& rows)
{
    QStringList statements;
    for (const Posting& r : rows) {
        // The account is cut by position into fund (2 characters), resource (4), project year (1),
        // goal (4), function (4) and object (4); account("01", "0000", "9780") gives 01, 0000, 0,
        // 0000, 0000, 9780.
        const QString& a = r.account;
        // Placeholders fill in three arg calls: the year takes %1, the next eight strings %2 to
        // %9, the last three %10 to %12, since each multi-argument call fills the lowest remaining
        // numbers.
        statements.append(
            QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, account, "
                           "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, "
                           "objectCODE, valueDATA, importflag) values ('12345', %1, '%2', '%3', "
                           "'%4', '%5', '%6', '%7', '%8', '%9', '%10', %11, '%12')")
                .arg(r.year)
                .arg(QLatin1String(r.period), QLatin1String(r.colCode), a, a.mid(0, 2), a.mid(2, 4),
                     a.mid(6, 1), a.mid(7, 4), a.mid(11, 4))
                .arg(a.mid(15, 4), QLatin1String(r.value), QLatin1String(r.flag)));
    }
    // All postings go to the database in one run call.
    database->run(statements);
}

void RecalculationTest::queue(int year, const char* colCode, const char* period)
{
    database->run({QStringLiteral("insert into {P}IMPORTLOG (leaid, fiscalyear, period, ColCode) "
                                  "values ('12345', %1, '%2', '%3')")
                       .arg(year)
                       .arg(QLatin1String(period), QLatin1String(colCode))});
}

void RecalculationTest::element(int year, const char* colCode, const char* period,
                                const QString& code, const QString& value)
{
    database->run({QStringLiteral("insert into {P}USERELEMENT (leaid, fiscalyear, period, ColCode, "
                                  "elementCODES, valueDATA) values ('12345', %1, '%2', '%3', "
                                  "'%4', '%5')")
                       .arg(year)
                       .arg(QLatin1String(period), QLatin1String(colCode), code, value)});
}

QList<QStringList> RecalculationTest::ledger(int year, const char* colCode, const char* period,
                                             const QString& objects)
{
    // objects goes into the IN list as written, so callers pass quoted codes such as '9780'.
    return database->rows(QStringLiteral("select account, valueDATA, importflag from {P}USERGL "
                                         "where fiscalyear = %1 and ColCode = '%2' and period = "
                                         "'%3' and objectCODE in (%4) order by account")
                              .arg(year)
                              .arg(QLatin1String(colCode), QLatin1String(period), objects));
}

QList<QStringList> RecalculationTest::queued()
{
    return database->rows(QStringLiteral(
        "select fiscalyear, ColCode, period from {P}IMPORTLOG order by fiscalyear, ColCode"));
}

QList<QStringList> RecalculationTest::elements()
{
    return database->rows(QStringLiteral("select fiscalyear, ColCode, elementCODES, valueDATA "
                                         "from {P}USERELEMENT order by fiscalyear, ColCode, "
                                         "elementCODES"));
}

QList<QStringList> RecalculationTest::everything()
{
    // Ledger rows of six columns come first, followed by the element rows of four.
    return database->rows(QStringLiteral(
               "select fiscalyear, period, ColCode, account, valueDATA, importflag from "
               "{P}USERGL order by fiscalyear, period, ColCode, account")) +
           elements();
}

FakeProgress::FakeProgress()
    : m_bar(new QProgressBar(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    // These object names match the names the recalculations find the window's children by.
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_bar->setValue(1);
}

void FakeProgress::showEvent(QShowEvent* event)
{
    // The counters let a test check how often the window appeared and disappeared.
    ++shown;
    QWidget::showEvent(event);
}

void FakeProgress::hideEvent(QHideEvent* event)
{
    ++hidden;
    QWidget::hideEvent(event);
}

} // namespace wexo::test
