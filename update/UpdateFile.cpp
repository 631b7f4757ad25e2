#include "UpdateFile.h"

#include "platform/base/RuntimeError.h"
#include "platform/base/Windows1252.h"

#include <QDir>

namespace wexo::update {

UpdateFile::UpdateFile(const QString& folder, const QString& fileName)
    : m_file(QDir(folder).filePath(fileName)), m_fileName(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        throw RuntimeError(ErrorCannotOpen,
                           QStringLiteral("The update file %1 cannot be opened: %2")
                               .arg(m_file.fileName(), m_file.errorString()));
    }
}

bool UpdateFile::readLine(QString& line)
{
    if (m_file.atEnd())
        return false;
    ++m_lineNumber;
    // One byte more than a line may hold (with its CR and LF) tells a line
    // that is too long without reading all of it.
    QByteArray bytes = m_file.readLine(MaxLineLength + 3);
    if (bytes.isEmpty() && m_file.error() != QFile::NoError) {
        throw RuntimeError(ErrorBadLine, where() + QStringLiteral("the file cannot be read: ") +
                                             m_file.errorString());
    }
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.size() > MaxLineLength) {
        throw RuntimeError(
            ErrorBadLine,
            where() + QStringLiteral("the line is longer than %1 characters.").arg(MaxLineLength));
    }
    // No engine stores a NUL character in a text.
    if (bytes.contains('\0'))
        throw RuntimeError(ErrorBadLine,
                           where() + QStringLiteral("the line holds a NUL character."));
    line = Windows1252::decode(bytes);
    return true;
}

QString UpdateFile::where() const
{
    return QStringLiteral("%1, line %2: ").arg(m_fileName).arg(m_lineNumber);
}

} // namespace wexo::update
