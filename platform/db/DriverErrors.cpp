/*
 * Turns a QSqlError into a DbError. The number is a non-zero integer native code, else
 * Connection::ProviderError. The text is the trimmed database text, else the driver text, else a
 * fixed fallback. Login errors go through the same mapping, then have the password masked before
 * the text is matched against refusal phrases, so the masked text is both what is tested and what
 * is kept. Other helpers spot permission-denial messages and pull out what was refused.
 */
#include "DriverErrors.h"

#include "Connection.h"

#include <QRegularExpression>
#include <QSqlError>

namespace wexo::db {

namespace {

// Short passwords are not blotted out as plain text: every other word of the
// message would lose its letters. They still go from "PWD=" values.
constexpr qsizetype ShortestBlottedPassword = 3;

} // namespace

DbError DriverErrors::fromSqlError(const QSqlError& error, const QString& source)
{
    bool numeric = false;
    const int native = error.nativeErrorCode().toInt(&numeric);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unspecified error");
    // A code that is not a number, or is 0 (toInt also gives 0 on failure), falls back to
    // ProviderError: "08001" parses to 8001 and is kept, while "HY000" is not numeric.
    return {numeric && native != 0 ? native : Connection::ProviderError, text, source};
}

DbError DriverErrors::fromLoginError(const QSqlError& error, const QString& source,
                                     const QString& password)
{
    DbError entry = fromSqlError(error, source);
    entry.description = withoutPassword(entry.description, password);
    // This is matched after masking, so a refusal pattern never meets the password itself.
    if (isLoginRefusal(entry.description))
        entry.number = Connection::LoginRefused;
    return entry;
}

bool DriverErrors::isLoginRefusal(const QString& text)
{
    static const QRegularExpression refusal(
        QStringLiteral("authentication failed|no password supplied|invalid authorization|"
                       "role \"[^\"]*\" does not exist|invalid user ?id or password|"
                       "login failed|SQLSTATE 28"),
        QRegularExpression::CaseInsensitiveOption);
    return refusal.match(text).hasMatch();
}

QString DriverErrors::withoutPassword(QString text, const QString& password)
{
    // A value in braces ends at a closing brace that is not doubled.
    static const QRegularExpression pwdValue(
        QStringLiteral("(PWD|PASSWORD)=(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(pwdValue, QStringLiteral("\\1=****"));
    // Passwords of one or two characters are left in the text, since masking them would blank out
    // letters of unrelated words. PWD= values are still masked by the line above.
    if (password.size() >= ShortestBlottedPassword)
        text.replace(password, QStringLiteral("****"));
    return text;
}

DbError DriverErrors::layerError(const QString& description, int number)
{
    return {number, description, QStringLiteral("wexo.db")};
}

bool DriverErrors::isPermissionDenial(const DbError& error)
{
    return error.description.contains(QLatin1String("permission denied"), Qt::CaseInsensitive) ||
           error.description.contains(QLatin1String("42501"));
}

QString DriverErrors::refusedObject(const DbError& error)
{
    static const QRegularExpression object(
        QStringLiteral("permission denied for (\\w+) (\"(?:[^\"]|\"\")*\"|[^\\s;:,]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = object.match(error.description);
    // Gives "table lea" for "permission denied for table lea", and a quoted name keeps its quotes.
    return match.hasMatch() ? match.captured(1) + u' ' + match.captured(2) : QString();
}

} // namespace wexo::db
