/*
 * Keeps the log's text in memory for the view and, while a file is open, also writes each text
 * with a CRLF and flushes at once, so the file stays current.
 */
#include "ExportLog.h"

namespace wexo::exporting {

bool ExportLog::open(const QString& path)
{
    CloseLogFile();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void ExportLog::CloseLogFile()
{
    if (m_file.isOpen())
        m_file.close();
}

void ExportLog::WriteLog(const QString& text)
{
    m_text += text;
    if (m_file.isOpen()) {
        m_file.write((text + QStringLiteral("\r\n")).toUtf8());
        m_file.flush();
    }
    emit written(text);
}

void ExportLog::clear()
{
    m_text.clear();
    emit cleared();
}

} // namespace wexo::exporting
