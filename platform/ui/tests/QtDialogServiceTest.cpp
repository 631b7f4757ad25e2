/*
 * Runs the Qt dialog service's real dialogs unattended. Before each blocking call, the test queues
 * a zero-delay timer whose callback can only run once the dialog's own modal event loop is
 * running. The callback finds the visible box or the active modal widget, records what it shows,
 * and then presses a button, types keys, or accepts or rejects it. The blocking call then returns
 * its answer, and the test compares that answer with what the callback recorded. The print tests
 * also swap HOME and the current folder, and restore both before their last check.
 */
#include "platform/ui/QtDialogService.h"

#include "platform/ui/NoticeBalloon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace wexo::ui;

namespace {

// What the timer callback read off the box before pressing it, kept so the test can check it after
// the blocking call has returned.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows one box through the Qt service and presses `press` on it as soon as
// the event loop of the box runs.
Answer showAndPress(Buttons buttons, Icon icon, QMessageBox::StandardButton press, SeenBox& seen)
{
    // The queued callback cannot run before message() enters the box's event loop, so the box is
    // already visible when it looks. It captures `seen` and `press` by reference, and message()
    // does not return before the click.
    QTimer::singleShot(0, [&] {
        // Takes the first visible QMessageBox among the top-level windows.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
                // `press` must be one of the box's buttons, because button() gives null for a
                // button the box lacks.
                box->button(press)->click();
                return;
            }
        }
    });
    QtDialogService service;
    // The text breaks lines with a bare carriage return and indents the second line, which the
    // service must turn into newlines while keeping the spaces.
    return service.message(QStringLiteral("Title..."), QStringLiteral("Line 1\r    Line 2\r"),
                           buttons, icon);
}

} // namespace

TEST(QtDialogService, DisplayTextBreaksLinesAtCarriageReturns)
{
    // Each of "\r", "\r\n" and "\n" becomes one "\n", so "\r\n" does not give an empty line
    // between b and c.
    EXPECT_EQ(QtDialogService::displayText(QStringLiteral("a\rb\r\nc\nd")),
              QStringLiteral("a\nb\nc\nd"));
}

TEST(QtDialogService, MessageBoxHasTheRightIconButtonsAndAnswer)
{
    // Maps each Buttons and Icon pair to the Qt buttons and icon it must show, and gives the
    // button to press and the answer that press must produce; for example, Icon::Exclamation shows
    // as QMessageBox::Warning.
    const struct
    {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButton press;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::Icon expectedIcon;
        Answer expectedAnswer;
    } cases[] = {
        {Buttons::OkCancel, Icon::None, QMessageBox::Cancel, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::NoIcon, Answer::Cancel},
        {Buttons::Ok, Icon::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical,
         Answer::Ok},
        {Buttons::YesNoCancel, Icon::Question, QMessageBox::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
         Answer::No},
        {Buttons::YesNo, Icon::Exclamation, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Warning, Answer::Yes},
        {Buttons::RetryCancel, Icon::Information, QMessageBox::Retry,
         QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Information, Answer::Retry},
        {Buttons::AbortRetryIgnore, Icon::None, QMessageBox::Ignore,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         Answer::Ignore},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        EXPECT_EQ(showAndPress(c.buttons, c.icon, c.press, seen), c.expectedAnswer);
        EXPECT_EQ(seen.title, QStringLiteral("Title..."));
        // The trailing "\r" also becomes a newline, and the four spaces of indentation survive.
        EXPECT_EQ(seen.text, QStringLiteral("Line 1\n    Line 2\n"));
        EXPECT_EQ(seen.icon, c.expectedIcon);
        EXPECT_EQ(seen.buttons, c.expectedButtons);
    }
}

