#include "frmStatus.h"

#include "ui_frmStatus.h"

#include <QCloseEvent>
#include <QScrollBar>

namespace wexo::update {

namespace {

// The box shows lines; the log's CR LF pairs are one line break each.
QString shown(const QString& text)
{
    QString lines = text;
    return lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

frmStatus::frmStatus(QWidget* parent) : QDialog(parent), ui(new Ui::frmStatus)
{
    ui->setupUi(this);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmStatus::cmdCancel_Click);
}

frmStatus::~frmStatus() = default;

void frmStatus::setLog(const QString& text)
{
    m_log = text;
    ui->RichTextBox1->setPlainText(shown(m_log));
}

void frmStatus::appendLog(const QString& piece)
{
    m_log += piece;
    QTextCursor end = ui->RichTextBox1->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(shown(piece));
    QScrollBar* bar = ui->RichTextBox1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void frmStatus::setProgress(double percent)
{
    m_progress = percent;
    ui->ProgressBar1->setValue(qBound(0, qRound(percent), 100));
}

void frmStatus::unload()
{
    m_unloading = true;
    close();
}

void frmStatus::closeEvent(QCloseEvent* event)
{
    // The run owns the window: closing it is a request to cancel, and the
    // window goes when the run has rolled back.
    if (!m_unloading) {
        event->ignore();
        cmdCancel_Click();
        return;
    }
    QDialog::closeEvent(event);
}

void frmStatus::reject()
{
    // Escape asks to cancel, as the close button does.
    if (!m_unloading) {
        cmdCancel_Click();
        return;
    }
    QDialog::reject();
}

void frmStatus::cmdCancel_Click()
{
    ui->cmdCancel->setEnabled(false);
    m_cancelUpdate = true;
}

} // namespace wexo::update
