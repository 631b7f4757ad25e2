// The batched writers of the five data tables and the import-log queue.
//
// A Put goes into its family's open batch when the batch was opened for the
// same LEA and period texts; otherwise it writes at once: an update of the
// row, then an insert when the update changed nothing. Written through SQL,
// the values of the escaped columns carry "\x27" and "\x22" in place of
// quotes (the stored form that readers and submission files expect); written
// through a batch they are stored unchanged.

#include "WexoUtilities.h"
#include "WexodBU.h"
#include "WriteBatch.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/DriverErrors.h"
#include "platform/db/RowStream.h"
#include "platform/db/SqlText.h"
#include "platform/db/WriteStatement.h"

#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace wexo {

namespace {

WriteColumn text(const char* name, bool escaped = false)
{
    return {QString::fromLatin1(name), ColumnKind::Text, escaped};
}
WriteColumn integer(const char* name)
{
    return {QString::fromLatin1(name), ColumnKind::Integer, false};
}
WriteColumn amount(const char* name)
{
    return {QString::fromLatin1(name), ColumnKind::Amount, false};
}

QList<WriteColumn> dataSetKey(QList<WriteColumn> own = {})
{
    QList<WriteColumn> key{text("leaid"), integer("fiscalyear"), text("period"), text("ColCode")};
    key.append(own);
    return key;
}

QList<WriteColumn> checkResultKey()
{
    return dataSetKey({text("TRCID"), text("Parm1"), text("Parm2"), text("Parm3")});
}

WriteLayout userGLLayout()
{
    return {QStringLiteral("UserGL"),
            dataSetKey({text("account")}),
            {text("fundCODE"), text("resourceCODE"), text("projectyear"), text("goalCODE"),
             text("functionCODE"), text("objectCODE")},
            {amount("valueDATA"), text("importflag")}};
}

WriteLayout userElementLayout()
{
    return {QStringLiteral("UserElement"),
            dataSetKey({text("elementCODES")}),
            {},
            {text("valueDATA", true)}};
}

WriteLayout explanationLayout()
{
    return {QStringLiteral("Explanation"), checkResultKey(), {}, {text("Explanation", true)}};
}

WriteLayout trcLogLayout()
{
    return {QStringLiteral("TRCLog"),
            checkResultKey(),
            {},
            {text("Parm1Description", true), text("Parm2Description", true),
             text("Parm3Description", true), text("ErrorMessage", true), text("OriginalSeverity"),
             text("CurrentSeverity"), text("Value1", true), text("Value2", true),
             text("ExpTransUse"), amount("Difference"), amount("Percentage"), integer("Sequence")}};
}

WriteLayout importLogLayout()
{
    return {QStringLiteral("ImportLog"), dataSetKey(), {}, {}};
}

QStringView trimmed(const QString& text)
{
    return QStringView(text).trimmed();
}

// The six segment columns of a ledger row by character position; a shorter
// account gives fewer characters or empty text.
std::array<QStringView, 6> accountSegments(QStringView account)
{
    return {account.mid(0, 2), account.mid(2, 4),  account.mid(6, 1),
            account.mid(7, 4), account.mid(11, 4), account.mid(15, 4)};
}

int failureCode(int code)
{
    return code != 0 ? code : -1;
}

// Why a row cannot be stored, or empty text: an amount that is no finite
// number within the amount range (the sums of its data set would count it
// wrongly or fail), or a NUL character, which an engine would cut the text
// at. Checked before the row goes anywhere, so both paths refuse alike.
std::optional<db::DbError> refusal(const WriteLayout& layout, std::span<const QStringView> cells)
{
    std::size_t position = 0;
    for (const auto* group : {&layout.keyColumns, &layout.newRowColumns, &layout.valueColumns}) {
        for (const WriteColumn& column : *group) {
            const QStringView value = cells[position++];
            if (value.contains(QChar(0)))
                return db::DriverErrors::layerError(
                    QStringLiteral("The value of %1 holds a NUL character, which cannot be stored")
                        .arg(column.name),
                    5);
            if (column.kind == ColumnKind::Amount && !value.trimmed().isEmpty() &&
                !Currency::tryParse(value.trimmed()))
                return db::DriverErrors::layerError(
                    QStringLiteral("The value \"%1\" of %2 is not an amount: a number from "
                                   "-922337203685477.5807 to 922337203685477.5807")
                        .arg(value.left(100).toString(), column.name),
                    13);
        }
    }
    return std::nullopt;
}

// The values of one row written at once, in the forms they are bound: the
// escaped columns' quotes escaped, period and column code also trimmed for
// the key conditions.
class RowValues
{
public:
    RowValues(const WriteLayout& layout, std::span<const QStringView> cells)
        : m_layout(layout), m_period(cells[2].trimmed().toString()),
          m_colCode(cells[3].trimmed().toString())
    {
        m_escaped.reserve(cells.size());
        m_values.reserve(cells.size());
        // An update's values and key, then perhaps the insert's values.
        m_utf8.reserve(2 * cells.size() + 2);
        for (qsizetype i = 0; i < layout.columnCount(); ++i) {
            const WriteColumn& column = layout.column(i);
            QStringView value = cells[std::size_t(i)];
            if (column.escaped && (value.contains(u'\'') || value.contains(u'"')))
                value = m_escaped.emplace_back(WexodBU::QuoteEscape(value.toString()));
            m_values.push_back(WriteValue::of(column.kind, value));
        }
    }

