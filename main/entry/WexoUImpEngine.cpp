/*
 * Puts a WexoUImp behind the ImportEngine interface. The adapter owns one WexoUImp for its whole
 * life and relays the engine's DataReady, StatusChange and ControlStatusChange signals as its own.
 * It passes every call and property through unchanged and keeps no state of its own. The relays
 * are direct connections, so each relayed signal is delivered within the emitting call.
 */
#include "WexoUImpEngine.h"

#include "import/WexoUImp.h"

namespace wexo::entry {

// The engine is created here and lives exactly as long as this adapter.
WexoUImpEngine::WexoUImpEngine(QObject* parent)
    : ImportEngine(parent), m_engine(std::make_unique<WexoUImp>())
{
    // The engine's events reach the window before the engine goes on.
    connect(m_engine.get(), &WexoUImp::DataReady, this, &ImportEngine::DataReady,
            Qt::DirectConnection);
    connect(m_engine.get(), &WexoUImp::StatusChange, this, &ImportEngine::StatusChange,
            Qt::DirectConnection);
    connect(m_engine.get(), &WexoUImp::ControlStatusChange, this,
            &ImportEngine::ControlStatusChange, Qt::DirectConnection);
}

// Defined here, where WexoUImp is complete, because destroying the unique_ptr needs its full
// definition.
WexoUImpEngine::~WexoUImpEngine() = default;

std::optional<QStringList> WexoUImpEngine::BeginImport(std::shared_ptr<WexodBU> db,
                                                       std::shared_ptr<WexoVars> vars,
                                                       std::shared_ptr<WexoUtilities> utilities,
                                                       const QString& fileName, bool official,
                                                       bool deleteAll, bool autoRun,
                                                       const Options& options, QObject* progress)
{
    // The shared handles are moved on to the engine, and its result, an empty optional included,
    // is returned as is.
    return m_engine->BeginImport(std::move(db), std::move(vars), std::move(utilities), fileName,
                                 official, deleteAll, autoRun, options, progress);
}

QStringList WexoUImpEngine::GetStatusData(int n) const
{
    return m_engine->GetStatusData(n);
}

QString WexoUImpEngine::getText()
{
    return m_engine->getText();
}

QStringList WexoUImpEngine::getData()
{
    return m_engine->getData();
}

int WexoUImpEngine::Progress() const
{
    return m_engine->Progress();
}

QString WexoUImpEngine::pStatus() const
{
    return m_engine->pStatus();
}

QString WexoUImpEngine::StopSTatus() const
{
    return m_engine->StopSTatus();
}

void WexoUImpEngine::setStopSTatus(const QString& value)
{
    m_engine->setStopSTatus(value);
}

QString WexoUImpEngine::ControlStatus() const
{
    return m_engine->ControlStatus();
}

void WexoUImpEngine::setControlStatus(const QString& value)
{
    m_engine->setControlStatus(value);
}

} // namespace wexo::entry
