/*
 * Reads and writes the main program's nine settings from one table of keys, each giving its
 * section, name and default, and how to read it from or write it into the shared state.
 * GetRegistry fills the state key by key, then restores the password and derives DBOwner and
 * PrevInterimPeriod from what it read. SaveRegistry puts the password apart, writes every key,
 * reads every key back, and throws NotWritten if any save failed or any stored value differs from
 * the state.
 */
#include "MainSettings.h"

#include "AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/SettingsStore.h"
#include "util/BooleanText.h"
#include "util/ConnectionFields.h"
#include "util/WexoUtilities.h"

#include <functional>
#include <vector>

namespace wexo::shell {

using ui::SettingsStore;

namespace {

const QString Database = QStringLiteral("Database");
const QString LEA = QStringLiteral("LEA");

// One stored key: where it lives, its default and the state it belongs to.
struct Key
{
    const QString& section;
    QString name;
    std::function<QString(const AppState&)> defaultValue;
    std::function<QString(const AppState&)> read;
    std::function<void(AppState&, const QString&)> write;
};

// The nine keys in the order they are read and written.
const std::vector<Key>& keys()
{
    // Built once, on first use. The InterimFY default reads BudgetFY, which no key writes, so the
    // order of the keys does not affect it.
    static const std::vector<Key> table{
        {Database, QStringLiteral("ConnectString"),
         [](const AppState&) { return WexoUtilities::DefaultConnectString(AppState::RegAppName); },
         // A password typed into the string is kept apart, never saved in it.
         [](const AppState& s) { return WexoUtilities::WithoutPassword(s.CurrentConnectString); },
         [](AppState& s, const QString& v) { s.CurrentConnectString = v; }},
        {Database, QStringLiteral("WorkbookPath"),
         [](const AppState&) { return QStringLiteral("..\\templates\\"); },
         [](const AppState& s) { return s.CurrentWorkbookPath; },
         [](AppState& s, const QString& v) { s.CurrentWorkbookPath = v; }},
        {LEA, QStringLiteral("LEA"), [](const AppState&) { return QStringLiteral("00000"); },
         [](const AppState& s) { return s.CurrentLEA; },
         [](AppState& s, const QString& v) { s.CurrentLEA = v; }},
        {LEA, QStringLiteral("InterimFY"), [](const AppState& s) { return s.BudgetFY; },
         [](const AppState& s) { return s.InterimFY; },
         [](AppState& s, const QString& v) { s.InterimFY = v; }},
        {LEA, QStringLiteral("Period"), [](const AppState&) { return QStringLiteral("BS1"); },
         [](const AppState& s) { return s.CurrentPeriod; },
         [](AppState& s, const QString& v) { s.CurrentPeriod = v; }},
        {LEA, QStringLiteral("ActualsColCode"),
         [](const AppState&) { return QStringLiteral("BE"); },
         [](const AppState& s) { return s.CurrentActualsColCode; },
         [](AppState& s, const QString& v) { s.CurrentActualsColCode = v; }},
        {LEA, QStringLiteral("AdoptionType"), [](const AppState&) { return QStringLiteral("S"); },
         [](const AppState& s) { return s.CurrentAdoptionType; },
         [](AppState& s, const QString& v) { s.CurrentAdoptionType = v; }},
        {LEA, QStringLiteral("NoActuals"), [](const AppState&) { return BooleanText(false); },
         [](const AppState& s) { return BooleanText(s.CurrentNoActuals); },
         [](AppState& s, const QString& v) { s.CurrentNoActuals = WexoUtilities::RetBoolean(v); }},
        {LEA, QStringLiteral("CurrentUser"),
         [](const AppState&) { return QStringLiteral("Wexo_User"); },
         [](const AppState& s) { return s.CurrentUser; },
         [](AppState& s, const QString& v) { s.CurrentUser = v; }},
    };
    return table;
}

} // namespace

void MainSettings::GetRegistry(AppState& state)
{
    // Each default is worked out from the state as it stands at that moment and is passed to the
    // store with the key.
    for (const Key& key : keys())
        key.write(state, SettingsStore::get(AppState::RegAppName, key.section, key.name,
                                            key.defaultValue(state)));
    // The string was saved without its password; the password kept apart at save time is put back
    // into it here.
    state.CurrentConnectString =
        WexoUtilities::PasswordOutOfSettings(AppState::RegAppName, state.CurrentConnectString);
    // OwnerField counts from 1 and the field list from 0, hence the minus one.
    state.DBOwner = ConnectionFields::Fields(state.CurrentConnectString)
                        .value(ConnectionFields::OwnerField - 1);
    // This is derived after the loop, so it uses the Period just read.
    state.PrevInterimPeriod = PrevInterimPeriod(state.CurrentPeriod);
}

void MainSettings::SaveRegistry(const AppState& state)
{
    // The password is put aside before ConnectString is written without it.
    WexoUtilities::KeepPasswordApart(AppState::RegAppName, state.CurrentConnectString);
    // The &= lets every key still be attempted after a failed save, and the read-back loop's &&
    // stops reading once a failure is known.
    bool written = true;
    for (const Key& key : keys())
        written &=
            SettingsStore::save(AppState::RegAppName, key.section, key.name, key.read(state));
    // Read back what the store kept as well.
    for (const Key& key : keys())
        written = written && SettingsStore::get(AppState::RegAppName, key.section, key.name) ==
                                 key.read(state);
    if (!written)
        throw RuntimeError(NotWritten,
                           QStringLiteral("The settings could not be written to %1: %2.")
                               .arg(SettingsStore::fileName(AppState::RegAppName),
                                    SettingsStore::writeProblem(AppState::RegAppName)),
                           QStringLiteral("SaveRegistry"));
}

QString MainSettings::PrevInterimPeriod(const QString& period)
{
    // The match is exact and case-sensitive: "i3" or " I3" answers "I1".
    if (period == u"I3")
        return QStringLiteral("I2");
    return QStringLiteral("I1");
}

} // namespace wexo::shell
