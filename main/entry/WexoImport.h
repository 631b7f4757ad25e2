#pragma once

#include "EntryContext.h"
#include "ImportEngine.h"

#include <QMap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class WexoImport;
}

namespace wexo::shell {
class Progress;
}

namespace wexo::entry {

// The import window: the user names one or more import files, chooses an
// official or other import and how much existing data each data set loses,
// and runs the import engine on each file in turn. After the engine's
// prescan of a file the window answers its lock handshake: any lock on a data
// set of the file stops that file, otherwise the window takes the "IMPORT"
// locks and lets the engine proceed; the locks go again when the file ends,
// however it ends. The log of every run stays in the window and can be
// printed.
class WexoImport : public QWidget
{
    Q_OBJECT

public:
    using EngineFactory = std::function<std::unique_ptr<ImportEngine>()>;

    WexoImport(const EntryContext& context, EngineFactory makeEngine, QWidget* parent = nullptr);
    ~WexoImport() override;

    // The files a file-name text names: one full path, or a folder followed
    // by the names of files in it, separated by ";" (runs of separators
    // count as one).
    static QStringList fileList(const QString& text);

    // Prints the log, or its selection when it has one and the user keeps
    // that choice.
    Q_INVOKABLE void PrintMe();
    // Appends a text to the log as it is; no line break is added.
    void MessageOutput(const QString& msgstr, int outflag = 3);
    // The error list of the program's connection as log text.
    QString AllErrors() const;

    bool running() const { return m_running; }
    QStringList FileList() const { return m_fileList; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdBrowse_Click();
    void cmdImport_Click();
    void cmdStop_Click();
    void onFileNameChanged(const QString& text);
    void onOfficialToggled(bool checked);
    void onOtherToggled(bool checked);
    void onControlStatusChange();
    void onStatusChange();
    // Runs one file; false when the run must not go on with the next.
    bool importFile(ImportEngine& engine, const QString& file,
                    const ImportEngine::Options& options);
    void releaseLocks();
    // The packed keys of the file's data sets, each once.
    QStringList dataSetKeys(const ImportEngine& engine) const;
    void logError(const QString& text);
    void setRunningButtons(bool running);
    bool logHasText() const;
    ImportEngine& engine();

    std::unique_ptr<Ui::WexoImport> ui;
    EntryContext m_context;
    EngineFactory m_makeEngine;
    std::unique_ptr<ImportEngine> m_engine;
    std::shared_ptr<WexoVars> m_vars;
    std::shared_ptr<WexoUtilities> m_utilities;
    std::shared_ptr<WexodBU> m_db;
    shell::Progress* m_progress = nullptr;
    QStringList m_fileList;
    QString m_currentFile;
    QStringList m_lockList;
    bool m_locksHeld = false;
    bool m_closeTRC = false;
    bool m_running = false;
    bool m_shown = false;
    QString m_startDir;
};

} // namespace wexo::entry