    // The value columns (or, for a family without any, the column code),
    // then the row's key.
    void bindUpdate(db::WriteStatement& statement)
    {
        const qsizetype keys = m_layout.keyColumns.size();
        const qsizetype firstValue = keys + m_layout.newRowColumns.size();
        int position = 0;
        for (qsizetype i = firstValue; i < m_layout.columnCount(); ++i)
            bind(statement, position++, m_values[std::size_t(i)]);
        if (firstValue == m_layout.columnCount())
            bind(statement, position++, m_values[3]);
        bind(statement, position++, m_values[0]);
        bind(statement, position++, m_values[1]);
        bind(statement, position++, WriteValue::of(ColumnKind::Text, m_period));
        bind(statement, position++, WriteValue::of(ColumnKind::Text, m_colCode));
        for (qsizetype i = 4; i < keys; ++i)
            bind(statement, position++, m_values[std::size_t(i)]);
    }

    void bindInsert(db::WriteStatement& statement)
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            bind(statement, int(i), m_values[i]);
    }

private:
    void bind(db::WriteStatement& statement, int position, const WriteValue& value)
    {
        switch (value.form()) {
        case WriteValue::Form::Null:
            statement.bindNull(position);
            break;
        case WriteValue::Form::Integer:
            statement.bindInteger(position, value.integer());
            break;
        case WriteValue::Form::Decimal:
            statement.bindDecimal(position, value.integer());
            break;
        case WriteValue::Form::Text: {
            const QByteArray& text = m_utf8.emplace_back(db::Utf8Bytes(value.text()));
            statement.bindUtf8(position, text.constData(), text.size());
            break;
        }
        }
    }

    const WriteLayout& m_layout;
    const QString m_period;
    const QString m_colCode;
    // What the values and bindings refer to, kept until the statements ran
    // (a move keeps a string's characters where they are).
    std::vector<QString> m_escaped;
    std::vector<WriteValue> m_values;
    std::vector<QByteArray> m_utf8;
};

} // namespace

// The five write batches and the steps every family shares. A member of
// WexodBU, so that the steps reach its context and connection.
struct WexodBU::Writers
{
    // A review logs a result an exception, and a large ledger with codes
    // that are not valid has an exception a line: its log goes out in parts,
    // so that the batch holds no more than a part of the results.
    static constexpr qsizetype TRCLogPartRows = 10000;

