#pragma once

#include "DialogService.h"
#include "TextMatch.h"

#include <QList>
#include <deque>
#include <functional>

namespace wexo::ui {

enum class DialogKind {
    Message,
    Input,
    SecretInput,
    Login,
    OpenFile,
    SaveFile,
    Folder,
    Print,
    Notice
};

// One dialog as the code under test asked for it. For an input box the text is
// its prompt; file, folder and printer dialogs have no text. An input box
// offers its default text, a login box its user name.
struct ShownDialog
{
    DialogKind kind;
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString offered = QString();
};

// The dialog service of the tests. A test scripts each dialog it expects, in
// order, with the answer to give; a dialog that does not match the next
// expectation, or comes when none is left, is recorded as a failure and
// answered as cautiously as it allows (Cancel, No, an empty text, no print).
// Nothing is ever shown on screen.
class ScriptedDialogService : public DialogService
{
public:
    class Expectation
    {
    public:
        // What the dialog must look like beyond its kind, title and text;
        // buttons and icon are compared only when given.
        Expectation& buttons(Buttons buttons);
        Expectation& icon(Icon icon);

        // The answer: a message box's button (Ok unless set); an input box's
        // text (its default text unless set); a file or folder dialog's path
        // (empty, i.e. cancelled, unless set); whether the printer dialog is
        // accepted (yes unless set), optionally printing to a PDF file.
        Expectation& answer(Answer answer);
        Expectation& answer(const QString& text);
        Expectation& cancel();
        Expectation& printToPdf(const QString& path);
        // The printer dialog's user chooses to print only the selection.
        Expectation& printSelection();
        // A login box's answer: the user name and password typed.
        Expectation& login(const QString& user, const QString& password);

        // Runs when the dialog is answered, before the answer reaches the
        // code under test (for example to change what that code sees next).
        Expectation& then(std::function<void()> action);

    private:
        friend class ScriptedDialogService;
        Expectation(DialogKind kind, TextMatch title, TextMatch text);

        DialogKind m_kind;
        TextMatch m_title;
        TextMatch m_text;
        std::optional<Buttons> m_buttons;
        std::optional<Icon> m_icon;
        Answer m_answer = Answer::Ok;
        std::optional<QString> m_text_answer;
        bool m_cancelled = false;
        QString m_pdf;
        bool m_printSelection = false;
        std::optional<Login> m_login;
        std::function<void()> m_action;
    };

    Expectation& expectMessage(const TextMatch& title, const TextMatch& text);
    Expectation& expectInput(const TextMatch& title, const TextMatch& prompt);
    // An input box with a secret part; its answer is given as an input box's.
    Expectation& expectSecretInput(const TextMatch& title, const TextMatch& prompt);
    Expectation& expectLogin(const TextMatch& title, const TextMatch& prompt);
    Expectation& expectOpenFile(const TextMatch& title);
    Expectation& expectSaveFile(const TextMatch& title);
    Expectation& expectFolder(const TextMatch& title);
    // A printer dialog; it is shown with the printer's document name as its
    // text.
    Expectation& expectPrint();
    // A notice beside a widget (it has no answer).
    Expectation& expectNotice(const TextMatch& title, const TextMatch& text);

    // Every dialog asked for, in order, expected or not.
    const QList<ShownDialog>& shown() const { return m_shown; }
    // One line per unexpected or mismatched dialog.
    const QStringList& failures() const { return m_failures; }
    // Expectations not yet met.
    int remaining() const { return static_cast<int>(m_expected.size()); }
    // True when every expectation was met and nothing unexpected came.
    bool consumed() const { return m_failures.isEmpty() && m_expected.empty(); }
    // The failures and the unmet expectations in words.
    QString report() const;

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
    // An open-file expectation whose answer names the files separated by
    // line breaks.
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                          QWidget* parent = nullptr) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter,
                     QWidget* parent = nullptr) override;
    QString folder(const QString& title, const QString& start, QWidget* parent = nullptr) override;
    bool print(QPrinter& printer, QWidget* parent = nullptr, bool offerSelection = false) override;
    void notice(const QString& title, const QString& text, Icon icon, QWidget* beside,
                const QRect& at = QRect()) override;

private:
    Expectation& expect(DialogKind kind, const TextMatch& title, const TextMatch& text);
    // Records the dialog and takes the next expectation when it matches; a
    // failure is recorded otherwise and nothing is returned.
    std::optional<Expectation> take(const ShownDialog& dialog);
    QString fileAnswer(DialogKind kind, const QString& title);
    std::optional<QString> textAnswer(const ShownDialog& dialog, const QString& defaultText);

    std::deque<Expectation> m_expected;
    QList<ShownDialog> m_shown;
    QStringList m_failures;
};

} // namespace wexo::ui
