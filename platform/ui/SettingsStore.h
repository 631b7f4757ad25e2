#pragma once

#include <QString>

namespace wexo::ui {

// The per-user settings store: values addressed by application name, section
// and key, read with a default and written as text. Each application name has
// its own INI file in the user's configuration folder (organisation and
// application both the application name, e.g. WEXOSUITE/WEXOSUITE.ini); the
// file may hold a login, so it is readable and writable by its user only.
// Sections and keys compare without regard to case, as the system has always
// looked them up; a key is written back under the spelling it already has.
class SettingsStore
{
public:
    // The stored value, or defaultValue when the key is absent.
    static QString get(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue = QString());
    // False when the file could not be written (a read-only folder or file,
    // a full disk); the value then holds only until the program ends.
    static bool save(const QString& app, const QString& section, const QString& key,
                     const QString& value);

    // The file that holds an application's settings.
    static QString fileName(const QString& app);
    // Why that file cannot be written, in plain words for its user: a folder
    // on its way that is read-only or is a file, a read-only file, or else a
    // full disk. Asked after a save did not keep what was written.
    static QString writeProblem(const QString& app);

    // Puts every application's file under another folder (tests, portable
    // installs); an empty folder restores the user's configuration folder.
    static void setFolder(const QString& folder);
    // Whether setFolder put the files under a folder of their own.
    static bool hasOwnFolder();
};

} // namespace wexo::ui
