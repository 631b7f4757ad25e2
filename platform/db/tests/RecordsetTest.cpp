/*
 * Checks Recordset against every engine that allEngines() lists: reading and moving through rows,
 * errors on misuse, and the difference between batch writes (held until UpdateBatch) and immediate
 * writes (sent by Update). Each test opens sets through the openSet helper on the fixture's
 * connection. A second connection from db->connect(), or the count helper run on both connections,
 * shows what has really reached the database. Every query text goes through db->sql first, so the
 * {P} marker is resolved for the engine in use. Misuse is checked through errorNumber, which
 * reports the error number that a call raised.
 */
#include "Recordset.h"

#include "EngineTest.h"
#include "platform/base/testing/RuntimeErrorNumber.h"

#include <QDate>
#include <functional>

using wexo::test::errorNumber;

namespace wexo::db::test {
namespace {

// Each TEST_P below runs once per engine. GetParam() names the engine, and a few tests branch on
// it where a path exists only on SQLite.
class RecordsetTest : public EngineTest, public ::testing::WithParamInterface<TestEngine>
{
protected:
    // Opening here means db and connection are ready before any test body runs.
    void SetUp() override { open(GetParam()); }

    // Defaults to a read-only, dynamic cursor. Tests that write pass BatchOptimistic with Keyset,
    // or Optimistic or Pessimistic.
    std::unique_ptr<Recordset> openSet(const char* sql, LockType lock = LockType::ReadOnly,
                                       CursorType cursor = CursorType::Dynamic)
    {
        auto recordset = std::make_unique<Recordset>();
        // EXPECT rather than ASSERT, so a failed open still returns the set and the test goes on.
        // value(0) gives an empty error if the list is empty, so the message can always be built.
        EXPECT_TRUE(recordset->Open(db->sql(QString::fromLatin1(sql)), connection, cursor, lock))
            << sql << ": " << connection->Errors().value(0).description.toStdString();
        return recordset;
    }

    // Counts USERGL rows on the given connection rather than the fixture's own, so one call per
    // connection shows whether a write is visible to each.
    QString count(const std::shared_ptr<Connection>& on, const char* where)
    {
        Recordset recordset;
        const QString sql =
            db->sql(QStringLiteral("select count(*) from {P}USERGL where ") + QLatin1String(where));
        EXPECT_TRUE(recordset.Open(sql, on));
        // The count comes back as text, so callers compare it with strings such as "5".
        return recordset.Value(0).toString();
    }

