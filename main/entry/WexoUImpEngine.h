/*
 * Declares the adapter that puts the import library's WexoUImp behind the ImportEngine interface.
 * It holds WexoUImp by unique pointer, so a forward declaration is enough here.
 */
#pragma once

#include "ImportEngine.h"

#include <memory>

namespace wexo {
class WexoUImp;
}

namespace wexo::entry {

// The import library's engine behind the import window's engine interface.
class WexoUImpEngine : public ImportEngine
{
    Q_OBJECT

public:
    explicit WexoUImpEngine(QObject* parent = nullptr);
    ~WexoUImpEngine() override;

    std::optional<QStringList>
    BeginImport(std::shared_ptr<WexodBU> db, std::shared_ptr<WexoVars> vars,
                std::shared_ptr<WexoUtilities> utilities, const QString& fileName, bool official,
                bool deleteAll, bool autoRun, const Options& options, QObject* progress) override;
    QStringList GetStatusData(int n) const override;
    QString getText() override;
    QStringList getData() override;
    int Progress() const override;
    QString pStatus() const override;
    QString StopSTatus() const override;
    void setStopSTatus(const QString& value) override;
    QString ControlStatus() const override;
    void setControlStatus(const QString& value) override;

private:
    // The owned engine that every override forwards to; it is set in the constructor and never
    // reset.
    std::unique_ptr<WexoUImp> m_engine;
};

} // namespace wexo::entry
