#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace wexo {

// The six fields of a connection string, split at ";": the provider, the
// security setting, "Data Source=NAME", the user, the password and the
// owner prefix. Every field is read as WexoUtilities::GetAllTokens reads
// it, but for the password, which follows the rule of an ODBC connection
// string: written in braces, it is read whole up to the brace that closes
// it, each "}}" inside standing for one "}", so that a password may hold
// ";", "=", "{", "}" and any other character. A password that holds ";" or
// begins with "{" must be written so; others may be.
class ConnectionFields
{
public:
    static constexpr int FieldCount = 6;
    static constexpr int DataSourceField = 3;
    static constexpr int UserField = 4;
    static constexpr int PasswordField = 5;
    static constexpr int OwnerField = 6;

    // The fields, the password as it is (braces read). An unclosed brace
    // takes the rest of the text into the password. Empty fields after a
    // sixth that is an owner prefix or empty (a trailing ";") are none.
    static QStringList Fields(const QString& text);
    // Whether the text splits into the six fields, or into the first five
    // (no owner prefix: the owner is then empty, as the connection takes
    // it): a password in braces is closed and ends the text or is followed
    // by ";".
    static bool IsWhole(const QString& text);
    // Why the fields do not stand where the connection reads them, or an
    // empty text when they do: more than six fields, more than one of the
    // first three naming a data source, or a third field that is a bare
    // word (no "key=value" setting), which is what a string short of its
    // persist flag or its data source holds there. The user, password and
    // owner prefix of such a string lie a field early, so nothing in it is
    // taken for what its place says. The text names places, never what a
    // field holds, since one of them may be a password.
    static QString Misplaced(const QString& text);
    // Whether a field names a data source ("Data Source=" or "DSN=", as the
    // connection reads the name).
    static bool NamesDataSource(const QString& field);
    // The indexes (from 0) of the fields that name a data source among the
    // first three, the only ones the connection reads a data source from:
    // what the user, the password or the owner prefix holds is never one,
    // though a password may begin with "DSN=".
    static QList<qsizetype> DataSourceFields(const QStringList& fields);
    // Where the password lies in the text as written (its braces included):
    // its first position and its length; (the text's length, 0) when the
    // text has no password field.
    static std::pair<qsizetype, qsizetype> PasswordSpan(const QString& text);
    // Where a password being typed lies: a password in braces that is
    // closed, else from the start of the password field up to the last ";"
    // when a whole owner prefix (or, outside an open brace, nothing)
    // follows it, else to the end. While the string is not whole yet (an
    // open brace, a ";" typed into a password not in braces) that covers
    // every character typed into the password, which the next field would
    // otherwise show.
    static std::pair<qsizetype, qsizetype> TypedPasswordSpan(const QString& text);
    // The text with the password field holding password, written so that
    // it reads back whole (Braced).
    static QString WithPassword(const QString& text, const QString& password);
    // Fields joined with ";", the password written so that it reads back.
    static QString Join(QStringList fields);
    // A password as the connection string writes it: in braces, each "}"
    // doubled, when it holds ";" or a double quote or begins with "{";
    // else as it is.
    static QString Braced(const QString& password);
};

} // namespace wexo