    // Fills a new ledger row of LEA 01234, 2003, BS1, BB.
    static void addLedgerRow(Recordset& recordset, const QString& account, const QVariant& value)
    {
        recordset.AddNew();
        recordset.SetValue(QStringLiteral("LEAID"), QStringLiteral("01234"));
        recordset.SetValue(QStringLiteral("FiscalYear"), QStringLiteral("2003"));
        recordset.SetValue(QStringLiteral("Period"), QStringLiteral("BS1"));
        recordset.SetValue(QStringLiteral("ColCode"), QStringLiteral("BB"));
        recordset.SetValue(QStringLiteral("Account"), account);
        // The object code is the account's last four characters, e.g. "0100000000000008590" gives
        // "8590".
        recordset.SetValue(QStringLiteral("ObjectCode"), account.right(4));
        recordset.SetValue(QStringLiteral("ValueDATA"), value);
        recordset.SetValue(QStringLiteral("ImportFlag"), QStringLiteral("I"));
    }
};

// The assertions show LEA holding four rows, in key order 01234, 05678, 07777 and 09999.
TEST_P(RecordsetTest, NavigatesASnapshot)
{
    auto set = openSet("select leaid, name from {P}LEA order by leaid");
    EXPECT_EQ(set->RecordCount(), 4);
    EXPECT_EQ(set->FieldCount(), 2);
    // Lower-cased so the check holds whatever letter case the engine reports for column names.
    EXPECT_EQ(set->FieldName(1).toLower(), QStringLiteral("name"));
    EXPECT_FALSE(set->Bof());
    EXPECT_EQ(set->AbsolutePosition(), 1);
    // Field names match without regard to case: "LEAID", "Leaid" and "name" all resolve, and
    // FieldIndex finds "NAME" as well.
    EXPECT_EQ(set->Value(QStringLiteral("LEAID")).toString(), QStringLiteral("01234"));
    set->MoveNext();
    const Bookmark second = set->GetBookmark();
    EXPECT_EQ(set->Value(0).toString(), QStringLiteral("05678"));
    set->MoveLast();
    EXPECT_EQ(set->AbsolutePosition(), 4);
    EXPECT_EQ(set->Value(QStringLiteral("Leaid")).toString(), QStringLiteral("09999"));
    set->MovePrevious();
    EXPECT_TRUE(set->Value(QStringLiteral("name")).isNull()); // 07777 has no name
    set->MoveNext();
    set->MoveNext();
    EXPECT_TRUE(set->Eof());
    // Past the last row AbsolutePosition gives a negative value, not a row number.
    EXPECT_EQ(set->AbsolutePosition(), -3);
    // The bookmark taken on the second row still returns there after the cursor has run past the
    // end.
    set->SetBookmark(second);
    EXPECT_EQ(set->Value(0).toString(), QStringLiteral("05678"));
    set->MoveFirst();
    // Moving back from the first row reaches Bof, the mirror of running past the last row to Eof.
    set->MovePrevious();
    EXPECT_TRUE(set->Bof());
    EXPECT_EQ(set->FieldIndex(QStringLiteral("NAME")), 1);
    EXPECT_EQ(set->FieldIndex(QStringLiteral("missing")), -1);
}

TEST_P(RecordsetTest, EmptyResultIsBothEofAndBof)
{
    auto set = openSet("select * from {P}LEA where leaid = 'none'");
    EXPECT_TRUE(set->Eof());
    EXPECT_TRUE(set->Bof());
    EXPECT_EQ(set->RecordCount(), 0);
    // Columns are known even when no row matched.
    EXPECT_GT(set->FieldCount(), 0);
}

TEST_P(RecordsetTest, MisuseFailsTheCall)
{
    auto set = openSet("select leaid from {P}LEA where leaid = 'none'");
    // Each entry pairs a call with the error number it must raise. With no rows there is no
    // current row, index 5 is past the single column, and a read-only set refuses AddNew.
    const std::pair<std::function<void()>, int> misuses[] = {
        {[&] { set->Value(0); }, Recordset::ErrorNoCurrentRow},
        {[&] { set->MoveNext(); }, Recordset::ErrorNoCurrentRow},
        {[&] { set->Value(QStringLiteral("nosuch")); }, Recordset::ErrorUnknownField},
        {[&] { set->Value(5); }, Recordset::ErrorUnknownField},
        {[&] { set->AddNew(); }, Recordset::ErrorNotUpdatable},
        {[&] { set->SetBookmark(42); }, Recordset::ErrorNoCurrentRow},
    };
    // errorNumber runs each call and yields the number it raised, so one failing call does not
    // stop the others from being checked.
    for (const auto& [misuse, number] : misuses)
        EXPECT_EQ(errorNumber(misuse), number);
    set->Close();
    // Once closed, every call fails with the connection's closed-object error, a second Close
    // included.
    EXPECT_EQ(errorNumber([&] { set->Eof(); }), Connection::ErrorObjectClosed);
    EXPECT_EQ(errorNumber([&] { set->Close(); }), Connection::ErrorObjectClosed);
}

TEST_P(RecordsetTest, RowsOutliveTheirConnectionButWritesNeedIt)
{
    // Batch locking keeps changes inside the set until UpdateBatch, which is what lets a change be
    // made after the connection has gone.
    auto set = openSet("select leaid, name from {P}LEA order by leaid", LockType::BatchOptimistic,
                       CursorType::Keyset);
    // The rows were already fetched, so reading still works on the closed connection.
    connection->Close();
    EXPECT_EQ(set->Value(0).toString(), QStringLiteral("01234"));
    set->SetValue(1, QStringLiteral("Renamed")); // kept in the recordset
    // Sending the change needs the connection. The failure leaves the change pending rather than
    // dropping it.
    EXPECT_EQ(errorNumber([&] { set->UpdateBatch(); }), Connection::ErrorConnectionClosed);
    EXPECT_EQ(set->PendingCount(), 1);
}

TEST_P(RecordsetTest, QueriesOverSeveralTablesCannotBeWritten)
{
    // A join, a grouped query and a distinct query each give no single base table, so each is
    // refused for writing even with a batch lock.
    for (const char* sql :
         {"select G.leaid, L.name from {P}USERGL G, {P}LEA L where G.leaid = L.leaid",
          "select leaid, count(*) as n from {P}USERGL group by leaid",
          "select distinct leaid from {P}USERGL"}) {
        auto set = openSet(sql, LockType::BatchOptimistic, CursorType::Keyset);
        EXPECT_TRUE(set->BaseTable().isEmpty()) << sql;
        EXPECT_EQ(errorNumber([&] { set->AddNew(); }), Recordset::ErrorNotUpdatable) << sql;
    }
    // A single-table query names its table. On SQLite the expected name drops the first five
    // characters of the expanded text.
    EXPECT_EQ(openSet("select * from {P}USERGL", LockType::Optimistic)->BaseTable(),
              db->sql(QStringLiteral("{P}USERGL")).mid(GetParam() == TestEngine::SQLite ? 5 : 0));
}

TEST_P(RecordsetTest, KeepsCursorAndLockTypes)
{
    // The types passed to Open are reported back as given.
    auto set = openSet("select * from {P}LEA", LockType::Pessimistic, CursorType::Static);
    EXPECT_EQ(set->cursorType(), CursorType::Static);
    EXPECT_EQ(set->lockType(), LockType::Pessimistic);
}

TEST_P(RecordsetTest, BatchRowsStayUnseenUntilUpdateBatch)
{
    // A second connection, so the test sees what is committed rather than what the writing
    // connection alone sees.
    auto other = db->connect();
    auto set = openSet("select * from {P}USERGL where leaid = '01234' and period = 'BS1' order by "
                       "account",
                       LockType::BatchOptimistic, CursorType::Keyset);
    // Two new rows for LEA 01234, fiscal year 2003.
    addLedgerRow(*set, QStringLiteral("0100000000000008590"), QStringLiteral("1234.5"));
    addLedgerRow(*set, QStringLiteral("0100000000000008591"), QStringLiteral("-0.0001"));
    set->MoveFirst(); // account 1100: a new amount
    const Bookmark changed = set->GetBookmark();
    set->SetValue(QStringLiteral("valuedata"), QStringLiteral("7.77"));
    // Under a batch lock Update succeeds without writing anything to the database.
    EXPECT_TRUE(set->Update()); // kept pending in a batch
    set->MoveNext();            // account 8011: deleted
    EXPECT_TRUE(set->Delete());
    // Four pending changes: two new rows, one changed row and one deleted row.
    EXPECT_EQ(set->PendingCount(), 4);

    const char* glWhere = "leaid = '01234' and fiscalyear = 2003";
    // Before UpdateBatch neither connection sees any of them; the five rows are the stored ones.
    for (const auto& on : {connection, other})
        EXPECT_EQ(count(on, glWhere), QStringLiteral("5"));

    ASSERT_TRUE(set->UpdateBatch()) << connection->Errors().value(0).description.toStdString();
    EXPECT_EQ(set->PendingCount(), 0);
    // After the batch both connections see 5 + 2 new - 1 deleted = 6 rows.
    for (const auto& on : {connection, other})
        EXPECT_EQ(count(on, glWhere), QStringLiteral("6"));
    // Ordered by account, 1100 comes before 8590, so the changed amount is listed first.
    EXPECT_EQ(rows(QStringLiteral("select valuedata from {P}USERGL where account in "
                                  "('0100000000000008590', '0100000000000001100') order by "
                                  "account")),
              (QList<QStringList>{{QStringLiteral("7.77")}, {QStringLiteral("1234.5")}}));
    EXPECT_EQ(count(connection, "leaid = '01234' and account = '0100000000000008011'"),
              QStringLiteral("0"));
    // A bookmark taken before UpdateBatch still finds its row, now showing the stored value.
    set->SetBookmark(changed);
    EXPECT_EQ(set->Value(QStringLiteral("VALUEDATA")).toString(), QStringLiteral("7.77"));
}

// Enough rows to fill several multi-row inserts, in shapes that change.
TEST_P(RecordsetTest, ManyNewRowsOfMixedShapes)
{
    auto set = openSet("select leaid, name, leatype from {P}LEA", LockType::BatchOptimistic,
                       CursorType::Keyset);
    // 1000 new rows fill several multi-row inserts.
    constexpr int Added = 1000;
    // Rows 0, 97, …, 970 skip the type column: 11 rows. Rows of the two shapes alternate through
    // the batch.
    for (int i = 0; i < Added; ++i) {
        set->AddNew();
        set->SetValue(0, QStringLiteral("L%1").arg(i, 4, 10, QChar(u'0')));
        set->SetValue(1, QStringLiteral("LEA %1").arg(i));
        if (i % 97 != 0) // every 97th row leaves its type to the default
            set->SetValue(2, QStringLiteral("D"));
    }
    ASSERT_TRUE(set->UpdateBatch()) << connection->Errors().value(0).description.toStdString();
    // count(leatype) skips nulls, so 1000 - 11 = 989. rows() shows a null as "NULL".
    EXPECT_EQ(rows(QStringLiteral("select count(*), count(leatype) from {P}LEA where leaid like "
                                  "'L%'")),
              (QList<QStringList>{{QString::number(Added), QString::number(Added - 11)}}));
    // L0097 is one of the rows that skipped its type; 999 % 97 = 29, so L0999 got "D".
    EXPECT_EQ(rows(QStringLiteral("select name, leatype from {P}LEA where leaid in ('L0097', "
                                  "'L0999') order by leaid")),
              (QList<QStringList>{{QStringLiteral("LEA 97"), QStringLiteral("NULL")},
                                  {QStringLiteral("LEA 999"), QStringLiteral("D")}}));
}

// New rows come back as they were set, whatever their texts hold, numbers
// given as numbers or as text, no value as none; more rows of one shape than
// a statement carries, and rows of another after them, arrive whole.
TEST_P(RecordsetTest, NewRowsComeBackAsSet)
{
    // The two-column key lets every one of the 5003 rows be unique and ordered.
    ASSERT_TRUE(connection->Execute(db->sql(
        QStringLiteral("create table {P}PAIRS (element1 text, element2 text, name text, beginuse "
                       "integer, enduse integer, primary key (element1, element2))"))));
    auto set = openSet("select element1, element2, name, beginuse, enduse from {P}PAIRS",
                       LockType::BatchOptimistic, CursorType::Keyset);
    // Eight texts that need quoting or escaping, or that hold a word, empty or padded text,
    // characters outside Latin-1, or no value, cycled by i % 8.
    const QVariant texts[] = {QStringLiteral("a\"b"),  QStringLiteral("back\\slash"),
                              QStringLiteral("{x,y}"), QStringLiteral("NULL"),
                              QStringLiteral(""),      QStringLiteral("  spaced "),
                              QStringLiteral("ü€𐀀"),   QVariant()};
    // Years given as an int, as text, as a 64-bit integer and as no value, cycled by i % 4.
    const QVariant years[] = {2004, QStringLiteral("2005"), qlonglong(2006), QVariant()};
    constexpr int Added = 5003;
    for (int i = 0; i < Added; ++i) {
        set->AddNew();
        // element1 is i / 1000 (0–5) and element2 is i % 1000 padded to four digits, so ordering
        // by the two keys gives back i's order. For example, i = 4321 gives "4" and "0321".
        set->SetValue(0, QStringLiteral("%1").arg(i / 1000));
        set->SetValue(1, QStringLiteral("%1").arg(i % 1000, 4, 10, QChar(u'0')));
        set->SetValue(2, texts[i % std::size(texts)]);
        // enduse takes the next year in the cycle, so the two integer columns differ on each row.
        // For example, i = 5 gives beginuse "2005" and enduse 2006.
        set->SetValue(3, years[i % std::size(years)]);
        if (i < Added - 2) // the last rows leave it to no value
            set->SetValue(4, years[(i + 1) % std::size(years)]);
    }
    ASSERT_TRUE(set->UpdateBatch()) << connection->Errors().value(0).description.toStdString();
    // Reads the stored rows in key order, which matches the order they were added.
    const QList<QStringList> stored =
        rows(db->sql(QStringLiteral("select name, beginuse, enduse from {P}PAIRS order by "
                                    "element1, element2")));
    ASSERT_EQ(stored.size(), Added);
    // Shows a missing value as "NULL", the way rows() reports a null column, so expected and
    // stored values compare as text.
    const auto shown = [](const QVariant& value) {
        return value.isNull() ? QStringLiteral("NULL") : value.toString();
    };
    for (int i = 0; i < Added; ++i) {
        SCOPED_TRACE(i);
        // Rows 5001 and 5002 never set enduse, so null is expected there.
        const QVariant end = i < Added - 2 ? years[(i + 1) % std::size(years)] : QVariant();
        ASSERT_EQ(stored[i], QStringList({shown(texts[i % std::size(texts)]),
                                          shown(years[i % std::size(years)]), shown(end)}));
    }
}

TEST_P(RecordsetTest, FailedBatchWritesNothingAndKeepsTheCallersTransaction)
{
    // The caller's own transaction and update come first and must survive the batch's failure.
    connection->BeginTrans();
    ASSERT_TRUE(connection->Execute(
        db->sql(QStringLiteral("update {P}LEA set name = 'Renamed' where leaid = '01234'"))));
    auto set = openSet("select * from {P}USERGL where leaid = '05678'", LockType::BatchOptimistic,
                       CursorType::Keyset);
    set->MoveFirst();
    set->SetValue(QStringLiteral("importflag"), QStringLiteral("E"));
    // Both new rows belong to LEA 01234, so a partial write would change the count checked below.
    addLedgerRow(*set, QStringLiteral("0100000000000008590"), 1); // new and sound
    addLedgerRow(*set, QStringLiteral("0100000000000008013"), 2); // stored already
    // One row that is already stored fails the whole batch.
    EXPECT_FALSE(set->UpdateBatch());
    ASSERT_FALSE(connection->Errors().isEmpty());
    EXPECT_NE(connection->Errors().first().number, 0);
    // All three changes stay pending after the failure: the changed flag and both new rows.
    EXPECT_EQ(set->PendingCount(), 3);
    // The caller's transaction goes on, without any row of the batch.
    EXPECT_EQ(count(connection, "leaid = '01234' and fiscalyear = 2003"), QStringLiteral("5"));
    EXPECT_EQ(count(connection, "importflag = 'E'"), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '01234'")),
              QList<QStringList>{{QStringLiteral("Renamed")}});
    // Committing works, so the caller's transaction was still open after the failed batch.
    EXPECT_TRUE(connection->CommitTrans());
}

TEST_P(RecordsetTest, FailedBatchOutsideATransactionWritesNothing)
{
    // "1 = 0" gives the columns with no rows, a blank set to add rows to.
    auto set = openSet("select * from {P}USERGL where 1 = 0", LockType::BatchOptimistic,
                       CursorType::Keyset);
    addLedgerRow(*set, QStringLiteral("0100000000000008777"), 1);
    addLedgerRow(*set, QStringLiteral("0100000000000008011"), 2); // stored already
    // The second row is already stored, so the batch fails.
    EXPECT_FALSE(set->UpdateBatch());
    // The failed batch leaves no transaction open, and the first, sound row is not written either.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(count(connection, "account = '0100000000000008777'"), QStringLiteral("0"));
}

TEST_P(RecordsetTest, ImmediateWritesGoOutAtOnce)
{
    auto other = db->connect();
    // Optimistic locking sends each Update at once, so another connection sees it without any
    // batch.
    auto set = openSet("select leaid, name, leatype from {P}LEA where leaid = '01234'",
                       LockType::Optimistic);
    set->SetValue(QStringLiteral("name"), QStringLiteral("Alpha Joint Unified"));
    ASSERT_TRUE(set->Update());
    set->AddNew();
    set->SetValue(0, QStringLiteral("02222"));
    // The apostrophe checks that values written at once are quoted properly.
    set->SetValue(1, QStringLiteral("O'Brien Elementary"));
    ASSERT_TRUE(set->Update());
    set->SetValue(2, QStringLiteral("D")); // a row just added can change again
    ASSERT_TRUE(set->Update());
    set->MoveFirst();
    // Deletes 01234, the first row.
    ASSERT_TRUE(set->Delete());
    EXPECT_EQ(set->RecordCount(), 1);
    // After Delete the cursor is on no row until it moves.
    EXPECT_EQ(errorNumber([&] { set->Value(0); }), Recordset::ErrorNoCurrentRow);
    // Moving on from the deleted row reaches the one row left.
    set->MoveNext();
    EXPECT_EQ(set->Value(0).toString(), QStringLiteral("02222"));

    Recordset check;
    ASSERT_TRUE(check.Open(db->sql(QStringLiteral("select leaid, name, leatype from {P}LEA where "
                                                  "leaid in ('01234', '02222')")),
                           other));
    // The other connection sees only 02222: the delete, the insert and the later type change all
    // reached the database.
    EXPECT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.Value(1).toString(), QStringLiteral("O'Brien Elementary"));
    EXPECT_EQ(check.Value(2).toString(), QStringLiteral("D"));
}

// A write the database refused leaves the change pending; CancelUpdate
// drops it so that the rows show what is stored.
TEST_P(RecordsetTest, CancelUpdateDropsARefusedChange)
{
    // Pessimistic locking also writes at Update, so a refused write surfaces there.
    auto set = openSet("select leaid, name from {P}LEA order by leaid", LockType::Pessimistic);
    const qint64 rows = set->RecordCount();
    // The comma operator moves to the second row first, then reads its key.
    const QString second = (set->MoveNext(), set->Value(0).toString());
    set->MoveFirst();
    const QString name = set->Value(1).toString();
    set->SetValue(0, second); // a key another row holds
    // The database refuses the duplicate key, and the change stays pending.
    EXPECT_FALSE(set->Update());
    set->CancelUpdate();
    EXPECT_EQ(set->PendingCount(), 0);
    EXPECT_EQ(set->Value(1).toString(), name);
    // CancelUpdate put the row back as stored: its name is unchanged and its key is no longer the
    // duplicate.
    EXPECT_NE(set->Value(0).toString(), second);

    set->AddNew();
    set->SetValue(0, second);
    // The same duplicate key on a new row is refused too.
    EXPECT_FALSE(set->Update());
    set->CancelUpdate();
    // Cancelling removes the new row, so the count is back to what it was. The cursor stands on
    // the last row, whose position equals the row count.
    EXPECT_EQ(set->RecordCount(), rows);
    EXPECT_EQ(set->AbsolutePosition(), rows);
    EXPECT_EQ(set->PendingCount(), 0);
}

// Reads of one shape with other values reuse one statement on SQLite: each
// must see its own values and the data as it stands, and a kept statement
// must hold no read that keeps another connection from writing.
TEST_P(RecordsetTest, BoundReadsOfOneShapeSeeTheirOwnValuesAndFreshData)
{
    // A single statement text with one bound value, so every call has the same shape.
    const QString sql = db->sql(QStringLiteral("select name from {P}LEA where leaid = ?"));
    const auto nameOf = [&](const QString& leaid) {
        Recordset set;
        EXPECT_TRUE(
            set.Open(sql, connection, CursorType::ForwardOnly, LockType::ReadOnly, {leaid}));
        // No matching row shows as "(none)". A null name converts to an empty string.
        return set.Eof() ? QStringLiteral("(none)") : set.Value(0).toString();
    };
    // "(first)" stands for whatever the first read of 01234 returned, so the test needs no fixture
    // name. 07777 has a null name and "none" matches no row. The repeat of 01234 after them shows
    // that the reused statement has dropped earlier values.
    const struct
    {
        const char* leaid;
        const char* name;
    } cases[] = {{"01234", "(first)"}, {"07777", ""}, {"none", "(none)"}, {"01234", "(first)"}};
    const QString first = nameOf(QStringLiteral("01234"));
    for (const auto& c : cases) {
        const QString expected =
            qstrcmp(c.name, "(first)") == 0 ? first : QString::fromLatin1(c.name);
        EXPECT_EQ(nameOf(QString::fromLatin1(c.leaid)), expected) << c.leaid;
    }

    // This write succeeds only if no read kept by the fixture's connection blocks it.
    auto other = db->connect();
    ASSERT_TRUE(other
                    ->Execute(db->sql(
                        QStringLiteral("update {P}LEA set name = 'Renamed' where leaid = '01234'")))
                    .has_value())
        << other->Errors().value(0).description.toStdString();
    // The same query shape run again sees the other connection's change, not an earlier result.
    EXPECT_EQ(nameOf(QStringLiteral("01234")), QStringLiteral("Renamed"));

    Recordset bad;
    // A bound read of an unknown column fails at Open and leaves an error on the connection.
    EXPECT_FALSE(bad.Open(db->sql(QStringLiteral("select nocolumn from {P}LEA where leaid = ?")),
                          connection, CursorType::ForwardOnly, LockType::ReadOnly,
                          {QStringLiteral("01234")}));
    EXPECT_FALSE(connection->Errors().isEmpty());
}

// On SQLite a bound read goes straight to the library through a kept
// statement (ReadStatement); every other read goes through the Qt driver.
// The two must give the same fields, types and values: each query below is
// read both ways (a write lock takes the driver's way) and compared, with
// values of every storage class, nulls, columns without a declared type,
// values bound of every kind (one the kept statement leaves to the driver),
// and failures before and after the first row.
TEST_P(RecordsetTest, KeptReadsGiveWhatTheDriverGives)
{
    // Only SQLite has the kept-statement path being compared.
    if (GetParam() != TestEngine::SQLite)
        GTEST_SKIP() << "kept statements are SQLite's";
    // Row 3's '12.3400x' is not a number and stays text in the numeric column. Row 4 stores text
    // in the blob column. The rows also hold a negative zero, a huge real and nulls.
    db->run(*connection,
            {QStringLiteral("create table {P}KEPT (k integer primary key, t text, n "
                            "numeric(19,4), b blob, r real)"),
             QStringLiteral("insert into {P}KEPT values (1, 'one', 12.5, x'00ff', 1.25)"),
             QStringLiteral("insert into {P}KEPT values (2, null, null, null, null)"),
             QStringLiteral("insert into {P}KEPT values (3, '', '12.3400x', x'', -0.0)"),
             QStringLiteral("insert into {P}KEPT values (4, '\u00e4\u20ac\U0001D11E', 7, 'text', "
                            "1e300)")});
    struct Case
    {
        const char* sql;
        QVariantList params;
    };
    // The cases cover: a null bound to "is ?", a null QString, bound values in expressions and in
    // untyped result columns, bool, unsigned and byte values, an aggregate, no matching row, and a
    // date. abs of -9223372036854775807 - 1, the smallest 64-bit integer, overflows on the third
    // row. The last two cases fail from too few values and from an unknown column.
    const Case cases[] = {
        {"select * from {P}KEPT where k >= ? order by k", {1}},
        {"select k, t, n, b, r from {P}KEPT where t = ? or t is ? order by k",
         {QStringLiteral(""), QVariant()}},
        {"select k, t from {P}KEPT where t = ? order by k", {QString()}},
        {"select k * 2 as twice, t || ? as joined, ?, null from {P}KEPT where k < ? order by k",
         {QStringLiteral("+"), 2.5, qlonglong(4)}},
        {"select ? as flag, ? as unsigned, ? as bytes, ? as none from {P}KEPT where k = 1",
         {true, 7U, QByteArray("\x01\x02", 2), QByteArray()}},
        {"select sum(n), count(*) from {P}KEPT where k > ?", {0}},
        {"select k from {P}KEPT where k = ?", {99}},
        {"select t from {P}KEPT where k = ? and t = ?", {1, QDate(2003, 7, 1)}},
        {"select case when k = 3 then abs(-9223372036854775807 - 1) else k end from {P}KEPT "
         "where k >= ? order by k",
         {1}},
        {"select k from {P}KEPT where k = ? and t = ?", {1}},
        {"select nocolumn from {P}KEPT where k = ?", {1}},
    };
    // Turns a read into text: a failure becomes its error number. Otherwise the field names come
    // first, then each value's type name, null flag and text.
    const auto read = [&](const Case& c, LockType lock) {
        Recordset set;
        QStringList result;
        if (!set.Open(db->sql(QString::fromLatin1(c.sql)), connection, CursorType::ForwardOnly,
                      lock, c.params)) {
            // value(0) gives a default error when the list is empty, so a failure without a
            // message still yields a line.
            result.append(QStringLiteral("failed %1").arg(connection->Errors().value(0).number));
            return result;
        }
        for (int i = 0; i < set.FieldCount(); ++i)
            result.append(set.FieldName(i));
        for (; !set.Eof(); set.MoveNext()) {
            for (int i = 0; i < set.FieldCount(); ++i) {
                const QVariant value = set.Value(i);
                result.append(QStringLiteral("%1 %2 %3")
                                  .arg(QLatin1String(value.typeName()))
                                  .arg(value.isNull())
                                  .arg(value.toString()));
            }
        }
        return result;
    };
    // ReadOnly takes the kept statement; Optimistic forces the driver. Joining with '|' makes a
    // mismatch show as one readable string.
    for (const Case& c : cases) {
        EXPECT_EQ(read(c, LockType::ReadOnly).join(u'|').toStdString(),
                  read(c, LockType::Optimistic).join(u'|').toStdString())
            << c.sql;
    }
}

TEST_P(RecordsetTest, TableWithoutKeyIsWrittenByRowIdentity)
{
    // No primary key, and one row's amount is null. The batch must find each row without a key.
    db->run(*connection, {QStringLiteral("create table {P}NOKEY (code varchar(4), amount "
                                         "numeric(19,4))"),
                          QStringLiteral("insert into {P}NOKEY values ('A', 1)"),
                          QStringLiteral("insert into {P}NOKEY values ('B', NULL)")});
    auto set = openSet("select code, amount from {P}NOKEY order by code", LockType::BatchOptimistic,
                       CursorType::Keyset);
    set->MoveNext();
    // The row being changed holds a null, so finding it cannot rest on an equal amount.
    set->SetValue(1, QStringLiteral("2.5")); // the row with a null amount
    set->MoveFirst();
    ASSERT_TRUE(set->Delete());
    // Afterwards only B remains, with the new amount: the delete hit A and the change hit B.
    ASSERT_TRUE(set->UpdateBatch()) << connection->Errors().value(0).description.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select code, amount from {P}NOKEY")),
              (QList<QStringList>{{QStringLiteral("B"), QStringLiteral("2.5")}}));
}

