#pragma once

#include <QString>

class QPrinter;

namespace wexo::ui {

// The file a printer that writes PDF is pointed at, put in place whole or
// not at all. While it lives, the printer writes a temporary file beside
// the one asked for, which takes its name only once it ends as a whole PDF
// file and has reached the disk: a print that fails leaves an earlier file
// of that name as it was, and nothing of its own. The PDF writer does not
// report a write that failed, so that check is what tells of a full disk.
// Where no file can take the name (a file this account may write in a
// folder it may not, such as another account's shared folder), the
// printout is made elsewhere, checked alike, and written over the file in
// place (FileOverwrite); to a device, such as a pipe, its bytes are copied.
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
    // printer dialog asks): it is a folder, a read-only file, a new file
    // whose folder is missing or may not be written, or a name longer than
    // its folder takes; empty when the file may be written (a file this
    // account may write is, whatever its folder).
    static QString refusal(const QString& path);

private:
    // How the printout reaches the file: the temporary file takes its name,
    // is written over it in place, or has its bytes copied to a device.
    enum class Put { Rename, InPlace, Copy };

    // The failure of a write to the file or, when where names another
    // folder, to the folder the printout is made in first.
    QString fileFailure(int error, const QString& where = QString()) const;
    // What the system says when the temporary file is written further.
    int probeError() const;
    QString temporaryFolder() const;
    bool overwrite();
    bool fail(int error, const QString& where = QString());

    QPrinter& m_printer;
    QString m_path;      // as the printer was given it
    QString m_target;    // the file written at last (links followed)
    QString m_temporary; // where the printer writes meanwhile
    Put m_put = Put::Rename;
    int m_openError = 0;
    QString m_openWhere; // the folder that refused the temporary file
    QString m_failure;
};

} // namespace wexo::ui
