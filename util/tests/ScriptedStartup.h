#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/SettingsStore.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace wexo::test {

// Keeps the settings store of a test in a folder of its own, so that tests
// neither see each other's settings nor the user's.
class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder() { ui::SettingsStore::setFolder(m_folder.path()); }
    ~ScopedSettingsFolder() { ui::SettingsStore::setFolder(QString()); }
    ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

private:
    QTemporaryDir m_folder;
};

// Services whose connect attempts answer from a script: each attempt records
// the connection string it was given and takes the next code; a 0 hands the
// database object the test's connection, as a successful connect would.
class ScriptedStartup : public WexoUtilities
{
public:
    QList<int> codes;
    QStringList attempts;
    std::shared_ptr<db::Connection> connection;

protected:
    int ConnectDatabase(const QString& ConnectString) override
    {
        attempts.append(ConnectString);
        if (codes.isEmpty()) {
            ADD_FAILURE() << "a connect attempt beyond the script";
            return db::Connection::LoginCancelled;
        }
        const int code = codes.takeFirst();
        if (code == 0) {
            DB().setDBConnection(connection);
        }
        return code;
    }
};

} // namespace wexo::test