    Writers() { trcLog.setPartRows(TRCLogPartRows); }

    WriteBatch userGL{userGLLayout()};
    WriteBatch userElement{userElementLayout()};
    WriteBatch explanation{explanationLayout()};
    WriteBatch trcLog{trcLogLayout()};
    WriteBatch importLog{importLogLayout()};

    static int init(WexodBU& self, WriteBatch& batch, const QString& LEA, const QString& Period,
                    const QString& procedure);
    // Writes the row whose cells are given in layout order, the LEA and
    // period cells left to be filled here.
    static int put(WexodBU& self, WriteBatch& batch, std::span<QStringView> cells,
                   const QString& LEA, const QString& Period, const QString& procedure);
    static int putAtOnce(WexodBU& self, const WriteLayout& layout,
                         std::span<const QStringView> cells);
    static int terminate(WexodBU& self, WriteBatch& batch, const QString& procedure);

    // The update and insert of one family's writes at once, values bound to
    // their markers, for the tables of the owner prefix.
    struct AtOnce
    {
        QString owner;
        std::unique_ptr<db::WriteStatement> update;
        std::unique_ptr<db::WriteStatement> insert;

        // Equal conditions only: the written row's own key, never a pattern.
        // Period and column code are compared trimmed, as the tables'
        // trimmed-key index has them. The queue has nothing to change: its
        // update rewrites the column code so that the count of changed rows
        // tells whether the data set is queued.
        static QString updateText(const WriteLayout& layout, const QString& table);
        static QString insertText(const WriteLayout& layout, const QString& table);
    };
    // The statements of the writes at once, kept by family while a
    // KeptWrites lives, for the connection they were prepared on.
    std::unordered_map<const WriteLayout*, AtOnce> kept;
    const db::Connection* keptOn = nullptr;
    int keeping = 0;

    AtOnce& keptFor(db::Connection& connection, const WriteLayout& layout, const QString& owner);
    // The statement prepared, or null after its error became the
    // connection's.
    static std::unique_ptr<db::WriteStatement> prepared(db::Connection& connection,
                                                        const QString& sql);
    // Runs the statement, keeping its count of changed rows; a failure
    // becomes the connection's error.
    static bool run(WexodBU& self, db::WriteStatement& statement);

    // A failure the database reported, shown under the operation's name.
    static int failed(WexodBU& self, const QString& procedure)
    {
        return failureCode(self.ErrorProc(procedure));
    }
    // Any other failure, shown by the general error routine.
    static int failed(const RuntimeError& error, const QString& procedure)
    {
        WexoUtilities::ErrorProc(error, procedure);
        return failureCode(error.number());
    }
};

WexodBU::Writers& WexodBU::PutWriters()
{
    if (!m_writers)
        m_writers = std::make_shared<Writers>();
    return *m_writers;
}

int WexodBU::Writers::init(WexodBU& self, WriteBatch& batch, const QString& LEA,
                           const QString& Period, const QString& procedure)
{
    batch.open(LEA, Period);
    try {
        // The stored rows are read as a stream, key columns alone: the batch
        // keeps their keys, and a log of hundreds of thousands of rows must
        // not be held whole on the way.
        const WriteLayout& layout = batch.layout();
        QStringList keyNames;
        for (const WriteColumn& c : layout.keyColumns)
            keyNames.append(c.name);
        db::Connection& connection = self.RequireConnection();
        connection.SetCommandTimeout(self.CommandTimeout());
        db::RowStream rows;
        if (!rows.Open(
                self.PutInitKeyString(LEA, Period, self.ContextOwner() + layout.table, keyNames),
                self.DBConnection())) {
            batch.setBroken();
            return failed(self, procedure);
        }
        std::vector<QString> cells(std::size_t(keyNames.size()));
        std::vector<QStringView> views(cells.size());
        while (rows.Next()) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                cells[i] = db::ValueText(rows.Value(int(i)));
                views[i] = cells[i];
            }
            batch.addStored(views);
        }
        if (rows.failed()) {
            batch.setBroken();
            return failed(self, procedure);
        }
        return 0;
    } catch (const RuntimeError& error) {
        batch.setBroken();
        return failed(error, procedure);
    }
}

