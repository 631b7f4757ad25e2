#pragma once

#include "ExportRun.h"
#include "ExportSelection.h"

#include <QWidget>
#include <memory>

namespace Ui {
class WexoExport;
}

namespace wexo::exporting {

// The export window: the user chooses the type of export and its
// destination and the LEAs to export, starts the export, follows its log and
// can stop it, print the log and close. The window only shows the selection
// model and hands its choices to the run; closing it during an export stops
// the export and waits for it to end.
class WexoExport : public QWidget
{
    Q_OBJECT
    // Whether the log may be printed now (File > Print follows it).
    Q_PROPERTY(bool printEnabled READ printEnabled NOTIFY printEnabledChanged)

public:
    explicit WexoExport(ExportRun::Context context, QWidget* parent = nullptr);
    ~WexoExport() override;

    Q_INVOKABLE void PrintMe();

    ExportSelection& selection() { return m_selection; }
    ExportRun& run() { return *m_run; }
    bool printEnabled() const;
    // The destination the choices make now.
    ExportTarget target() const;

signals:
    void printEnabledChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormLoad();
    void SetPeriodOptions();
    void fillLEAList();
    void reportError(const QString& procedure, int number, const QString& description);
    void optOfficial_Click();
    void optOfficialA_Click();
    void optOther_Click();
    void Drive1_Change();
    void cmdBrowse_Click();
    void cmdExport_Click();
    void cmdStop_Click();
    void ListLEA_Click();
    void ListLEA_LostFocus();
    void setRunning(bool running);
    void setPrintable(bool printable);
    void appendLog(const QString& text);

    std::unique_ptr<Ui::WexoExport> ui;
    ExportRun::Context m_context;
    ExportSelection m_selection;
    std::unique_ptr<ExportRun> m_run;
    QString m_disketteFolder;
    QString m_volumeRoot;
    bool m_closeAfterRun = false;
    bool m_shown = false;
};

} // namespace wexo::exporting
