#pragma once

#include <QFile>
#include <QString>

namespace wexo::update {

// One update file read line by line as Windows-1252 text. Lines end at LF,
// with or without CR before it; the last line may lack its end. The file
// comes from outside the program: a line longer than MaxLineLength, or a
// file that cannot be opened or read, is refused with a RuntimeError whose
// text names the file (and the line).
class UpdateFile
{
public:
    static constexpr qint64 MaxLineLength = 4096;
    // Run-time error numbers of the refusals (those of a file that cannot be
    // opened and of input past its bounds).
    static constexpr int ErrorCannotOpen = 53;
    static constexpr int ErrorBadLine = 62;

    // Opens the file; refuses one that cannot be opened.
    UpdateFile(const QString& folder, const QString& fileName);

    // The next line without its end; false at the end of the file.
    bool readLine(QString& line);
    // The 1-based number of the line read last.
    qint64 lineNumber() const { return m_lineNumber; }
    const QString& fileName() const { return m_fileName; }

    // "NAME, line N: " for a refusal's text.
    QString where() const;

private:
    QFile m_file;
    QString m_fileName;
    qint64 m_lineNumber = 0;
};

} // namespace wexo::update
