#pragma once

#include <QString>

namespace wexo {

// The folder of the user's own files of the program: $XDG_DATA_HOME/wexo, by
// default ~/.local/share/wexo. The embedded databases, the record of the
// locks a program holds, and whatever the program cannot write where it is
// shared, live there.
class UserDataFolder
{
public:
    static QString path();
};

} // namespace wexo
