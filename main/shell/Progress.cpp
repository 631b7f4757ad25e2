/*
 * Builds the progress window from its generated form; the Cancel button only sets the flag, which
 * stays set until setCancelRequested clears it or the window is replaced.
 */
#include "Progress.h"

#include "ui_Progress.h"

namespace wexo::shell {

Progress::Progress(QWidget* parent) : QWidget(parent, Qt::Dialog), ui(new Ui::Progress)
{
    ui->setupUi(this);
    ui->ProgressBar->setValue(1);
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
}

Progress::~Progress() = default;

QString Progress::labelText() const
{
    return ui->Label->text();
}

void Progress::setLabelText(const QString& text)
{
    ui->Label->setText(text);
}

void Progress::Refresh()
{
    repaint();
}

} // namespace wexo::shell
