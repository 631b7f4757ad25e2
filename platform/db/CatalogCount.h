#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

namespace wexo::db {

class Connection;

// The count a catalog query of one row and one column gives, its values
// bound in order; nothing, with the error in the connection's list, when the
// server cannot say.
std::optional<qint64> CatalogCount(Connection& connection, const QString& sql,
                                   const QVariantList& values);

} // namespace wexo::db
