#pragma once

#include "ReportWindow.h"

#include <memory>

namespace Ui {
class WexoReport4;
}

namespace wexo::reports {

// The report window of forms that ask, while they load, for rows picked from
// lists the template defines. For each sheet the template names its entries
// "RPT_<sheet>_<entry>_TYPE" and companions; an "LVMULTI" entry shows its
// query's rows in ListView1 and holds the load until the user answers. OK
// hands the picked values back to the template as text-constant names
// "..._RET_<chunk>"; Cancel (or closing the window) abandons the load.
class WexoReport4 : public ReportWindow
{
    Q_OBJECT

public:
    WexoReport4(shell::AppState& state, WexodBU& db, QWidget* parent = nullptr);
    ~WexoReport4() override;

    Q_INVOKABLE void LoadBookCustomMidSetup() override;

    // The load's pause states this window uses with the engine.
    static constexpr qint16 PauseReading = 0;
    static constexpr qint16 PauseTaken = 1;
    static constexpr qint16 PauseAbandoned = 3;
    static constexpr qint16 PauseWaiting = 4;
    static constexpr qint16 PauseContinue = 10;
    static constexpr qint16 PauseCancelLoad = 20;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Entry
    {
        QString prefix;
        QString type;
        int returnColumn = 1;
        int returnWidth = 0;
    };

    QString Name(const QString& ending);
    void BuildList();
    void ShowSelection(bool shown);
    void OkClicked();
    void Cancel1Clicked();
    void StoreChunk(const QString& returnName, const QString& chunk);
    void setPause(qint16 status);
    qint16 pause();

    std::unique_ptr<Ui::WexoReport4> ui;
    // The database object the engine reads through, whose error boxes name
    // the list entry while its query runs.
    WexodBU& m_database;
    Entry m_entry;
};

} // namespace wexo::reports
