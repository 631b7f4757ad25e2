/*
 * Runs a modal folder picker over a file-system model limited to folders and drives. setFolder
 * moves the drive list, the tree's root and the path label together and starts following. A
 * zero-interval single-shot timer then reveals the current folder again each time the model
 * inserts rows or changes layout, until a mouse press, wheel turn or key press on the list stops
 * it. OK, Cancel, Esc and closing the window all end exec, and m_cancelled alone decides what
 * GetPath answers.
 */
#include "DirBrowse.h"

#include "ui_DirBrowse.h"
#include "util/WexoUtilities.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>

namespace wexo::shell {

DirBrowse::DirBrowse(QWidget* parent)
    : QDialog(parent), ui(new Ui::DirBrowse), m_model(new QFileSystemModel(this)),
      m_follow(new QTimer(this))
{
    ui->setupUi(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    ui->Dir1->setModel(m_model);
    // Only the name column stays; the model's size, type and date columns are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        ui->Dir1->hideColumn(column);
    fillDrives();

    connect(ui->Dir1, &QTreeView::activated, this, &DirBrowse::folderOpened);
    // The model reads folders in the background and adds their rows in
    // batches, which moves the current folder's row: follow it until the
    // user takes the list in hand.
    m_follow->setSingleShot(true);
    // A burst of row insertions restarts the same timer, so the folder is revealed once, when the
    // event loop next runs.
    m_follow->setInterval(0);
    connect(m_follow, &QTimer::timeout, this, &DirBrowse::revealCurrentFolder);
    const auto follow = [this] {
        if (m_following)
            m_follow->start();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, follow);
    ui->Dir1->viewport()->installEventFilter(this);
    ui->Dir1->verticalScrollBar()->installEventFilter(this);
    ui->Dir1->installEventFilter(this);
    connect(ui->Drive1, &QComboBox::activated, this, &DirBrowse::driveChosen);
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] {
        m_cancelled = false;
        done(Accepted);
    });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        done(Rejected);
    });
}

DirBrowse::~DirBrowse() = default;

QString DirBrowse::GetPath(const QString& PathIn)
{
    // Cleared first so that a Cancel from an earlier call does not carry over.
    m_cancelled = false;
    if (!setFolder(PathIn))
        ResetToCurrentFolder();
    exec();
    // Cancel answers PathIn untouched, not the absolute path setFolder made from it.
    return m_cancelled ? PathIn : m_currentPath;
}

void DirBrowse::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Rows can only be scrolled to once the list has its size.
    if (m_following)
        m_follow->start();
}

bool DirBrowse::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // Any press, wheel or key on the list, its viewport or its scroll bar ends following, so
        // the list stops jumping back while the user browses.
        m_following = false;
        m_follow->stop();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void DirBrowse::keyPressEvent(QKeyEvent* event)
{
    // Esc is the Cancel button, so that it sets Cancelled like a click.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DirBrowse::closeEvent(QCloseEvent* event)
{
    // Closing the window is no Cancel: the current folder is answered.
    event->accept();
    // m_cancelled is left as it is, so GetPath answers the current folder.
    done(Rejected);
}

void DirBrowse::fillDrives()
{
    // The root path is listed even if no mounted volume reports it, and duplicate roots are
    // skipped.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    roots.sort();
    for (const QString& root : roots)
        ui->Drive1->addItem(root, root);
}

bool DirBrowse::setFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString local = WexoUtilities::FolderPath(path);
    const QStorageInfo volume(local);
    // A path that is not an existing folder, or that lies on a volume that is invalid or not
    // ready, changes nothing.
    if (!QFileInfo(local).isDir() || !volume.isValid() || !volume.isReady())
        return false;

    m_currentPath = local;
    const QString root = volume.rootPath();
    int drive = ui->Drive1->findData(root);
    // A root missing from the list, such as one for a volume mounted after the list was filled, is
    // added and chosen.
    if (drive < 0) {
        ui->Drive1->addItem(root, root);
        drive = ui->Drive1->count() - 1;
    }
    ui->Drive1->setCurrentIndex(drive);

    m_model->setRootPath(root);
    ui->Dir1->setRootIndex(m_model->index(root));
    ui->lblCurrentPath->setText(QDir::toNativeSeparators(local));
    m_following = true;
    revealCurrentFolder();
    return true;
}

void DirBrowse::revealCurrentFolder()
{
    const QModelIndex folder = m_model->index(m_currentPath);
    if (!folder.isValid())
        return;
    ui->Dir1->setCurrentIndex(folder);
    ui->Dir1->expand(folder);
    ui->Dir1->scrollTo(folder, QAbstractItemView::PositionAtCenter);
}

void DirBrowse::ResetToCurrentFolder()
{
    setFolder(QDir::currentPath());
}

void DirBrowse::driveChosen(int index)
{
    if (!setFolder(ui->Drive1->itemData(index).toString()))
        ResetToCurrentFolder();
}

void DirBrowse::folderOpened(const QModelIndex& index)
{
    if (!setFolder(m_model->filePath(index)))
        ResetToCurrentFolder();
}

} // namespace wexo::shell
