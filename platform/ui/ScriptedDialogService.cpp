/*
 * Answers each dialog request from a queue of expectations that a test builds beforehand, in
 * order. Each request method packs its arguments into a ShownDialog and hands it to take. take
 * records the dialog, pops the front expectation and compares kind, title, text and, when
 * scripted, buttons and icon. On a match the request method reads its answer out of the taken
 * expectation; on a mismatch or an empty queue, take records a failure line and the method falls
 * back to a cautious answer. A mismatch still uses up the front expectation, so the next dialog is
 * compared against the one after it.
 */
#include "ScriptedDialogService.h"

#include <QPrinter>

namespace wexo::ui {

namespace {

// Names a kind in failure lines; a value outside the enum falls out of the switch and gets an
// empty name.
QString kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message:
        return QStringLiteral("message box");
    case DialogKind::Input:
        return QStringLiteral("input box");
    case DialogKind::SecretInput:
        return QStringLiteral("input box with a secret");
    case DialogKind::Login:
        return QStringLiteral("login box");
    case DialogKind::OpenFile:
        return QStringLiteral("open-file dialog");
    case DialogKind::SaveFile:
        return QStringLiteral("save-file dialog");
    case DialogKind::Folder:
        return QStringLiteral("folder dialog");
    case DialogKind::Print:
        return QStringLiteral("printer dialog");
    case DialogKind::Notice:
        return QStringLiteral("notice");
    }
    return QString();
}

// Spells each carriage return as a backslash and r, so a title split by "\r\n" shows where it
// breaks; line feeds are left as they are.
QString visible(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return shown;
}

// Only dialogs that carry a text show it, and only message boxes show buttons and icon, as their
// enum numbers.
QString describe(const ShownDialog& dialog)
{
    QString text =
        QStringLiteral("%1 titled \"%2\"").arg(kindName(dialog.kind), visible(dialog.title));
    if (dialog.kind != DialogKind::OpenFile && dialog.kind != DialogKind::SaveFile &&
        dialog.kind != DialogKind::Folder && dialog.kind != DialogKind::Print) {
        text += QStringLiteral(" with text \"%1\"").arg(visible(dialog.text));
    }
    if (dialog.kind == DialogKind::Message) {
        text += QStringLiteral(" (buttons %1, icon %2)")
                    .arg(static_cast<int>(dialog.buttons))
                    .arg(static_cast<int>(dialog.icon));
    }
    return text;
}

// The most cautious answer a message box allows.
Answer cautiousAnswer(Buttons buttons)
{
    // A lone Ok gives Ok; any set with Cancel gives Cancel; yes/no sets give No; AbortRetryIgnore
    // gives Abort. A value outside the enum falls through to Cancel.
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        return Answer::No;
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    }
    return Answer::Cancel;
}

} // namespace

ScriptedDialogService::Expectation::Expectation(DialogKind kind, TextMatch title, TextMatch text)
    : m_kind(kind), m_title(std::move(title)), m_text(std::move(text))
{}

ScriptedDialogService::Expectation& ScriptedDialogService::Expectation::buttons(Buttons buttons)
{
    m_buttons = buttons;
    return *this;
}

ScriptedDialogService::Expectation& ScriptedDialogService::Expectation::icon(Icon icon)
{
    m_icon = icon;
    return *this;
}

ScriptedDialogService::Expectation& ScriptedDialogService::Expectation::answer(Answer answer)
{
    m_answer = answer;
    return *this;
}

// A text answer undoes an earlier cancel(); calling cancel() afterwards still wins. answer(Answer)
// does not touch the cancelled flag.
ScriptedDialogService::Expectation& ScriptedDialogService::Expectation::answer(const QString& text)
{
    m_text_answer = text;
    m_cancelled = false;
    return *this;
}

ScriptedDialogService::Expectation&
ScriptedDialogService::Expectation::login(const QString& user, const QString& password)
{
    // As with a text answer, setting a login undoes an earlier cancel().
    m_login = Login{user, password};
    m_cancelled = false;
    return *this;
}

ScriptedDialogService::Expectation& ScriptedDialogService::Expectation::cancel()
{
    m_cancelled = true;
    // The button is set too, so a cancelled message box answers Cancel.
    m_answer = Answer::Cancel;
    return *this;
}

ScriptedDialogService::Expectation& ScriptedDialogService::Expectation::printSelection()
{
    m_printSelection = true;
    return *this;
}

