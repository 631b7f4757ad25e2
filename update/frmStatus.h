#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmStatus;
}

namespace wexo::update {

// The status window of a validation-table update run: the run log, a bar of
// the run's steps in percent and a Cancel button. The run reads CancelUpdate
// at its cancel points; the button asks once (it disables itself), and so
// does closing the window, which stays open until the run unloads it.
//
// The log keeps its text exactly as the run wrote it (line breaks as CR LF);
// the box shows it line by line.
class frmStatus : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool CancelUpdate READ CancelUpdate WRITE setCancelUpdate)
    Q_PROPERTY(QString Log READ log)
    Q_PROPERTY(double Progress READ progress)

public:
    explicit frmStatus(QWidget* parent = nullptr);
    ~frmStatus() override;

    bool CancelUpdate() const { return m_cancelUpdate; }
    void setCancelUpdate(bool cancel) { m_cancelUpdate = cancel; }

    QString log() const { return m_log; }
    // Replaces the whole log, or adds a piece at its end.
    void setLog(const QString& text);
    void appendLog(const QString& piece);

    // The bar's value as a percentage of the run's steps.
    double progress() const { return m_progress; }
    void setProgress(double percent);

    // Closes the window for good (the run has ended).
    void unload();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void cmdCancel_Click();

    std::unique_ptr<Ui::frmStatus> ui;
    QString m_log;
    double m_progress = 0;
    bool m_cancelUpdate = false;
    bool m_unloading = false;
};

} // namespace wexo::update
