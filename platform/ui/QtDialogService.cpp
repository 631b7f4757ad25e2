#include "QtDialogService.h"

#include "NoticeBalloon.h"
#include "PrintFile.h"
#include "ui_LoginDialog.h"
#include "ui_SecretInputDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <memory>
#include <utility>
#include <vector>

namespace wexo::ui {

namespace {

std::vector<std::pair<QMessageBox::StandardButton, Answer>> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {{QMessageBox::Ok, Answer::Ok}};
    case Buttons::OkCancel:
        return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, Answer::Abort},
                {QMessageBox::Retry, Answer::Retry},
                {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes},
                {QMessageBox::No, Answer::No},
                {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel:
        return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    }
    return {{QMessageBox::Ok, Answer::Ok}};
}

QMessageBox::Icon iconOf(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Room beside the title for the frame's icon and its buttons, in text lines.
constexpr int FrameControlLines = 8;

// Widens a box to its title's width: the box sizes itself to its text and
// buttons only, and a window frame cuts a longer title short.
void fitTitle(QMessageBox& box, QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!screen || !grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = QtDialogService::titleWidth(box.windowTitle(), box.font(),
                                                  screen->availableGeometry().width()) -
                      margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A dialog of a form with a prompt (lblPrompt), titled and prompting.
template <class Form>
void setUpPrompted(QDialog& dialog, Form& form, const QString& title, const QString& prompt)
{
    form.setupUi(&dialog);
    dialog.setWindowTitle(title);
    form.lblPrompt->setText(QtDialogService::displayText(prompt));
}

} // namespace

int QtDialogService::titleWidth(const QString& title, const QFont& font, int screenWidth)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return qMin(metrics.horizontalAdvance(title) + FrameControlLines * metrics.height(),
                screenWidth);
}

QString QtDialogService::displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

Answer QtDialogService::message(const QString& title, const QString& text, Buttons buttons,
                                Icon icon, QWidget* parent)
{
    QMessageBox box(iconOf(icon), title, displayText(text), QMessageBox::NoButton, parent);
    const auto choices = buttonsOf(buttons);
    for (const auto& [button, answer] : choices) {
        box.addButton(button);
    }
    box.setDefaultButton(buttons == Buttons::YesNoDefaultNo ? QMessageBox::No
                                                            : choices.front().first);
    // Closing the box with Escape or the window's close button answers as the
    // last button does (Cancel, No or Ok), never as the default.
    box.setEscapeButton(choices.back().first);
    fitTitle(box, parent);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : choices) {
        if (button == clicked) {
            return answer;
        }
    }
    return choices.back().second;
}

void QtDialogService::notice(const QString& title, const QString& text, Icon icon, QWidget* beside,
                             const QRect& at)
{
    NoticeBalloon::showBeside(title, displayText(text), icon, beside, at);
}

std::optional<QString> QtDialogService::input(const QString& title, const QString& prompt,
                                              const QString& defaultText, QWidget* parent)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, displayText(prompt),
                                               QLineEdit::Normal, defaultText, &accepted);
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> QtDialogService::secretInput(const QString& title, const QString& prompt,
                                                    const QString& defaultText,
                                                    const SecretSpan& secret, QWidget* parent)
{
    QDialog dialog(parent);
    Ui::SecretInputDialog form;
    setUpPrompted(dialog, form, title, prompt);
    form.txtValue->setSecretSpan(secret);
    form.txtValue->setValue(defaultText);
    form.txtValue->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.txtValue->value();
}

std::optional<DialogService::Login> QtDialogService::login(const QString& title,
                                                           const QString& prompt,
                                                           const QString& user, QWidget* parent)
{
    QDialog dialog(parent);
    Ui::LoginDialog form;
    setUpPrompted(dialog, form, title, prompt);
    form.txtUser->setText(user);
    (user.isEmpty() ? form.txtUser : form.txtPassword)->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Login{form.txtUser->text(), form.txtPassword->text()};
}

QString QtDialogService::openFile(const QString& title, const QString& folder,
                                  const QString& filter, QWidget* parent)
{
    return chooseFiles(title, folder, filter, QFileDialog::ExistingFile, parent).value(0);
}

QStringList QtDialogService::openFiles(const QString& title, const QString& folder,
                                       const QString& filter, QWidget* parent)
{
    return chooseFiles(title, folder, filter, QFileDialog::ExistingFiles, parent);
}

QStringList QtDialogService::chooseFiles(const QString& title, const QString& folder,
                                         const QString& filter, int mode, QWidget* parent)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::FileMode(mode));
    // Its list's columns (name, size, type, date) show whole: the size, type
    // and date as wide as their texts, the name the rest, in a dialog as
    // large as an ordinary screen allows.
    if (auto* list = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        for (int column = 0; column < header->count(); ++column)
            header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch
                                                             : QHeaderView::ResizeToContents);
    }
    QSize size = dialog.sizeHint().expandedTo(QSize(960, 540));
    if (const QScreen* screen = (parent ? parent->screen() : QGuiApplication::primaryScreen()))
        size = size.boundedTo(screen->availableSize());
    dialog.resize(size);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtDialogService::saveFile(const QString& title, const QString& folder,
                                  const QString& filter, QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString QtDialogService::folder(const QString& title, const QString& start, QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

namespace {

// Qt's printer dialog offers to print to a file in the current folder (the
// home folder when the current one lies outside it), named after the
// printer's document name. The program runs in its own folder, where each
// printout would land and replace the last: the dialog is made with the
// user's documents folder as the current one (the home folder when there is
// none), and the current folder is given back at once.
class DocumentsFolderAsCurrent
{
public:
    DocumentsFolderAsCurrent() : m_previous(QDir::currentPath())
    {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QDir::setCurrent(documents))
            QDir::setCurrent(QDir::homePath());
    }
    ~DocumentsFolderAsCurrent() { QDir::setCurrent(m_previous); }
    DocumentsFolderAsCurrent(const DocumentsFolderAsCurrent&) = delete;
    DocumentsFolderAsCurrent& operator=(const DocumentsFolderAsCurrent&) = delete;

private:
    QString m_previous;
};

std::unique_ptr<QPrintDialog> printDialog(QPrinter& printer, QWidget* parent)
{
    const DocumentsFolderAsCurrent documents;
    return std::make_unique<QPrintDialog>(&printer, parent);
}

} // namespace

bool QtDialogService::print(QPrinter& printer, QWidget* parent, bool offerSelection)
{
    const std::unique_ptr<QPrintDialog> made = printDialog(printer, parent);
    QPrintDialog& dialog = *made;
    if (offerSelection || printer.printRange() == QPrinter::Selection)
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    // A listing that offers its selection prints whole otherwise: it has no
    // page numbers to choose from.
    if (offerSelection)
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // The dialog tries a file it is to print to by opening it, and says of
    // a folder that does not exist or may not be written only that the file
    // "is not writable": the file is tried here first, and the reason told.
    // Without its parts as known (another Qt), the dialog checks alone.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (buttons && file &&
        QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields()))) {
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, &dialog, file] {
            const QString refusal =
                file->isEnabled() ? PrintFile::refusal(file->text()) : QString();
            if (refusal.isEmpty())
                QMetaObject::invokeMethod(&dialog, "_q_checkFields");
            else
                message(dialog.windowTitle(), refusal, Buttons::Ok, Icon::Exclamation, &dialog);
        });
    }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace wexo::ui