// Enter answers with the default button: the first, but No where a stray
// Enter must not say Yes.
TEST(QtDialogService, EnterAnswersTheDefaultButton)
{
    // YesNoDefaultNo shows the same buttons as YesNo but makes No the default, so Return answers
    // No.
    const struct
    {
        Buttons buttons;
        Answer onEnter;
    } cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Ok},
        {Buttons::YesNo, Answer::Yes},
        {Buttons::YesNoCancel, Answer::Yes},
        {Buttons::YesNoDefaultNo, Answer::No},
    };
    for (const auto& c : cases) {
        QTimer::singleShot(0, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    // Return goes to the box itself, which presses whichever button it holds as
                    // the default.
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
            }
        });
        QtDialogService service;
        EXPECT_EQ(service.message(QStringLiteral("Title..."), QStringLiteral("Text"), c.buttons,
                                  Icon::Question),
                  c.onEnter)
            << static_cast<int>(c.buttons);
    }
}

// A window frame shows the title in bold beside its icon and buttons; the
// box is at least that wide, and never wider than the screen.
TEST(QtDialogService, MessageBoxIsWideEnoughForItsTitle)
{
    // The 400-character title is wider than any screen, so it tests the upper cap rather than the
    // lower bound.
    const QString titles[] = {
        QStringLiteral("ODBC Connection String has been Changed"),
        QStringLiteral("Saving Preferences..."),
        QString(400, QLatin1Char('W')),
    };
    for (const QString& title : titles) {
        int width = 0;
        int screenWidth = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            // The cap is the available width of the screen the box is on, not the width of the
            // primary screen.
            screenWidth = box->screen()->availableGeometry().width();
            box->button(QMessageBox::Ok)->click();
        });
        QtDialogService service;
        service.message(title, QStringLiteral("OK"), Buttons::Ok, Icon::None);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The needed width is the bold title's width plus 100 pixels for the frame's icon and
        // buttons; a 300-pixel title needs 400. The lower bound is capped at the screen width, so
        // for the 400 W's the box must match the screen exactly.
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 100;
        EXPECT_GE(width, qMin(needed, screenWidth)) << title.toStdString();
        EXPECT_LE(width, screenWidth) << title.toStdString();
    }
}

// The login box fills in the user, masks the password and hands back what
// was typed; Cancel gives nothing.
TEST(QtDialogService, LoginBoxMasksThePassword)
{
    // Runs once accepting the dialog and once cancelling it, after typing into the fields both
    // times.
    for (const bool accept : {true, false}) {
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString shownUser;
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The service's dialog must give its fields these object names, or the lookups
                // find nothing.
                auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("txtUser"));
                auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                // The prefilled user is read before it is overwritten, so the check at the end
                // sees what the service filled in.
                shownUser = user->text();
                echo = password->echoMode();
                user->setText(QStringLiteral("ann"));
                password->setText(QStringLiteral("s3cret"));
                // Calling accept or reject directly ends the dialog's exec loop, just as its
                // buttons would.
                accept ? dialog->accept() : dialog->reject();
                return;
            }
        });
        QtDialogService service;
        const auto login =
            service.login(QStringLiteral("Login"), QStringLiteral("Who?"), QStringLiteral("bob"));
        EXPECT_EQ(shownUser, QStringLiteral("bob"));
        EXPECT_EQ(echo, QLineEdit::Password);
        if (accept) {
            ASSERT_TRUE(login);
            EXPECT_EQ(login->user, QStringLiteral("ann"));
            EXPECT_EQ(login->password, QStringLiteral("s3cret"));
        } else {
            // Cancel gives no value, even though both fields were typed into.
            EXPECT_FALSE(login);
        }
    }
}

