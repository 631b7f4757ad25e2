#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace wexo::db {
class Connection;
class Recordset;
} // namespace wexo::db

namespace wexo::shell {
class Wexodb;
}

namespace wexo::entry {

// Statements of the data-entry windows with their values bound, never written
// into the SQL text. A failure is shown through the database object's error
// routine, titled with the procedure's name.
class BoundSql
{
public:
    // The rows of a query on the first row, or null after showing why not.
    static std::shared_ptr<db::Recordset> query(shell::Wexodb& db, const QString& sql,
                                                const QVariantList& params,
                                                const QString& procedure);
    // The rows a statement changed, or nothing after showing why it failed.
    static std::optional<int> execute(shell::Wexodb& db, const QString& sql,
                                      const QVariantList& params, const QString& procedure);
    // The same without showing a failure: its description goes to failure.
    static std::optional<int> tryExecute(shell::Wexodb& db, const QString& sql,
                                         const QVariantList& params, QString& failure);
    // Why the connection's last call failed, in the database's words.
    static QString failure(const db::Connection& connection);
    // A fiscal year as its column holds it (blanks around it allowed); NULL,
    // which matches no row, for text that is no year.
    static QVariant fiscalYear(const QString& text);
};

} // namespace wexo::entry
