#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace wexo {
class WexoUtilities;
class WexoVars;
class WexodBU;
} // namespace wexo

namespace wexo::entry {

// The import engine as the import window drives it: one file per
// BeginImport, which runs the whole import before it returns and talks to the
// window meanwhile through its three signals (connected directly, so the
// window's handler runs before the engine goes on), its status properties and
// its text queue. ControlStatusChange is the lock handshake: the window reads
// the file's data sets with GetStatusData and answers in ControlStatus. The
// window stops a run by setting StopSTatus to "STOP".
class ImportEngine : public QObject
{
    Q_OBJECT

public:
    using Options = QMap<QString, QString>;

    using QObject::QObject;

    virtual std::optional<QStringList>
    BeginImport(std::shared_ptr<WexodBU> db, std::shared_ptr<WexoVars> vars,
                std::shared_ptr<WexoUtilities> utilities, const QString& fileName, bool official,
                bool deleteAll, bool autoRun, const Options& options, QObject* progress) = 0;
    // Group-key list n (1 to 5) of the file; the first 20 characters of each
    // item are the packed data-set key.
    virtual QStringList GetStatusData(int n) const = 0;
    // The oldest log text, taken off the queue; empty when there is none.
    virtual QString getText() = 0;
    // The oldest transferred record, taken off the queue.
    virtual QStringList getData() = 0;

    virtual int Progress() const = 0;
    virtual QString pStatus() const = 0;
    virtual QString StopSTatus() const = 0;
    virtual void setStopSTatus(const QString& value) = 0;
    virtual QString ControlStatus() const = 0;
    virtual void setControlStatus(const QString& value) = 0;

signals:
    void DataReady();
    void StatusChange();
    void ControlStatusChange();
};

} // namespace wexo::entry
