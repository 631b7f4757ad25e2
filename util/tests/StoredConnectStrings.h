#pragma once

#include <QList>
#include <QString>

namespace wexo::test {

// A stored connection string, the command line of a start, and what the
// start does with them: the string it connects with (empty: refused before
// any connect), the settings' string afterwards, and the password the store
// then keeps for the user. Every start reads the string one way: both
// start-ups, with or without switches, and the preferences, which take the
// string of a case as typed when the start does (commandLine empty).
struct StoredConnectString
{
    QString stored;
    QString commandLine;
    QString attempt;
    QString setting;
    QString user;
    QString password;
};

// Passwords that begin as a data source's field does, plain and in braces,
// and strings that end in ";", with "/DSN", "/DBOWNER" and no switch; and
// strings whose password was split at a ";" left out of braces, which every
// start refuses alike, nothing of them kept as a password.
inline QList<StoredConnectString> storedConnectStrings()
{
    const QString head = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;");
    const QString stored = head + QStringLiteral("Data Source=WEXOSUITE;fo_ann;");
    const QString other = head + QStringLiteral("Data Source=wexo_shared;fo_ann;");
    const QString dsn = QStringLiteral("/DSN wexo_shared");
    const QString owner = QStringLiteral("/DBOWNER SCH.");
    QList<StoredConnectString> cases;
    // Each password in its three starts.
    const struct
    {
        QString written; // the password field as stored
        QString password;
        QString after; // what follows it
    } passwords[] = {
        {QStringLiteral("DSN=2024"), QStringLiteral("DSN=2024"), QStringLiteral(";WEXO.")},
        {QStringLiteral("Data Source=Vault"), QStringLiteral("Data Source=Vault"),
         QStringLiteral(";WEXO.")},
        {QStringLiteral("{DSN=2024}"), QStringLiteral("DSN=2024"), QStringLiteral(";WEXO.")},
        {QStringLiteral("{Data Source=a;b}"), QStringLiteral("Data Source=a;b"),
         QStringLiteral(";WEXO.")},
        // A ";" after the owner prefix, or after an empty one.
        {QStringLiteral("s3cret"), QStringLiteral("s3cret"), QStringLiteral(";WEXO.;")},
        {QStringLiteral("DSN=2024"), QStringLiteral("DSN=2024"), QStringLiteral(";WEXO.;;")},
        {QStringLiteral("s3cret"), QStringLiteral("s3cret"), QStringLiteral(";;")},
    };
    for (const auto& p : passwords) {
        const QString kept = stored + p.after; // the password field emptied
        const QString ownerPrefix = p.after.section(u';', 1, 1);
        cases.append({stored + p.written + p.after, QString(), kept, kept, "fo_ann", p.password});
        cases.append({stored + p.written + p.after, dsn, other + u';' + ownerPrefix, kept, "fo_ann",
                      p.password});
        cases.append({stored + p.written + p.after, owner, stored + QStringLiteral(";SCH."), kept,
                      "fo_ann", p.password});
    }
    // A password with a ";" outside braces: its rest stands where the owner
    // prefix belongs, with or without a ";" after it.
    for (const QString& split : {QStringLiteral("s3;cret;WEXO."), QStringLiteral("s3;cret;WEXO.;"),
                                 QStringLiteral("s3;cret;")}) {
        for (const QString& line : {QString(), dsn, owner})
            cases.append({stored + split, line, QString(), stored + split, "fo_ann", QString()});
    }
    return cases;
}

} // namespace wexo::test
