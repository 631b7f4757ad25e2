#pragma once

#include <QString>

namespace wexo::shell {

// Folders as the settings store and the users write them: "\" may separate
// folders and a relative folder (the default "..\templates\") is meant from
// the program's folder.
class StoredPath
{
public:
    StoredPath() = delete;

    // The folder as an absolute local path with "/" separators, its case as
    // written; empty text stays empty.
    static QString LocalPath(const QString& stored);

    // Whether the folder holds at least one file whose name matches the
    // pattern ("*.vts"), letter case aside.
    static bool HasFiles(const QString& storedFolder, const QString& pattern);
};

} // namespace wexo::shell