// The box with a secret shows its default text with the secret masked and
// hands back the text as typed; Cancel gives nothing.
TEST(QtDialogService, SecretInputBoxMasksTheSecret)
{
    // Gives (start, length) of the secret, from just past the second ';' to the end; "a;b;old"
    // gives (4, 3), covering "old". A text with fewer than two ';' gives (size, 0), an empty span
    // at the end.
    const auto afterSecondSemicolon = [](const QString& text) {
        const qsizetype start = text.indexOf(QLatin1Char(';'), text.indexOf(QLatin1Char(';')) + 1);
        return start < 0 ? std::pair<qsizetype, qsizetype>{text.size(), 0}
                         : std::pair<qsizetype, qsizetype>{start + 1, text.size() - start - 1};
    };
    for (const bool accept : {true, false}) {
        QString shown;
        QString prompt;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* line = dialog->findChild<QLineEdit*>();
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblPrompt"));
            // displayText() is what the user sees, with the secret masked; text() would hold the
            // real value.
            shown = line->displayText();
            prompt = label->text();
            // Selects everything so that the typed keys replace the whole text, and each key
            // passes through the field's own editing.
            line->selectAll();
            QTest::keyClicks(line, QStringLiteral("a;b;Zq9"));
            accept ? dialog->accept() : dialog->reject();
        });
        QtDialogService service;
        const auto answer = service.secretInput(QStringLiteral("Title..."),
                                                QStringLiteral("Current Value:\ra;b;old"),
                                                QStringLiteral("a;b;old"), afterSecondSemicolon);
        // The prompt's "\r" comes out as a newline, as in message boxes.
        EXPECT_EQ(prompt, QStringLiteral("Current Value:\na;b;old"));
        EXPECT_TRUE(shown.startsWith(QStringLiteral("a;b;")));
        // "o" occurs only in the secret "old", so its absence shows that the secret is masked
        // while the first two fields stay readable.
        EXPECT_FALSE(shown.contains(QStringLiteral("o")));
        if (accept)
            EXPECT_EQ(answer, std::optional<QString>(QStringLiteral("a;b;Zq9")));
        else
            EXPECT_FALSE(answer);
    }
}

// The printer dialog offers to print to a file in the user's documents
// folder, not in the folder the program runs in (the checkout, where each
// printout replaced the last), and gives the current folder back.
TEST(QtDialogService, PrintingToAFileOffersTheDocumentsFolder)
{
    // A temporary HOME gives the documents folder a known path that is deleted afterwards.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousFolder = QDir::currentPath();
    // QFile::encodeName turns the path into the local 8-bit encoding that environment variables
    // use.
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral("checkout"));
    const QString checkout = QDir(home.path()).filePath(QStringLiteral("checkout"));
    // The current folder becomes "checkout", the folder that must not be offered.
    ASSERT_TRUE(QDir::setCurrent(checkout));

    QString offered;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no printer dialog";
            return;
        }
        // If Qt's dialog has no line edit named "filename", `offered` stays empty and the final
        // check fails.
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            offered = file->text();
        dialog->reject();
    });
    QPrinter printer;
    // The document name gives the dialog a file name to offer.
    printer.setDocName(QStringLiteral("01 - Summary of Funds"));
    QtDialogService service;
    EXPECT_FALSE(service.print(printer));
    // The service must leave the current folder as it found it.
    EXPECT_EQ(QDir::currentPath(), checkout);

    // Both are restored before the check, so a failing expectation still leaves HOME and the
    // folder as they were.
    QDir::setCurrent(previousFolder);
    qputenv("HOME", previousHome);
    EXPECT_TRUE(offered.startsWith(QDir(home.path()).filePath(QStringLiteral("Documents/"))))
        << offered.toStdString();
}

