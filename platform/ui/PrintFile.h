#pragma once

#include <QString>

class QPrinter;

namespace wexo::ui {

// The file a printer that writes PDF is pointed at, put in place whole or
// not at all. While it lives, the printer writes a temporary file beside
// the one asked for (in the temporary folder when that is no plain file,
// such as a device), which takes its name only once it ends as a whole PDF
// file and has reached the disk: a print that fails leaves an earlier file
// of that name as it was, and nothing of its own. The PDF writer does not
// report a write that failed, so that check is what tells of a full disk.
// A printer that prints on paper is left alone.
//
// Use: make one before the printer is opened, open the printer only when
// ready(), and hand the painter's end to commit(). Every failure names the
// file and the system's reason.
class PrintFile
{
public:
    explicit PrintFile(QPrinter& printer);
    // Drops a temporary file that did not take the file's name, and points
    // the printer at the file again.
    ~PrintFile();
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // Whether the printer writes a PDF file.
    bool isFile() const { return !m_path.isEmpty(); }
    // Whether the printer may be opened: it prints on paper, or the
    // temporary file could be made.
    bool ready() const { return !isFile() || !m_temporary.isEmpty(); }
    // Why the printer could not be opened: for a file, which file and what
    // stood in the way; else that no printer is set up, or which printer.
    QString openFailure() const;
    // Called once the printout ended, with whether the painter ended well:
    // puts the file in place. False when the printout is not whole, with
    // failure() saying why (the file is then as it was before).
    bool commit(bool ended);
    QString failure() const { return m_failure; }

    // Why a PDF file of that name cannot be written, before printing (the
    // printer dialog asks): it is a folder, a read-only file, or its folder
    // is missing or may not be written; empty when a file can be made there.
    static QString refusal(const QString& path);

private:
    QString fileFailure(int error) const;
    // What the system says when the temporary file is written further.
    int probeError() const;
    bool fail(int error);

    QPrinter& m_printer;
    QString m_path;      // as the printer was given it
    QString m_target;    // the file written at last (links followed)
    QString m_temporary; // where the printer writes meanwhile
    bool m_copy = false; // the target is no plain file: its bytes are copied
    int m_openError = 0;
    QString m_failure;
};

} // namespace wexo::ui