int WexodBU::Writers::put(WexodBU& self, WriteBatch& batch, std::span<QStringView> cells,
                          const QString& LEA, const QString& Period, const QString& procedure)
{
    // The row's data set: the current LEA and period stand in for empty ones.
    const QString lea = LEA.isEmpty() ? self.ContextLEA() : LEA;
    const QString period = Period.isEmpty() ? self.ContextPeriod() : Period;
    cells[0] = lea;
    cells[2] = period;
    if (const auto refused = refusal(batch.layout(), cells)) {
        try {
            self.RequireConnection().SetErrors({*refused});
        } catch (const RuntimeError& error) {
            return failed(error, procedure);
        }
        return failed(self, procedure);
    }
    if (batch.isFor(LEA, Period)) {
        // A batch that failed to load was reported when it was opened.
        if (batch.isBroken())
            return -1;
        batch.write(cells);
        if (batch.partIsFull()) {
            try {
                if (!batch.sendPart(self.RequireConnection(), self.ContextOwner()))
                    return failed(self, procedure);
            } catch (const RuntimeError& error) {
                return failed(error, procedure);
            }
        }
        return 0;
    }
    try {
        return putAtOnce(self, batch.layout(), cells);
    } catch (const RuntimeError& error) {
        return failed(error, procedure);
    }
}

int WexodBU::Writers::putAtOnce(WexodBU& self, const WriteLayout& layout,
                                std::span<const QStringView> cells)
{
    db::Connection& connection = self.RequireConnection();
    self.m_DBRecordset.reset();
    const QString owner = self.ContextOwner();
    Writers& writers = self.PutWriters();
    AtOnce once;
    AtOnce& statements = writers.keeping > 0 ? writers.keptFor(connection, layout, owner) : once;
    if (!statements.update && !(statements.update = prepared(
                                    connection, AtOnce::updateText(layout, owner + layout.table))))
        return failed(self, QStringLiteral("Execute"));

    RowValues row(layout, cells);
    row.bindUpdate(*statements.update);
    if (!run(self, *statements.update))
        return failed(self, QStringLiteral("Execute"));
    if (self.m_RecordsAffected >= 1)
        return 0;

    if (!statements.insert && !(statements.insert = prepared(
                                    connection, AtOnce::insertText(layout, owner + layout.table))))
        return failed(self, QStringLiteral("Execute"));
    row.bindInsert(*statements.insert);
    if (!run(self, *statements.insert))
        return failed(self, QStringLiteral("Execute"));
    return 0;
}

std::unique_ptr<db::WriteStatement> WexodBU::Writers::prepared(db::Connection& connection,
                                                               const QString& sql)
{
    auto statement = std::make_unique<db::WriteStatement>(connection);
    if (statement->prepare(connection.AdaptSql(sql)))
        return statement;
    connection.StatementFailed({statement->error()});
    return nullptr;
}

bool WexodBU::Writers::run(WexodBU& self, db::WriteStatement& statement)
{
    if (!statement.exec()) {
        self.m_RecordsAffected = 0;
        self.RequireConnection().StatementFailed({statement.error()});
        return false;
    }
    self.m_RecordsAffected = int(statement.rowsAffected());
    return true;
}

WexodBU::Writers::AtOnce& WexodBU::Writers::keptFor(db::Connection& connection,
                                                    const WriteLayout& layout, const QString& owner)
{
    if (keptOn != &connection) {
        kept.clear();
        keptOn = &connection;
    }
    AtOnce& statements = kept[&layout];
    // The owner prefix names the table: another prefix, other statements.
    if (statements.owner != owner)
        statements = AtOnce{owner, nullptr, nullptr};
    return statements;
}