// The printer dialog tries a PDF file before it takes it: a file whose
// folder does not exist is refused with the file and the reason, and the
// dialog stays open for another name; a file that can be written is taken.
TEST(QtDialogService, PrintingToAFileInAMissingFolderSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path under the temporary folder that is never created.
    const QString missing = dir.filePath(QStringLiteral("no such folder"));
    struct Case
    {
        QString file;
        QString refusal; // empty: the dialog takes the file
    };
    // The refusal text is expected word for word, with native separators; an empty refusal means
    // the dialog takes the file.
    const Case cases[] = {
        {missing + QStringLiteral("/report.pdf"),
         QStringLiteral("The file \"%1\" cannot be written (its folder \"%2\" does not exist). "
                        "Choose a folder you may write to.")
             .arg(QDir::toNativeSeparators(missing + QStringLiteral("/report.pdf")),
                  QDir::toNativeSeparators(missing))},
        {dir.filePath(QStringLiteral("report.pdf")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString said;
        // A QPointer, so the second callback sees null if the dialog has been deleted.
        QPointer<QPrintDialog> dialog;
        // The refusal's box, and then the dialog, still open, closed.
        QTimer refused;
        refused.setSingleShot(true);
        // Runs inside the refusal box's loop, clicks its OK after recording the text, and then
        // rejects the dialog, which stays open after a refusal, so print() returns.
        QObject::connect(&refused, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = box->text();
                box->button(QMessageBox::Ok)->click();
            }
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        QTimer::singleShot(0, [&] {
            // The first callback finds the print dialog, arms the second timer, and presses OK.
            dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
            if (!buttons) {
                ADD_FAILURE() << "no printer dialog";
                return;
            }
            // The timer is started before the click because the click runs the refusal box's loop
            // synchronously, and the timer must fire inside that loop.
            refused.start(0);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.file);
        QtDialogService service;
        EXPECT_EQ(service.print(printer), c.refusal.isEmpty());
        // When the file is taken, no refusal box appears, and stopping the timer keeps it from
        // running later.
        refused.stop();
        EXPECT_EQ(said, c.refusal);
        // Trying the file must not create the missing folder.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// A notice shows below where the typing went without taking the keyboard
// from the editor, and goes when the next one replaces it, when it is
// clicked, and when its editor hides.
TEST(QtDialogService, ANoticeLeavesTheKeyboardWhereItWas)
{
    QLineEdit editor;
    editor.resize(300, 30);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    // Without an active window, the focus checks below would test nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QtDialogService service;
    service.notice(QStringLiteral("Title..."), QStringLiteral("First"), Icon::Exclamation, &editor);
    // QPointer turns null if the balloon is deleted, which the checks at the end rely on.
    QPointer<NoticeBalloon> first = NoticeBalloon::shown();
    ASSERT_TRUE(first && first->isVisible());
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("title"))->text(),
              QStringLiteral("Title..."));
    // The balloon's top is no higher than the editor's top edge on screen.
    EXPECT_GE(first->geometry().top(), editor.mapToGlobal(QPoint(0, 0)).y());
    // Focus stays in the editor, so the keys typed next land there, and typing does not close the
    // balloon.
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    QTest::keyClicks(&editor, QStringLiteral("on"));
    EXPECT_EQ(editor.text(), QStringLiteral("on"));
    EXPECT_TRUE(first->isVisible());

    // The three ways a notice must end: replaced by the next notice, clicked, or its editor
    // hidden.
    const std::function<void(NoticeBalloon&)> ends[] = {
        [&](NoticeBalloon&) {
            service.notice(QString(), QStringLiteral("Next"), Icon::Exclamation, &editor);
        },
        [](NoticeBalloon& balloon) { QTest::mouseClick(&balloon, Qt::LeftButton); },
        [&](NoticeBalloon&) { editor.hide(); },
    };
    for (const auto& end : ends) {
        // Re-shown on every pass, since the third way hides the editor.
        editor.show();
        service.notice(QString(), QStringLiteral("Shown"), Icon::Exclamation, &editor);
        QPointer<NoticeBalloon> balloon = NoticeBalloon::shown();
        ASSERT_TRUE(balloon);
        end(*balloon);
        // Runs pending deleteLater calls, so a balloon that deletes itself is gone; the check then
        // accepts either a deleted or a hidden balloon.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!balloon || !balloon->isVisible());
    }
}
