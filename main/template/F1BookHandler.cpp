// Construction, the state the load hands over, and the engine's hold on the
// progress window and the error routine.

#include "F1BookHandler.h"

#include "TemplateError.h"
#include "main/shell/Module1.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/CallByName.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QWidget>

namespace wexo::tmpl {

// The debug flag is on when the command line contains "/debug" exactly, since contains compares
// case-sensitively by default.
F1BookHandler::F1BookHandler(shell::AppState& state, WexodBU& db, QObject* parent)
    : QObject(parent), m_state(state), m_db(db),
      m_debugFlag(shell::Module1::CommandLine().contains(QStringLiteral("/debug")))
{}

F1BookHandler::~F1BookHandler() = default;

void F1BookHandler::setF1Book(sheet::F1Book* control)
{
    m_control = control;
    // A null control clears the book too.
    setF1Book(control ? &control->book() : nullptr);
}

void F1BookHandler::setF1Book(sheet::Book* book)
{
    // Drops every connection from the previous book's linesInserted to this object, the lambda's
    // too, so that inserts there no longer move this engine's bindings and claims.
    if (m_book)
        disconnect(m_book, &sheet::Book::linesInserted, this, nullptr);
    m_book = book;
    if (!m_book)
        return;
    // Qt calls slots in the order they were connected: the write bindings move before the claims
    // and read bindings.
    connect(m_book, &sheet::Book::linesInserted, this, &F1BookHandler::moveWriteBindings);
    connect(m_book, &sheet::Book::linesInserted, this,
            [this](int sheet, bool rows, int at, int count) {
                m_claims.shift(sheet, rows, at, count);
                m_readBindings.shift(sheet, rows, at, count);
            });
}

sheet::Book& F1BookHandler::book() const
{
    // A call before any book is set fails with error 91.
    if (!m_book)
        throw RuntimeError(91, QStringLiteral("Object variable not set"),
                           QStringLiteral("F1BookHandler"));
    return *m_book;
}

sheet::Sheet& F1BookHandler::currentSheet() const
{
    return book().current();
}

QString F1BookHandler::StepName() const
{
    // The scan's cell, set when its row is above 0, names the step before m_stepName; setStepName
    // resets it to (0, 0).
    if (m_stepCell.first > 0)
        return QStringLiteral("Row %1 Col %2").arg(m_stepCell.first).arg(m_stepCell.second);
    return m_stepName;
}

void F1BookHandler::readGuardAgain()
{
    if (const auto connection = m_db.DBConnection())
        connection->ReadGuardAgain();
}

void F1BookHandler::setStepName(const QString& name)
{
    m_stepName = name;
    m_stepCell = {};
}

void F1BookHandler::ReportStepError(const RuntimeError& error) const
{
    // An error numbered TemplateError::Reported passes without a box.
    if (error.number() == TemplateError::Reported)
        return;
    WexoUtilities::ErrorProc(error, QStringLiteral("Loading Workbook...") + StepName());
}

bool F1BookHandler::CancelRequested() const
{
    // Processing events first lets a pending Cancel click reach the window; with no window or
    // property the answer is false.
    QCoreApplication::processEvents();
    const auto flag = ui::CallByName::property(m_progress, QStringLiteral("CancelRequested"));
    return flag && flag->toBool();
}

void F1BookHandler::cancellable(db::Connection& connection, const std::function<void()>& work)
{
    // With no progress window no cancel check is installed; Clear's destructor removes the check
    // even when work throws, so the connection keeps no callback holding this.
    if (m_progress)
        connection.SetCancelCheck([this] { return CancelRequested(); });
    struct Clear
    {
        db::Connection& connection;
        ~Clear() { connection.SetCancelCheck({}); }
    } clear{connection};
    work();
}

void F1BookHandler::setProgressLabel(const QString& text) const
{
    if (!m_progress)
        return;
    ui::CallByName::setProperty(m_progress, QStringLiteral("Label"), text);
    ui::CallByName::invoke(m_progress, QStringLiteral("Refresh"));
}

void F1BookHandler::focusControl() const
{
    if (m_control)
        m_control->setFocus();
}

void F1BookHandler::setProgressValue(double value) const
{
    // The value is truncated toward zero by the int conversion.
    ui::CallByName::setMember(m_progress, QStringLiteral("progressbar.Value"), int(value));
}

QWidget* F1BookHandler::dialogParent() const
{
    // Null when the parent form is gone or is not a widget.
    return qobject_cast<QWidget*>(m_parentForm);
}

} // namespace wexo::tmpl
