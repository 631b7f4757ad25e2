#pragma once

#include <QFile>
#include <QObject>
#include <QString>

namespace wexo::exporting {

// The export log: the text the window shows and, while it is open, the file
// "exportlog.txt" that every Export click begins afresh. Each text goes to
// the view as it is and to the file followed by a line end.
class ExportLog : public QObject
{
    Q_OBJECT

public:
    static inline const QString FileName = QStringLiteral("exportlog.txt");

    using QObject::QObject;

    // Creates the file, or empties it; false (with errorString) when it
    // cannot be written.
    bool open(const QString& path);
    // Closing a closed log does nothing.
    void CloseLogFile();
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    void WriteLog(const QString& text);
    // Empties the view's text (the file is left as it is).
    void clear();
    QString text() const { return m_text; }

signals:
    void written(const QString& text);
    void cleared();

private:
    QFile m_file;
    QString m_text;
};

} // namespace wexo::exporting