QString WexodBU::Writers::AtOnce::updateText(const WriteLayout& layout, const QString& table)
{
    QStringList assignments;
    for (const WriteColumn& column : layout.valueColumns)
        assignments.append(column.name + QStringLiteral(" = ?"));
    if (assignments.isEmpty())
        assignments.append(QStringLiteral("ColCode = ?"));
    QStringList conditions{QStringLiteral("leaid = ?"), QStringLiteral("fiscalyear = ?"),
                           QStringLiteral("ltrim(rtrim(period)) = ?"),
                           QStringLiteral("ltrim(rtrim(ColCode)) = ?")};
    for (qsizetype i = 4; i < layout.keyColumns.size(); ++i)
        conditions.append(layout.keyColumns[i].name + QStringLiteral(" = ?"));
    return QStringLiteral("update %1 set %2 where %3")
        .arg(table, assignments.join(u", "), conditions.join(u" and "));
}

QString WexodBU::Writers::AtOnce::insertText(const WriteLayout& layout, const QString& table)
{
    QStringList columns;
    for (qsizetype i = 0; i < layout.columnCount(); ++i)
        columns.append(layout.column(i).name);
    QStringList markers;
    markers.fill(QStringLiteral("?"), columns.size());
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(u", "), markers.join(u", "));
}

int WexodBU::Writers::terminate(WexodBU& self, WriteBatch& batch, const QString& procedure)
{
    if (!batch.isOpen())
        throw RuntimeError(91, QStringLiteral("No write batch is open"), procedure);
    if (batch.isBroken() || !batch.send(self.RequireConnection(), self.ContextOwner()))
        return failed(self, procedure);
    return 0;
}

WexodBU::KeptWrites::KeptWrites(WexodBU& db) : m_db(db)
{
    ++m_db.PutWriters().keeping;
}

WexodBU::KeptWrites::~KeptWrites()
{
    Writers& writers = m_db.PutWriters();
    if (--writers.keeping == 0) {
        writers.kept.clear();
        writers.keptOn = nullptr;
    }
}

// ---- UserGL ---------------------------------------------------------------

int WexodBU::PutUserGLInit(const QString& LEA, const QString& Period)
{
    return Writers::init(*this, PutWriters().userGL, LEA, Period, QStringLiteral("PutUserGLInit"));
}

int WexodBU::PutUserGL(const QString& FY, const QString& ColCode, const QString& Account,
                       const QString& Value, const QString& ImportFlag, const QString& LEA,
                       const QString& Period)
{
    const QStringView account = QStringView(Account).trimmed();
    const std::array<QStringView, 6> segments = accountSegments(account);
    std::array<QStringView, 13> cells{
        QStringView(), trimmed(FY), QStringView(),      trimmed(ColCode), account,
        segments[0],   segments[1], segments[2],        segments[3],      segments[4],
        segments[5],   Value,       trimmed(ImportFlag)};
    return Writers::put(*this, PutWriters().userGL, cells, LEA, Period,
                        QStringLiteral("PutUserGL"));
}

int WexodBU::PutUserGLTerminate()
{
    return Writers::terminate(*this, PutWriters().userGL, QStringLiteral("PutUserGLTerminate"));
}

// ---- UserElement ----------------------------------------------------------

int WexodBU::PutUserElementInit(const QString& LEA, const QString& Period)
{
    return Writers::init(*this, PutWriters().userElement, LEA, Period,
                         QStringLiteral("PutUserElementInit"));
}

int WexodBU::PutUserElement(const QString& FY, const QString& ColCode, const QString& Element,
                            const QString& Value, const QString& LEA, const QString& Period)
{
    std::array<QStringView, 6> cells{QStringView(),    trimmed(FY), QStringView(),
                                     trimmed(ColCode), Element,     Value};
    return Writers::put(*this, PutWriters().userElement, cells, LEA, Period,
                        QStringLiteral("PutUserElement"));
}

