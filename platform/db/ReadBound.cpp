#include "ReadBound.h"

#include "Connection.h"
#include "DriverErrors.h"

#include <QByteArray>
#include <QLocale>

namespace wexo::db {

namespace {

qint64 bytesOf(const QVariant& value)
{
    qint64 bytes = qint64(sizeof(QVariant));
    if (value.typeId() == QMetaType::QString)
        bytes += static_cast<const QString*>(value.constData())->size() * qint64(sizeof(QChar));
    else if (value.typeId() == QMetaType::QByteArray)
        bytes += static_cast<const QByteArray*>(value.constData())->size();
    return bytes;
}

} // namespace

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
    if (m_bytes > m_maxBytes || (m_failPastRows && m_rows > m_maxRows))
        return Step::Past;
    return m_rows >= m_maxRows && !m_failPastRows ? Step::Enough : Step::More;
}

DbError ReadBound::error() const
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString description =
        m_bytes > m_maxBytes
            ? QStringLiteral("The query returns more than the %1 MiB of values that a template "
                             "may read")
                  .arg(m_maxBytes / (1024 * 1024))
            : QStringLiteral("The query returns more than the %1 rows that a template may read")
                  .arg(english.toString(m_maxRows));
    return DriverErrors::layerError(description, Connection::ProviderError);
}

} // namespace wexo::db