TEST_P(RecordsetTest, RowGoneSinceReadIsNotLocated)
{
    // The row is read first, then deleted elsewhere before this set writes.
    auto set =
        openSet("select leaid, name from {P}LEA where leaid = '09999'", LockType::Optimistic);
    auto other = db->connect();
    ASSERT_TRUE(
        other->Execute(db->sql(QStringLiteral("delete from {P}LEA where leaid = '09999'"))));
    set->SetValue(1, QStringLiteral("Renamed"));
    // The update finds no row to change, so it fails.
    EXPECT_FALSE(set->Update());
    ASSERT_EQ(connection->Errors().size(), 1);
    // Exactly one error is reported, and the test pins the exact number the connection gives for
    // it.
    EXPECT_EQ(connection->Errors().first().number, -2147217864);
}

// Each instance is named after its engine, so failures show which engine ran.
INSTANTIATE_TEST_SUITE_P(Engines, RecordsetTest, ::testing::ValuesIn(allEngines()),
                         [](const auto& info) { return engineName(info.param); });

// A bounded read brings into the program at most its rows and bytes (a
// template's query of 200,000 rows of 64 KB each took all the memory and
// crashed the program): past them the read fails and says which bound it
// met; a read for one value takes the first row and asks for no other.
// Reads with bound values (a statement kept by the connection on SQLite)
// and without them are bounded alike.
TEST_P(RecordsetTest, ReadBoundHoldsWhatAReadBringsIn)
{
    // One row with a value of 30,000 characters, to make rows wide.
    ASSERT_TRUE(connection->Execute(db->sql(QStringLiteral("create table {P}WIDE (v text)"))));
    ASSERT_TRUE(connection->Execute(db->sql(QStringLiteral("insert into {P}WIDE (v) values (?)")),
                                    {QString(30000, u'x')}));
    // Yields the numbers 1 to count, with count bound or written into the text.
    const QString numbers = QStringLiteral("with recursive r(i) as (select 1 union all select "
                                           "i + 1 from r where i < cast(? as integer)) ");
    const QString rows = numbers + QStringLiteral("select i from r");
    // A cross join repeats the wide value once per number. 1200 rows give 36 million characters,
    // which the test expects to pass the byte bound.
    const QString wide = numbers + db->sql(QStringLiteral("select w.v from {P}WIDE w, r"));
    const QString pastRows = QStringLiteral("more than the 100,000 rows that a template may read");
    const QString pastBytes = QStringLiteral("more than the 64 MiB of values");
    struct Case
    {
        const QString& sql;
        int count;
        ReadBound bound;
        qint64 read; // rows read, or -1 when the read fails
        const QString& why;
    };
    const QString none;
    // Row bound: exactly TemplateRows rows pass, and one more fails. Wide rows fail on bytes. A
    // one-value bound reads a single row from either query. A default-built bound lets
    // TemplateRows + 1 rows through.
    const Case cases[] = {
        {rows, ReadBound::TemplateRows, ReadBound::templateRows(), ReadBound::TemplateRows, none},
        {rows, ReadBound::TemplateRows + 1, ReadBound::templateRows(), -1, pastRows},
        {wide, 1200, ReadBound::templateRows(), -1, pastBytes},
        {wide, 1200, ReadBound::templateValue(), 1, none},
        {rows, ReadBound::TemplateRows + 1, ReadBound::templateValue(), 1, none},
        {rows, ReadBound::TemplateRows + 1, ReadBound(), ReadBound::TemplateRows + 1, none},
    };
    for (const Case& c : cases) {
        // Each case runs once with count bound and once with it written into the text, so both
        // read paths are held to the same bound.
        for (const bool bound : {true, false}) {
            SCOPED_TRACE(c.sql.toStdString() + " < " + std::to_string(c.count) +
                         (bound ? " (bound)" : " (in the text)"));
            // The written form replaces the cast with the literal count.
            const QString sql = bound ? c.sql
                                      : QString(c.sql).replace(QStringLiteral("cast(? as integer)"),
                                                               QString::number(c.count));
            Recordset recordset;
            recordset.SetReadBound(c.bound);
            const bool opened =
                recordset.Open(sql, connection, CursorType::Static, LockType::ReadOnly,
                               bound ? QVariantList{c.count} : QVariantList{});
            // Failing cases carry -1 as their row count, so the open must fail exactly for those.
            EXPECT_EQ(opened, c.read >= 0);
            if (opened) {
                EXPECT_EQ(recordset.RecordCount(), c.read);
            } else {
                // The first error's description must name the bound that was met.
                EXPECT_TRUE(connection->Errors().value(0).description.contains(c.why))
                    << connection->Errors().value(0).description.toStdString();
            }
        }
    }
    // The check below relies on SQLite raising an error for the abs overflow.
    if (GetParam() != TestEngine::SQLite)
        return;
    // The second row fails as it is made: a read of one value never makes it.
    const QString failsAfterOne =
        numbers +
        QStringLiteral("select case when i = 1 then 'first' else abs(-9223372036854775807 - 1 + "
                       "(i - 2)) end from r");
    // Count 2: row 1 is 'first', and row 2 computes abs of the smallest 64-bit integer, which
    // fails.
    Recordset value;
    value.SetReadBound(ReadBound::templateValue());
    ASSERT_TRUE(value.Open(failsAfterOne, connection, CursorType::Static, LockType::ReadOnly, {2}))
        << connection->Errors().value(0).description.toStdString();
    // Bounded to one value, the read stops after the first row and never makes the failing second
    // row.
    EXPECT_EQ(value.Value(0).toString(), QStringLiteral("first"));
    Recordset all;
    // With the default bound the second row is made, so the open fails.
    EXPECT_FALSE(all.Open(failsAfterOne, connection, CursorType::Static, LockType::ReadOnly, {2}));
}

} // namespace
} // namespace wexo::db::test