int WexodBU::PutUserElementTerminate()
{
    return Writers::terminate(*this, PutWriters().userElement,
                              QStringLiteral("PutUserElementTerminate"));
}

// ---- Explanation ----------------------------------------------------------

int WexodBU::PutExplanationInit(const QString& LEA, const QString& Period)
{
    return Writers::init(*this, PutWriters().explanation, LEA, Period,
                         QStringLiteral("PutExplanationInit"));
}

int WexodBU::PutExplanation(const QString& FY, const QString& ColCode, const QString& TRCID,
                            const QString& Parm1, const QString& Parm2, const QString& Parm3,
                            const QString& Explanation, const QString& LEA, const QString& Period)
{
    std::array<QStringView, 9> cells{QStringView(), FY,    QStringView(), ColCode,    TRCID,
                                     Parm1,         Parm2, Parm3,         Explanation};
    return Writers::put(*this, PutWriters().explanation, cells, LEA, Period,
                        QStringLiteral("PutExplanation"));
}

int WexodBU::PutExplanationTerminate()
{
    return Writers::terminate(*this, PutWriters().explanation,
                              QStringLiteral("PutExplanationTerminate"));
}

// ---- TRCLog ---------------------------------------------------------------

int WexodBU::PutTRCLogInit(const QString& LEA, const QString& Period)
{
    return Writers::init(*this, PutWriters().trcLog, LEA, Period, QStringLiteral("PutTRCLogInit"));
}

int WexodBU::PutTRCLog(const QString& FY, const QString& ColCode, const QString& TRCID,
                       const QString& Parm1, const QString& Parm2, const QString& Parm3,
                       const QString& Parm1Description, const QString& Parm2Description,
                       const QString& Parm3Description, const QString& ErrorMessage,
                       const QString& OriginalSeverity, const QString& CurrentSeverity,
                       const QString& Value1, const QString& Value2, const QString& ExpTransUse,
                       const QString& Difference, const QString& Percentage,
                       const QString& Sequence, const QString& LEA, const QString& Period)
{
    // The checks leave an amount they have no figure for empty: it is 0.
    const auto zeroWhenBlank = [](const QString& amount) {
        return amount.trimmed().isEmpty() ? QStringView(u"0") : QStringView(amount);
    };
    std::array<QStringView, 20> cells{QStringView(),
                                      FY,
                                      QStringView(),
                                      ColCode,
                                      TRCID,
                                      Parm1,
                                      Parm2,
                                      Parm3,
                                      Parm1Description,
                                      Parm2Description,
                                      Parm3Description,
                                      ErrorMessage,
                                      OriginalSeverity,
                                      CurrentSeverity,
                                      Value1,
                                      Value2,
                                      zeroWhenBlank(ExpTransUse),
                                      zeroWhenBlank(Difference),
                                      zeroWhenBlank(Percentage),
                                      Sequence};
    return Writers::put(*this, PutWriters().trcLog, cells, LEA, Period,
                        QStringLiteral("PutTRCLog"));
}

int WexodBU::PutTRCLogTerminate()
{
    return Writers::terminate(*this, PutWriters().trcLog, QStringLiteral("PutTRCLogTerminate"));
}

// ---- ImportLog ------------------------------------------------------------

int WexodBU::PutImportLogInit(const QString& LEA, const QString& Period)
{
    return Writers::init(*this, PutWriters().importLog, LEA, Period,
                         QStringLiteral("PutImportLogInit"));
}

int WexodBU::PutImportLog(const QString& FY, const QString& ColCode, const QString& LEA,
                          const QString& Period)
{
    std::array<QStringView, 4> cells{QStringView(), FY, QStringView(), ColCode};
    return Writers::put(*this, PutWriters().importLog, cells, LEA, Period,
                        QStringLiteral("PutImportLog"));
}

int WexodBU::PutImportLogTerminate()
{
    return Writers::terminate(*this, PutWriters().importLog,
                              QStringLiteral("PutImportLogTerminate"));
}

} // namespace wexo
