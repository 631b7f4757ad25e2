#pragma once

#include "DialogService.h"

class QFont;

namespace wexo::ui {

// The dialogs the user sees: Qt's message, input, file and printer dialogs.
// Texts may break their lines with a carriage return alone, as the system's
// messages do; they are shown as line breaks.
class QtDialogService : public DialogService
{
public:
    Answer message(const QString& title, const QString& text, Buttons buttons, Icon icon,
                   QWidget* parent = nullptr) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText, QWidget* parent = nullptr) override;
    std::optional<QString> secretInput(const QString& title, const QString& prompt,
                                       const QString& defaultText, const SecretSpan& secret,
                                       QWidget* parent = nullptr) override;
    std::optional<Login> login(const QString& title, const QString& prompt, const QString& user,
                               QWidget* parent = nullptr) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter,
                     QWidget* parent = nullptr) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                          QWidget* parent = nullptr) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter,
                     QWidget* parent = nullptr) override;
    QString folder(const QString& title, const QString& start, QWidget* parent = nullptr) override;
    bool print(QPrinter& printer, QWidget* parent = nullptr, bool offerSelection = false) override;
    // A balloon below where the typing went (NoticeBalloon).
    void notice(const QString& title, const QString& text, Icon icon, QWidget* beside,
                const QRect& at = QRect()) override;

    // The text as Qt shows it: "\r\n" and a lone "\r" become "\n".
    static QString displayText(const QString& text);
    // The width a message box needs for the window frame to show its whole
    // title: the title in the bold face window frames commonly use, and room
    // for the frame's icon and buttons; at most the width of the screen.
    static int titleWidth(const QString& title, const QFont& font, int screenWidth);

private:
    // The open-file dialog in the file mode given (QFileDialog::FileMode);
    // the chosen files, none when cancelled.
    static QStringList chooseFiles(const QString& title, const QString& folder,
                                   const QString& filter, int mode, QWidget* parent);
};

} // namespace wexo::ui
