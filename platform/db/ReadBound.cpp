/*
 * Counts the rows and value bytes a read keeps against the bound chosen when it was made, and
 * tells the read whether to go on, stop or fail. restart comes before each read and count after
 * each kept row. error is only meaningful after count has answered Past.
 */
#include "ReadBound.h"

#include "Connection.h"
#include "DriverErrors.h"

#include <QByteArray>
#include <QLocale>

namespace wexo::db {

qint64 ReadBound::bytesOf(const QVariant& value)
{
    // An int counts sizeof(QVariant) only. A QString of 10 units counts sizeof(QVariant) plus 20
    // bytes.
    qint64 bytes = qint64(sizeof(QVariant));
    if (value.typeId() == QMetaType::QString)
        bytes += static_cast<const QString*>(value.constData())->size() * qint64(sizeof(QChar));
    else if (value.typeId() == QMetaType::QByteArray)
        bytes += static_cast<const QByteArray*>(value.constData())->size();
    return bytes;
}

ReadBound::ReadBound(qint64 rows, qint64 bytes, bool failPastRows)
    : m_maxRows(rows), m_maxBytes(bytes), m_failPastRows(failPastRows)
{}

ReadBound ReadBound::templateRows()
{
    return {TemplateRows, TemplateBytes, true};
}

ReadBound ReadBound::templateValue()
{
    return {1, TemplateBytes, false};
}

qint64 ReadBound::rowsToRead(qsizetype columns) const
{
    constexpr qint64 Most = std::numeric_limits<qint64>::max();
    // For templateRows this is 100001 rows, one past the bound, so that a read can see the bound
    // being passed. An unbounded maximum is left as it is so that it does not overflow.
    const qint64 rows = m_failPastRows && m_maxRows < Most ? m_maxRows + 1 : m_maxRows;
    const qint64 perRow = qMax<qint64>(1, columns) * qint64(sizeof(QVariant));
    // A result with no columns still counts one QVariant per row, which keeps the divisor above
    // zero. The +1 lets the first row whose room alone passes the bytes be read, so that Past can
    // show.
    return qMin(rows, m_maxBytes / perRow + 1);
}

QString ReadBound::pastBytesText(qint64 bytes)
{
    return QStringLiteral("The query returns more than the %1 MiB of values that a template may "
                          "read")
        .arg(bytes / (1024 * 1024));
}

void ReadBound::restart()
{
    m_rows = 0;
    m_bytes = 0;
}

ReadBound::Step ReadBound::count(const std::vector<QVariant>& values)
{
    ++m_rows;
    for (const QVariant& value : values)
        m_bytes += bytesOf(value);
    // A row is Past when the bytes pass the bound, or, when the bound fails past its rows, when it
    // is row maxRows+1. A bound that does not fail answers Enough at exactly maxRows rows:
    // templateValue does so after its first row.
    if (m_bytes > m_maxBytes || (m_failPastRows && m_rows > m_maxRows))
        return Step::Past;
    return m_rows >= m_maxRows && !m_failPastRows ? Step::Enough : Step::More;
}

DbError ReadBound::error() const
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // When the bytes are past, the message names the bytes even if the rows are past too. The row
    // count is written with US English grouping, as in 100,000.
    const QString description =
        m_bytes > m_maxBytes
            ? pastBytesText(m_maxBytes)
            : QStringLiteral("The query returns more than the %1 rows that a template may read")
                  .arg(english.toString(m_maxRows));
    return DriverErrors::layerError(description, Connection::ProviderError);
}

} // namespace wexo::db
