#pragma once

#include "DbError.h"

#include <QList>
#include <QString>

class QSqlError;

namespace wexo::db {

// Turns what a Qt SQL driver reports into entries of the error list.
class DriverErrors
{
public:
    // One entry: the driver's native number when it is a non-zero integer,
    // else Connection::ProviderError; the database's text (or the driver's);
    // the source names the engine.
    static DbError fromSqlError(const QSqlError& error, const QString& source);

    // Entries of a failed login: LoginRefused when the text says the user or
    // password was refused. The password is blotted out of every text.
    static DbError fromLoginError(const QSqlError& error, const QString& source,
                                  const QString& password);

    static bool isLoginRefusal(const QString& text);
    // The text with the password and any "PWD=" value replaced by "****".
    static QString withoutPassword(QString text, const QString& password);

    static DbError layerError(const QString& description, int number);

    // Whether the server refused a statement for want of a right: its
    // message, or the state the ODBC driver adds to it.
    static bool isPermissionDenial(const DbError& error);
    // What the server refused, as its message names it ("table lea",
    // "function f"); empty when it names nothing.
    static QString refusedObject(const DbError& error);
};

} // namespace wexo::db
