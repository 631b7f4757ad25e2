#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPrinter;
class QWidget;

namespace wexo::ui {

// Buttons of a message box and the answer codes that callers compare against.
// The first button is the default one (taken by Enter), except in
// YesNoDefaultNo: Yes and No with No the default, for a question where a stray
// Enter must not say Yes.
enum class Buttons {
    Ok,
    OkCancel,
    AbortRetryIgnore,
    YesNoCancel,
    YesNo,
    RetryCancel,
    YesNoDefaultNo
};
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum class Icon { None, Critical, Question, Exclamation, Information };

// Every message box, input box and file, folder or printer dialog of the
// program goes through the installed service, so that tests can script them.
class DialogService
{
public:
    virtual ~DialogService() = default;

    // A modal message box; returns the button chosen.
    virtual Answer message(const QString& title, const QString& text, Buttons buttons, Icon icon,
                           QWidget* parent = nullptr) = 0;

    // An input box; nullopt when the user cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& prompt,
                                         const QString& defaultText, QWidget* parent = nullptr) = 0;

    // An input box whose text has a secret part (a password inside a
    // connection string): that part shows masked from the keystroke that
    // types it, and stays masked wherever an edit moves it; nullopt when the
    // user cancelled. secret tells where the part lies in a text: its first
    // position and its length.
    using SecretSpan = std::function<std::pair<qsizetype, qsizetype>(const QString& text)>;
    virtual std::optional<QString> secretInput(const QString& title, const QString& prompt,
                                               const QString& defaultText, const SecretSpan& secret,
                                               QWidget* parent = nullptr) = 0;

    // A login box: the user name, filled in with user, and the password,
    // which is never shown as typed; nullopt when the user cancelled.
    struct Login
    {
        QString user;
        QString password;
    };
    virtual std::optional<Login> login(const QString& title, const QString& prompt,
                                       const QString& user, QWidget* parent = nullptr) = 0;
    // File and folder dialogs; empty text when the user cancelled.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter,
                             QWidget* parent = nullptr) = 0;
    // Several files of one folder; an empty list when the user cancelled.
    // A service without a multiple choice of its own offers one file.
    virtual QStringList openFiles(const QString& title, const QString& folder,
                                  const QString& filter, QWidget* parent = nullptr);
    virtual QString saveFile(const QString& title, const QString& folder, const QString& filter,
                             QWidget* parent = nullptr) = 0;
    virtual QString folder(const QString& title, const QString& start,
                           QWidget* parent = nullptr) = 0;

    // The printer dialog; false when the user cancelled. With offerSelection
    // the user may choose to print only the selection (the printer's range
    // tells the choice) or everything, but no range of pages; a printer that
    // comes with its range set to the selection offers it, preselected.
    virtual bool print(QPrinter& printer, QWidget* parent = nullptr,
                       bool offerSelection = false) = 0;

    // A word shown beside a widget without waiting: it takes no keys and
    // leaves the focus where it is, so that the user types on. It names a
    // refusal of what was just typed or pasted, where a box would take the
    // next keys typed. at is where in the widget the typing went (its input
    // cursor when empty).
    virtual void notice(const QString& title, const QString& text, Icon icon, QWidget* beside,
                        const QRect& at = QRect()) = 0;

    // The service in force: the Qt dialogs unless a test installed another.
    static DialogService& instance();
    // Installs a service and returns the one it replaces (null for the default).
    static std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> service);
};

} // namespace wexo::ui
