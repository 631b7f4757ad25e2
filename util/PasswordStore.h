#pragma once

#include <QString>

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
