#include "PasswordStore.h"

#include "platform/ui/SettingsStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <optional>
#include <qt6keychain/keychain.h>

namespace wexo {

namespace {

// The file's key of an entry: hexadecimal, so that no character of a user
// name can change the file's structure.
QString fileKey(const QString& user)
{
    return QStringLiteral("Passwords/") + QString::fromLatin1(user.toUtf8().toHex());
}

// Runs a keyring job to its end; false when the keyring did not answer.
bool run(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

std::optional<QString> readKeyring(const QString& app, const QString& key)
{
    QKeychain::ReadPasswordJob job(app);
    job.setKey(key);
    if (!run(job))
        return std::nullopt;
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

bool saveKeyring(const QString& app, const QString& key, const QString& password)
{
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(app);
        job.setKey(key);
        return run(job);
    }
    QKeychain::WritePasswordJob job(app);
    job.setKey(key);
    job.setTextData(password);
    return run(job);
}

bool saveFile(const QString& app, const QString& user, const QString& password)
{
    const QString name = PasswordStore::fileName(app);
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Private before anything is written into it.
    if (!QFileInfo::exists(name)) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly))
            return false;
    }
    QSettings file(name, QSettings::IniFormat);
    if (password.isEmpty())
        file.remove(fileKey(user));
    else
        file.setValue(fileKey(user), password);
    file.sync();
    QFile::setPermissions(name, ownerOnly);
    return file.status() == QSettings::NoError;
}

} // namespace

bool PasswordStore::keyringRuns()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           !ui::SettingsStore::hasOwnFolder();
}

QString PasswordStore::fileName(const QString& app)
{
    return QFileInfo(ui::SettingsStore::fileName(app)).absolutePath() +
           QStringLiteral("/passwords.ini");
}

QString PasswordStore::read(const QString& app, const QString& user)
{
    if (!keyringRuns())
        return read(app, user, {});
    return read(app, user, [&app](const QString& key) { return readKeyring(app, key); });
}

QString PasswordStore::read(const QString& app, const QString& user, const KeyringReader& keyring)
{
    if (keyring) {
        // save keeps the password in the file when the keyring refuses it, so
        // an empty keyring is no answer.
        if (const auto password = keyring(user); password && !password->isEmpty())
            return *password;
    }
    if (!QFileInfo::exists(fileName(app)))
        return QString();
    QFile::setPermissions(fileName(app), QFile::ReadOwner | QFile::WriteOwner);
    return QSettings(fileName(app), QSettings::IniFormat).value(fileKey(user)).toString();
}

bool PasswordStore::save(const QString& app, const QString& user, const QString& password)
{
    if (keyringRuns() && saveKeyring(app, user, password)) {
        // Nothing of it stays in the file.
        if (QFileInfo::exists(fileName(app)))
            saveFile(app, user, QString());
        return true;
    }
    return saveFile(app, user, password);
}

} // namespace wexo