ScriptedDialogService::Expectation&
ScriptedDialogService::Expectation::printToPdf(const QString& path)
{
    m_pdf = path;
    return *this;
}

ScriptedDialogService::Expectation&
ScriptedDialogService::Expectation::then(std::function<void()> action)
{
    m_action = std::move(action);
    return *this;
}

ScriptedDialogService::Expectation&
ScriptedDialogService::expect(DialogKind kind, const TextMatch& title, const TextMatch& text)
{
    // A deque keeps references to its other elements when one is pushed at the back or popped from
    // the front, so the returned reference stays usable for chaining until this expectation is
    // taken.
    m_expected.push_back(Expectation(kind, title, text));
    return m_expected.back();
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectMessage(const TextMatch& title,
                                                                         const TextMatch& text)
{
    return expect(DialogKind::Message, title, text);
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectInput(const TextMatch& title,
                                                                       const TextMatch& prompt)
{
    return expect(DialogKind::Input, title, prompt);
}

ScriptedDialogService::Expectation&
ScriptedDialogService::expectSecretInput(const TextMatch& title, const TextMatch& prompt)
{
    return expect(DialogKind::SecretInput, title, prompt);
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectLogin(const TextMatch& title,
                                                                       const TextMatch& prompt)
{
    return expect(DialogKind::Login, title, prompt);
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectOpenFile(const TextMatch& title)
{
    // File and folder dialogs are shown with an empty text, so their text always matches.
    return expect(DialogKind::OpenFile, title, TextMatch::any());
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectSaveFile(const TextMatch& title)
{
    return expect(DialogKind::SaveFile, title, TextMatch::any());
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectFolder(const TextMatch& title)
{
    return expect(DialogKind::Folder, title, TextMatch::any());
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectPrint()
{
    // Title and text both match anything, because print shows an empty title and the printer's
    // document name as text.
    return expect(DialogKind::Print, TextMatch::any(), TextMatch::any());
}

ScriptedDialogService::Expectation& ScriptedDialogService::expectNotice(const TextMatch& title,
                                                                        const TextMatch& text)
{
    return expect(DialogKind::Notice, title, text);
}

QString ScriptedDialogService::report() const
{
    // Failures come first, in the order they happened, then one line per expectation still queued,
    // joined by line feeds.
    QStringList lines = m_failures;
    for (const auto& expected : m_expected) {
        lines << QStringLiteral("expected but not shown: %1 titled %2 with text %3")
                     .arg(kindName(expected.m_kind), expected.m_title.describe(),
                          expected.m_text.describe());
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<ScriptedDialogService::Expectation>
ScriptedDialogService::take(const ShownDialog& dialog)
{
    // Recorded before any check, so shown() also lists unexpected and mismatched dialogs.
    m_shown << dialog;
    if (m_expected.empty()) {
        m_failures << QStringLiteral("unexpected %1").arg(describe(dialog));
        return std::nullopt;
    }
    // The front expectation is removed whether it matches or not.
    Expectation next = std::move(m_expected.front());
    m_expected.pop_front();
    // An unset buttons or icon expectation accepts any value.
    const bool matches = next.m_kind == dialog.kind && next.m_title.matches(dialog.title) &&
                         next.m_text.matches(dialog.text) &&
                         (!next.m_buttons || *next.m_buttons == dialog.buttons) &&
                         (!next.m_icon || *next.m_icon == dialog.icon);
    if (!matches) {
        QString wanted =
            QStringLiteral("%1 titled %2 with text %3")
                .arg(kindName(next.m_kind), next.m_title.describe(), next.m_text.describe());
        // Whichever of buttons and icon was not scripted reads "any" here.
        if (next.m_buttons || next.m_icon) {
            wanted += QStringLiteral(" (buttons %1, icon %2)")
                          .arg(next.m_buttons ? QString::number(static_cast<int>(*next.m_buttons))
                                              : QStringLiteral("any"),
                               next.m_icon ? QString::number(static_cast<int>(*next.m_icon))
                                           : QStringLiteral("any"));
        }
        m_failures << QStringLiteral("expected %1, got %2").arg(wanted, describe(dialog));
        return std::nullopt;
    }
    // The action runs only on a match, before the caller sees the answer.
    if (next.m_action) {
        next.m_action();
    }
    return next;
}

Answer ScriptedDialogService::message(const QString& title, const QString& text, Buttons buttons,
                                      Icon icon, QWidget*)
{
    // A matched box gets the scripted button, Ok unless set; otherwise the most cautious button it
    // offers.
    const auto expected = take({DialogKind::Message, title, text, buttons, icon});
    return expected ? expected->m_answer : cautiousAnswer(buttons);
}

std::optional<QString> ScriptedDialogService::input(const QString& title, const QString& prompt,
                                                    const QString& defaultText, QWidget*)
{
    // Input boxes are shown with Ok and no icon; the default text is kept as what the box offered.
    return textAnswer({DialogKind::Input, title, prompt, Buttons::Ok, Icon::None, defaultText},
                      defaultText);
}

std::optional<QString> ScriptedDialogService::secretInput(const QString& title,
                                                          const QString& prompt,
                                                          const QString& defaultText,
                                                          const SecretSpan&, QWidget*)
{
    return textAnswer(
        {DialogKind::SecretInput, title, prompt, Buttons::Ok, Icon::None, defaultText},
        defaultText);
}

std::optional<QString> ScriptedDialogService::textAnswer(const ShownDialog& dialog,
                                                         const QString& defaultText)
{
    const auto expected = take(dialog);
    // No match or a cancel gives no text; otherwise the scripted text, or the default text when
    // none was scripted.
    if (!expected || expected->m_cancelled) {
        return std::nullopt;
    }
    return expected->m_text_answer.value_or(defaultText);
}

std::optional<DialogService::Login> ScriptedDialogService::login(const QString& title,
                                                                 const QString& prompt,
                                                                 const QString& user, QWidget*)
{
    const auto expected = take({DialogKind::Login, title, prompt, Buttons::Ok, Icon::None, user});
    if (!expected || expected->m_cancelled)
        return std::nullopt;
    // Without a scripted login, the offered user name comes back with an empty password.
    return expected->m_login.value_or(Login{user, QString()});
}

QString ScriptedDialogService::fileAnswer(DialogKind kind, const QString& title)
{
    // Cancel, a mismatch and an expectation with no scripted path all give an empty path.
    const auto expected = take({kind, title, QString()});
    if (!expected || expected->m_cancelled) {
        return QString();
    }
    return expected->m_text_answer.value_or(QString());
}

QString ScriptedDialogService::openFile(const QString& title, const QString&, const QString&,
                                        QWidget*)
{
    return fileAnswer(DialogKind::OpenFile, title);
}

QStringList ScriptedDialogService::openFiles(const QString& title, const QString&, const QString&,
                                             QWidget*)
{
    // For example, the answer "a.txt\n\nb.txt" gives two names; an empty answer gives an empty
    // list.
    return fileAnswer(DialogKind::OpenFile, title).split(u'\n', Qt::SkipEmptyParts);
}

QString ScriptedDialogService::saveFile(const QString& title, const QString&, const QString&,
                                        QWidget*)
{
    return fileAnswer(DialogKind::SaveFile, title);
}

QString ScriptedDialogService::folder(const QString& title, const QString&, QWidget*)
{
    return fileAnswer(DialogKind::Folder, title);
}

bool ScriptedDialogService::print(QPrinter& printer, QWidget*, bool offerSelection)
{
    // The printout's name stands as the dialog's text.
    const auto expected = take({DialogKind::Print, QString(), printer.docName()});
    // The printer is left unchanged when the dialog is cancelled or not matched.
    if (!expected || expected->m_cancelled) {
        return false;
    }
    if (expected->m_printSelection) {
        // The selection is chosen only when the dialog offered it or the printer already prints a
        // selection; otherwise a failure is recorded but the dialog is still accepted.
        if (offerSelection || printer.printRange() == QPrinter::Selection)
            printer.setPrintRange(QPrinter::Selection);
        else
            m_failures << QStringLiteral("a printer dialog without a selection to choose");
    }
    // An empty path leaves the printer's output format and file as they were.
    if (!expected->m_pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(expected->m_pdf);
    }
    return true;
}

void ScriptedDialogService::notice(const QString& title, const QString& text, Icon icon, QWidget*,
                                   const QRect&)
{
    // A notice has no answer; only a mismatch is recorded.
    take({DialogKind::Notice, title, text, Buttons::Ok, icon});
}

} // namespace wexo::ui
