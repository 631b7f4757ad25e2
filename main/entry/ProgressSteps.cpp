/*
 * Holds the shared progress window for one step: the constructor shows and resets it, set moves
 * its bar, and the destructor unloads it through the context, which must outlive this object.
 */
#include "ProgressSteps.h"

#include "main/shell/Progress.h"

#include <QProgressBar>
#include <QPushButton>

namespace wexo::entry {

ProgressSteps::ProgressSteps(const EntryContext& context, const QString& caption)
    : m_context(context), m_window(context.progress())
{
    m_window.show();
    m_window.setWindowTitle(caption);
    m_window.setLabelText(QString());
    if (auto* cancel = m_window.findChild<QPushButton*>(QStringLiteral("cmdCancel")))
        cancel->setVisible(false);
    m_window.Refresh();
}

ProgressSteps::~ProgressSteps()
{
    if (m_context.unloadProgress)
        m_context.unloadProgress();
}

void ProgressSteps::set(int percent)
{
    // Without a progress bar child the value is ignored.
    if (auto* bar = m_window.findChild<QProgressBar*>())
        bar->setValue(percent);
}

} // namespace wexo::entry
