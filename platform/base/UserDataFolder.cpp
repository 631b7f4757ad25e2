/*
 * Joins the platform's generic writable data location with the program's folder; nothing is
 * created here.
 */
#include "UserDataFolder.h"

#include <QStandardPaths>

namespace wexo {

QString UserDataFolder::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/wexo");
}

} // namespace wexo
