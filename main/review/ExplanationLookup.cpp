/*
 * Answers explanation look-ups for one check of a data set in one of two ways: from a hash filled
 * by one bounded query, or key by key through WexodBU::GetExplanation when that query cannot be
 * used. find is the single entry point; it reads afresh after clear, or whenever the data set or
 * TRCID differs from the last call. read chooses the mode from a count and a length sum before it
 * loads any rows. The hash key joins the three parameters with NUL separators, and an empty result
 * means no explanation in either mode.
 */
#include "ExplanationLookup.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "util/WexodBU.h"

namespace wexo::review {

namespace {

// The data set and check, as the key-by-key look-up compares them.
const QString CheckCondition =
    QStringLiteral(" WHERE leaid = ? AND fiscalyear = ? AND ltrim(rtrim(period)) = ? AND "
                   "ltrim(rtrim(ColCode)) = ? AND TRCID = ?");

} // namespace

ExplanationLookup::ExplanationLookup(WexodBU& db) : m_db(db) {}

void ExplanationLookup::clear()
{
    m_mode = Mode::Unread;
    m_held.clear();
}

QString ExplanationLookup::key(const QString& parm1, const QString& parm2, const QString& parm3)
{
    // No stored text holds a NUL character: the separator joins no two keys
    // into one.
    return parm1 + QChar(0) + parm2 + QChar(0) + parm3;
}

QString ExplanationLookup::find(const DataSet& dataSet, const QString& TRCID, const QString& parm1,
                                const QString& parm2, const QString& parm3)
{
    // A different data set or check discards the held texts before reading, so an answer never
    // comes from another check's rows.
    if (m_mode == Mode::Unread || !(dataSet == m_dataSet) || TRCID != m_TRCID) {
        m_held.clear();
        m_dataSet = dataSet;
        m_TRCID = TRCID;
        m_mode = read(dataSet, TRCID);
    }
    if (m_mode == Mode::ByKey)
        return findByKey(dataSet, TRCID, parm1, parm2, parm3);
    // In Held mode, a key that was not read gives an empty string; when the count was zero, every
    // key does.
    return m_held.value(key(parm1, parm2, parm3));
}

ExplanationLookup::Mode ExplanationLookup::read(const DataSet& dataSet, const QString& TRCID)
{
    bool whole = false;
    // Only a trimmed year that parses as an integer is bound as a number. Any other year text, or
    // a missing connection, sends every look-up key by key.
    const int year = dataSet.fiscalYear.trimmed().toInt(&whole);
    const auto connection = m_db.DBConnection();
    // A year that is no whole number is compared as the key-by-key look-up
    // writes it.
    if (!whole || !connection)
        return Mode::ByKey;
    const QString table = dataSet.owner + QStringLiteral("EXPLANATION");
    const QVariantList params{dataSet.LEAID, year, dataSet.period, dataSet.colCode, TRCID};

    db::Recordset size;
    // Any failure to open the query, or an empty result, falls back to key-by-key look-ups instead
    // of throwing.
    if (!size.Open(QStringLiteral("SELECT count(*), sum(length(Explanation)) FROM ") + table +
                       CheckCondition,
                   connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly, params) ||
        size.Eof())
        return Mode::ByKey;
    const qint64 rows = size.Value(0).toLongLong();
    // No rows means Held mode with an empty hash, so every look-up returns empty with no further
    // query.
    if (rows == 0)
        return Mode::Held;
    // By the count, more than 10,000 rows or more than 4,194,304 characters (4 * 1024 * 1024) fall
    // back to key by key.
    if (rows > HeldRows || size.Value(1).toLongLong() > HeldCharacters)
        return Mode::ByKey;

    // Bounded again in case rows came in since they were counted.
    db::Recordset held;
    if (!held.Open(QStringLiteral("SELECT Parm1, Parm2, Parm3, Explanation FROM ") + table +
                       CheckCondition +
                       QStringLiteral(" ORDER BY leaid, fiscalyear, period, ColCode, TRCID, "
                                      "Parm1, Parm2, Parm3 LIMIT ") +
                       QString::number(HeldRows + 1),
                   connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly, params))
        return Mode::ByKey;
    qint64 read = 0;
    qint64 characters = 0;
    for (; !held.Eof(); held.MoveNext()) {
        const QString explanation = db::ValueText(held.Value(3));
        characters += explanation.size();
        // Rows and characters are counted again while reading. Passing either limit clears the
        // partly filled hash and falls back to key by key.
        if (++read > HeldRows || characters > HeldCharacters) {
            m_held.clear();
            return Mode::ByKey;
        }
        // The first row of a key in the look-up's order answers for it.
        const QString parms =
            key(held.Value(0).toString(), held.Value(1).toString(), held.Value(2).toString());
        if (!m_held.contains(parms))
            m_held.insert(parms, explanation);
    }
    return Mode::Held;
}

QString ExplanationLookup::findByKey(const DataSet& dataSet, const QString& TRCID,
                                     const QString& parm1, const QString& parm2,
                                     const QString& parm3)
{
    // Passes the data set's year text as given, not the integer that read binds.
    return m_db.GetExplanation(Equal(dataSet.fiscalYear), Equal(dataSet.colCode), Equal(TRCID),
                               Equal(parm1), Equal(parm2), Equal(parm3), Equal(dataSet.LEAID),
                               Equal(dataSet.period), QStringLiteral("Explanation"));
}

} // namespace wexo::review
