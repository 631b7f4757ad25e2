#pragma once

// A file imported as the program's import window imports it: the program's
// service objects linked on the given connection, every question of the run
// answered "proceed".
#include "import/WexoUImp.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace wexo::test {

// Where the program stands when it imports.
struct ImportPlace
{
    QString owner;
    QString lea;
    QString period;
    QString budgetFY = QStringLiteral("2003");
    QString actualsFY = QStringLiteral("2002");
    QString interimFY = QStringLiteral("2003");
    // The import's clock, when set.
    std::function<QDateTime()> clock = {};
};

// The run's trace: its statuses, the last one its outcome.
inline std::optional<QStringList> ImportAsTheWindowDoes(const ImportPlace& place,
                                                        std::shared_ptr<db::Connection> connection,
                                                        const QString& path, bool official)
{
    auto vars = std::make_shared<WexoVars>();
    vars->setDBOwner(place.owner);
    vars->setCurrentLEA(place.lea);
    vars->setCurrentPeriod(place.period);
    vars->setBudgetFY(place.budgetFY);
    vars->setActualsFY(place.actualsFY);
    vars->setInterimFY(place.interimFY);
    vars->setAppVersion(QStringLiteral("1.0.0"));
    vars->setCurrentUser(QStringLiteral("Tester"));
    auto dbu = std::make_shared<WexodBU>();
    auto utils = std::make_shared<WexoUtilities>();
    utils->LinkVars(vars);
    dbu->LinkVars(vars);
    dbu->LinkUtils(utils);
    utils->LinkDB(dbu);
    dbu->setDBConnection(std::move(connection));
    WexoUImp importer;
    if (place.clock) {
        utils->setClock(place.clock);
        importer.setClock(place.clock);
    }
    QObject::connect(&importer, &WexoUImp::ControlStatusChange,
                     [&importer] { importer.setControlStatus(QStringLiteral("PROCEED")); });
    return importer.BeginImport(dbu, vars, utils, path, official, false, true, {}, nullptr);
}

} // namespace wexo::test
