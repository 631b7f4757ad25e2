#pragma once

#include "DataSetList.h"
#include "LedgerDataSet.h"
#include "platform/base/Currency.h"
#include "platform/db/DbError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace wexo {

namespace db {
class Connection;
class WriteStatement;
} // namespace db

class WexodBU;

// The database side of the recalculations, on the connection of a linked
// WexodBU: every value is bound, the ledger of a data set is read row by row
// and summed here on SQLite, with two grouped queries on other engines, and
// writes reuse prepared statements. Period and column code are compared
// trimmed, as everywhere. On SQLite a call keeps a larger page cache while it
// runs.
//
// A failing statement is shown in the database error boxes titled with the
// recalculation's name (WexodBU::ErrorProc) and makes the call answer false;
// firstFailure() keeps the number of the first such failure. In a call's own
// transaction the boxes wait until it has ended, so that the rows its units
// wrote are not held while the user reads them.
//
// A call runs inside the caller's transaction, or in one of its own when the
// caller has none (begin, finish). Each queue row's or data set's work in it
// is one unit under a savepoint, so that a failed unit leaves nothing half
// written and the transaction usable.
class RecalculationStore
{
public:
    // Throws RuntimeError 91 when the database object has no connection.
    RecalculationStore(WexodBU& db, const QString& owner, const QString& procedure);
    ~RecalculationStore();
    RecalculationStore(const RecalculationStore&) = delete;
    RecalculationStore& operator=(const RecalculationStore&) = delete;

    int firstFailure() const { return m_firstFailure; }

    // Runs the work of a call: inside the caller's transaction, or in one of
    // its own that is committed after the work, also when the work throws.
    void runCall(const std::function<void()>& work);
    bool beginUnit();
    bool commitUnit();
    // Undoes the unit; the errors that caused it stay in the error list.
    void rollbackUnit();

    // The queue rows of a data set, their codes trimmed.
    std::optional<QList<DataSetKey>> queueRows(const DataSetKey& dataSet);
    bool deleteQueueRow(const DataSetKey& dataSet);

    // Reads the data set's ledger into an empty model.
    bool load(LedgerDataSet& dataSet);
    // Writes what the model holds unwritten: ledger rows, a "GL" date-time
    // stamp of each fund written (valued stampTime) and the review results
    // marked not valid; then takes the model as stored.
    bool save(LedgerDataSet& dataSet, const QString& stampTime);

    // The supplemental cells of the fund-balance sheet in a data set:
    // element codes beginning with "CEFB" that are no headings ("HEADING"
    // in any letter case), in the order of their codes.
    struct Cell
    {
        QString code;
        QString value;
    };
    std::optional<QList<Cell>> designationCells(const DataSetKey& dataSet);
    // Deletes every 9780 row of the fund and resource and writes the one of
    // its own account with the total and the flag "C".
    bool replaceOtherDesignation(const DataSetKey& dataSet, const QString& fund,
                                 const QString& resource, Currency total);

    // The LEA's name, empty when it has none; read once per LEA.
    QString leaName(const QString& leaid);
    // The progress text of the number-th of count items of a data set:
    // "Now processing 1 of 2", the LEA with its name, the period, the years
    // ("2002/03") and the column code, on three lines.
    QString progressText(const DataSetKey& dataSet, qsizetype number, qsizetype count);

private:
    struct Statements;
    bool begin();
    // Commits the call's own transaction, or rolls it back when the commit
    // fails, and then shows the failures held while it was open.
    bool finish();
    // Keeps the connection's errors for the end of the call's own
    // transaction; the number ErrorProc would answer for them.
    int hold();
    void showHeld();
    // The two ways of reading a data set: its rows summed here (SQLite), or
    // the sums grouped by the engine (the others, where every row read would
    // cross to the server).
    bool loadRows(LedgerDataSet& dataSet);
    bool loadGroups(LedgerDataSet& dataSet);
    bool failed();
    // A statement run outside the connection failed with error.
    bool failed(const db::DbError& error);
    // The statement of a slot, prepared on first use with the owner prefix
    // for "%1"; null after showing why it could not be prepared.
    db::WriteStatement* prepared(std::unique_ptr<db::WriteStatement>& slot, const QString& sql);
    // Binds the values in order (the amount at amountPosition) and runs the
    // statement; false after showing the failure, or for a null statement.
    bool run(db::WriteStatement* statement, const QVariantList& values, int amountPosition = -1,
             Currency amount = Currency());
    // A sum read as an amount; none, with an error entry, when it is none.
    std::optional<Currency> amount(const QVariant& sum);
    // Writes an element of the data set, unless a committed unit of this
    // call already left it holding the value.
    bool putElement(const DataSetKey& dataSet, const QString& code, const QString& value);
    bool writeLedger(const DataSetKey& dataSet, const QString& account, Currency value,
                     const QString& flag, bool insert);
    // New ledger rows of a data set in statements of many rows (PostgreSQL).
    bool insertLedgerRows(const DataSetKey& dataSet,
                          const std::vector<const LedgerDataSet::Change*>& rows);

    WexodBU& m_db;
    std::shared_ptr<db::Connection> m_connection;
    QString m_owner;
    QString m_procedure;
    int m_firstFailure = 0;
    bool m_ownTransaction = false;
    QHash<QString, QString> m_leaNames;
    // Element values written by this call: by committed units, and by the
    // open unit.
    using ElementKey = std::pair<DataSetKey, QString>;
    std::map<ElementKey, QString> m_writtenElements;
    std::map<ElementKey, QString> m_unitElements;
    QList<QList<db::DbError>> m_heldErrors;
    std::unique_ptr<Statements> m_statements;
};

} // namespace wexo
