/*
 * Test helpers for the main-window shell tests. The two PrintTo overloads make googletest print Qt
 * strings readably in failure messages. RecordingWindow appends one text entry to calls for each
 * invokable member that is called, so a test can compare the whole list. LoadBook also shows the
 * window, and refuseClose lets a test keep the window open against a close. ReportWindow adds
 * debug-menu captions and entries, and ClosingDialog rejects itself once it has been shown.
 */
#pragma once

#include <QCloseEvent>
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Joins the items between quote marks, so {"a","b"} prints as { "a", "b" } and an empty list
// prints as { "" }.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ \"" << list.join(QStringLiteral("\", \"")).toStdString() << "\" }";
}

// Spells a bool as text so recorded calls read like "GetForm true false".
inline QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Stand-ins for the program's child windows: each records the members the
// main window called on it by name.
class RecordingWindow : public QWidget
{
    Q_OBJECT

public:
    // One entry per call, in the order the calls arrived, so the list also shows the order.
    QStringList calls;
    // When set, closeEvent ignores the close, and QWidget::close on this window then returns
    // false.
    bool refuseClose = false;

    Q_INVOKABLE void PrintMe() { calls << QStringLiteral("PrintMe"); }
    Q_INVOKABLE void Display(const QString& formType)
    {
        calls << QStringLiteral("Display ") + formType;
    }
    Q_INVOKABLE void GetForm(bool printBlank, bool hideReportWindow)
    {
        calls << QStringLiteral("GetForm %1 %2").arg(yesNo(printBlank), yesNo(hideReportWindow));
    }
    Q_INVOKABLE void LoadBook(const QString& formName, const QString& formAbbr, int formSheet,
                              const QString& fileName, bool printBlank, bool hideReportWindow,
                              bool showPrintDialog, bool printWorkbook)
    {
        // The multi-argument arg fills %1 and %2, the next arg calls fill %3 and %4, and the last
        // fills %5 to %8. For example, ("Form","F",2,"a.xls",true,false,false,true) records
        // "LoadBook Form|F|2|a.xls|true|false|false|true".
        calls << QStringLiteral("LoadBook %1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(formName, formAbbr)
                     .arg(formSheet)
                     .arg(fileName)
                     .arg(yesNo(printBlank), yesNo(hideReportWindow), yesNo(showPrintDialog),
                          yesNo(printWorkbook));
        // Shows the window so a test can check that loading a book opened it.
        show();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps the window visible; accepting it lets Qt hide it.
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// A report window as the debug menu sees it.
class ReportWindow : public RecordingWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE QStringList DebugMenuCaptions() const
    {
        // Returns two captions, while three DebugMenu entries exist to record calls.
        return {QStringLiteral("Secure Form"), QStringLiteral("Release Form")};
    }
    Q_INVOKABLE void DebugMenu0() { calls << QStringLiteral("DebugMenu0"); }
    Q_INVOKABLE void DebugMenu1() { calls << QStringLiteral("DebugMenu1"); }
    Q_INVOKABLE void DebugMenu2() { calls << QStringLiteral("DebugMenu2"); }
};

// A modal dialog that closes as soon as it is shown.
class ClosingDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // The reject is queued so that it runs from the event loop after the dialog is shown,
        // which ends a modal exec with Rejected instead of leaving the test blocked.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
};
