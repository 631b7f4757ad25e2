#include "ConnectionFields.h"

#include "WexoUtilities.h"
#include "platform/db/Connection.h"

#include <algorithm>

namespace wexo {

namespace {

const QString Separator = QStringLiteral(";");

// How the password field is written.
enum class Writing {
    Plain,  // not in braces: read as every other field
    Closed, // in braces, closed, and the field ends there
    Open,   // in braces never closed: the rest of the text
    Broken, // in braces, and more follows the closing brace in the field
};

// The password field as the text writes it.
struct Password
{
    qsizetype start = 0;
    qsizetype length = 0; // as written, braces included
    QString value;
    Writing writing = Writing::Plain;

    bool braced() const { return writing == Writing::Closed || writing == Writing::Open; }
};

Password readPassword(const QString& text)
{
    Password password;
    const auto [start, length] =
        WexoUtilities::TokenSpan(text, ConnectionFields::PasswordField, Separator);
    password.start = start;
    password.length = length;
    if (start >= text.size() || text[start] != u'{')
        return password;
    QString value;
    qsizetype i = start + 1;
    password.writing = Writing::Open;
    while (i < text.size() && password.writing == Writing::Open) {
        if (text[i] != u'}') {
            value += text[i++];
        } else if (i + 1 < text.size() && text[i + 1] == u'}') {
            value += u'}';
            i += 2;
        } else {
            ++i;
            password.writing =
                i == text.size() || text[i] == u';' ? Writing::Closed : Writing::Broken;
        }
    }
    if (password.braced()) {
        password.length = i - start;
        password.value = value;
    }
    return password;
}

} // namespace

namespace {

// The fields as written, the password read by the braces rule.
QStringList writtenFields(const QString& text)
{
    const Password password = readPassword(text);
    if (!password.braced())
        return WexoUtilities::GetAllTokens(text, Separator);
    // The fields before the password end with the separator before it.
    QStringList fields = WexoUtilities::GetAllTokens(text.left(password.start), Separator);
    fields.resize(ConnectionFields::PasswordField - 1);
    fields.append(password.value);
    const qsizetype rest = password.start + password.length + 1;
    if (rest <= text.size())
        fields.append(rest == text.size() ? QStringList{QString()}
                                          : WexoUtilities::GetAllTokens(text.mid(rest), Separator));
    return fields;
}

} // namespace

QStringList ConnectionFields::Fields(const QString& text)
{
    QStringList fields = writtenFields(text);
    // A ";" after a whole owner prefix (or an empty one) ends the string
    // there: written by hand, or kept from an earlier version, it adds no
    // field. After anything else it may end a password split at its ";",
    // whose rest then stands where the owner prefix belongs: the field
    // count says so.
    if (db::Connection::IsValidOwnerPrefix(fields.value(OwnerField - 1))) {
        while (fields.size() > FieldCount && fields.last().isEmpty())
            fields.removeLast();
    }
    return fields;
}

bool ConnectionFields::IsWhole(const QString& text)
{
    const Writing writing = readPassword(text).writing;
    const qsizetype fields = Fields(text).size();
    return (writing == Writing::Plain || writing == Writing::Closed) &&
           (fields == FieldCount || fields == OwnerField - 1);
}

bool ConnectionFields::NamesDataSource(const QString& field)
{
    if (!field.contains(u'='))
        return false;
    const QString key = field.section(u'=', 0, 0).trimmed();
    return key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0;
}

QList<qsizetype> ConnectionFields::DataSourceFields(const QStringList& fields)
{
    QList<qsizetype> naming;
    for (qsizetype i = 0; i < std::min<qsizetype>(fields.size(), DataSourceField); ++i) {
        if (NamesDataSource(fields.at(i)))
            naming.append(i);
    }
    return naming;
}

QString ConnectionFields::Misplaced(const QString& text)
{
    const QStringList fields = Fields(text);
    if (fields.size() > FieldCount)
        return QStringLiteral("it has %1 fields, where the connection reads six")
            .arg(fields.size());
    if (const qsizetype naming = DataSourceFields(fields).size(); naming > 1)
        return QStringLiteral("%1 of its first %2 fields name a data source")
            .arg(naming)
            .arg(DataSourceField);
    const QString third = fields.value(DataSourceField - 1).trimmed();
    if (!third.isEmpty() && !third.contains(u'='))
        return QStringLiteral("field %1 is no setting such as Data Source=NAME: a field before it "
                              "(the persist flag or the data source) is missing, so the user, "
                              "the password and the owner prefix would be read a field early")
            .arg(DataSourceField);
    return QString();
}

std::pair<qsizetype, qsizetype> ConnectionFields::PasswordSpan(const QString& text)
{
    const Password password = readPassword(text);
    return {password.start, password.length};
}

std::pair<qsizetype, qsizetype> ConnectionFields::TypedPasswordSpan(const QString& text)
{
    const Password password = readPassword(text);
    const qsizetype start = password.start;
    if (password.writing == Writing::Closed)
        return {start, password.length};
    // A ";" after a whole owner prefix (or an empty one) ends the string, as
    // Fields reads it, outside an open brace: the fields end before it.
    qsizetype fieldsEnd = text.size();
    while (password.writing != Writing::Open && fieldsEnd > start && text[fieldsEnd - 1] == u';') {
        const qsizetype before = text.lastIndexOf(u';', fieldsEnd - 2);
        if (before < start ||
            !db::Connection::IsValidOwnerPrefix(text.mid(before + 1, fieldsEnd - 2 - before)))
            break;
        --fieldsEnd;
    }
    // The owner prefix, the last field, holds no ";": what follows the last
    // one is either it, whole, or still part of the password (in an open
    // brace, also the ";" itself until an owner prefix follows it).
    qsizetype end = text.size();
    const qsizetype last = text.lastIndexOf(u';', fieldsEnd - 1);
    const QString after = text.mid(last + 1, fieldsEnd - last - 1);
    if (last >= start && db::Connection::IsValidOwnerPrefix(after) &&
        !(password.writing == Writing::Open && after.isEmpty()))
        end = last;
    return {start, end - start};
}

QString ConnectionFields::WithPassword(const QString& text, const QString& password)
{
    const auto [start, length] = PasswordSpan(text);
    return QString(text).replace(start, length, Braced(password));
}

QString ConnectionFields::Join(QStringList fields)
{
    if (fields.size() >= PasswordField)
        fields[PasswordField - 1] = Braced(fields[PasswordField - 1]);
    return fields.join(u';');
}

QString ConnectionFields::Braced(const QString& password)
{
    // Only what the other fields' reading would change needs the braces.
    if (!password.startsWith(u'{') && !password.contains(u';') && !password.contains(u'"'))
        return password;
    return u'{' + QString(password).replace(u'}', QStringLiteral("}}")) + u'}';
}

} // namespace wexo
