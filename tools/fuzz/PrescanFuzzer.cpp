// Feeds arbitrary bytes to the import engine as an import file, without a
// database: the prescan (record order, keys, item widths, amounts) and, for
// a file it passes, the write pass that hands each record to the host. The
// first byte chooses an official or another import. Questions are answered
// No by a scripted dialog service.
#include "import/WexoUImp.h"
#include "platform/ui/ScriptedDialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

using namespace wexo;

namespace {

QString& inputPath()
{
    static QTemporaryDir folder;
    static QString path = folder.filePath(QStringLiteral("input.txt"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    ui::DialogService::install(std::make_unique<ui::ScriptedDialogService>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    // A fresh service each run, so that its record of dialogs does not grow.
    ui::DialogService::install(std::make_unique<ui::ScriptedDialogService>());
    WexoUImp engine;
    auto vars = std::make_shared<WexoVars>();
    vars->setCurrentLEA(QStringLiteral("12345"));
    vars->setCurrentPeriod(QStringLiteral("A"));
    auto utilities = std::make_shared<WexoUtilities>();
    auto db = std::make_shared<WexodBU>();
    QObject::connect(&engine, &WexoUImp::DataReady, &engine, [&engine] { engine.getData(); });
    QObject::connect(&engine, &WexoUImp::StatusChange, &engine, [&engine] { engine.getText(); });
    engine.BeginImport(db, vars, utilities, inputPath(), (data[0] & 1) != 0, false, true,
                       {{QStringLiteral("WEXODB"), QStringLiteral("USEWEXODBNO")},
                        {QStringLiteral("DATA"), QStringLiteral("TRANSFERDATAYES")},
                        {QStringLiteral("DLLVERSIONS"), QStringLiteral("NO")}},
                       nullptr);
    return 0;
}
