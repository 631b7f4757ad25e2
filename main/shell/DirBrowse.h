#pragma once

#include <QDialog>
#include <memory>

class QFileSystemModel;
class QModelIndex;
class QTimer;

namespace Ui {
class DirBrowse;
}

namespace wexo::shell {

// The folder picker shared by the preferences dialog (template folder), the
// validation-table update (update folder) and the export window. A caller
// may set the window's caption first; GetPath shows it modally and answers
// the chosen folder.
//
// Controls: lblCurrentPath shows the current folder as text. Dir1, the
// folder list, shows the folder tree of the current drive with the current
// folder selected and scrolled into view; opening a folder (double click or
// Enter) makes it the current folder and shows its subfolders, highlighting
// alone (a single click, or the arrow keys) does not. Drive1,
// the drive list, holds the roots of the mounted file systems (on this
// platform "/" and the mount points of further volumes such as removable
// media), in place of drive letters; choosing one moves the folder list to
// it. A volume that is not ready, or a starting folder that does not exist,
// brings both lists back to the program's current folder without a message.
//
// Folders keep their real case: on a case-sensitive file system an
// upper-cased folder would name another folder, or none.
class DirBrowse : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Cancelled READ cancelled WRITE setCancelled)

public:
    explicit DirBrowse(QWidget* parent = nullptr);
    ~DirBrowse() override;

    // Shows the picker on PathIn ("\" separators and folders relative to the
    // program's folder allowed) and waits. After OK (or a close other than
    // through Cancel) the current folder as an absolute path; after Cancel
    // PathIn exactly as given.
    Q_INVOKABLE QString GetPath(const QString& PathIn);

    // True after Cancel, false after OK; false whenever GetPath starts.
    bool cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // The folder GetPath answers after OK.
    QString currentPath() const { return m_currentPath; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillDrives();
    // Moves both lists to a folder; false when it does not exist or its
    // volume is not ready.
    bool setFolder(const QString& path);
    void ResetToCurrentFolder();
    // Selects the current folder in the folder list and scrolls it into
    // view.
    void revealCurrentFolder();
    void driveChosen(int index);
    void folderOpened(const QModelIndex& index);

    std::unique_ptr<Ui::DirBrowse> ui;
    QFileSystemModel* m_model;
    // Reveals the current folder again once rows have moved it, while
    // m_following: from choosing a folder until the user touches the list.
    QTimer* m_follow;
    bool m_following = false;
    QString m_currentPath;
    bool m_cancelled = false;
};

} // namespace wexo::shell
