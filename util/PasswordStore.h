#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace wexo {

// Where the password of a login is kept, apart from the connection string:
// in the desktop keyring when one runs for the user's own settings, else in
// a file beside the settings that only its user can read (also where the
// settings live in a folder of their own: tests, portable installs). A
// password is found by the application and the user name, so that it follows
// the login to whichever data source the connection string names.
class PasswordStore
{
public:
    // The kept password; empty text when none is kept.
    static QString read(const QString& app, const QString& user);
    // The keyring's answer for a user: the kept password, empty text when it
    // holds none, nothing when it did not answer.
    using KeyringReader = std::function<std::optional<QString>(const QString& user)>;
    // read with the keyring given: a password the keyring holds wins; when it
    // holds none or does not answer, the file that save falls back to is read.
    static QString read(const QString& app, const QString& user, const KeyringReader& keyring);
    // Keeps the password (an empty one forgets it); false when it could not
    // be kept.
    static bool save(const QString& app, const QString& user, const QString& password);

    // Whether the desktop keyring is asked: a session bus runs and the
    // settings are the user's own.
    static bool keyringRuns();
    // The user-only file used when no keyring runs.
    static QString fileName(const QString& app);
};

} // namespace wexo
