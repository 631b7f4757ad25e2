#pragma once

#include <QString>
#include <stdexcept>

namespace wexo {

// A run-time failure that travels to the calling operation's own error
// handling: the number, description and source of the trapped error. Callers
// catch it where they would trap the error and report it through ErrorProc.
class RuntimeError : public std::runtime_error
{
public:
    RuntimeError(int number, const QString& description, const QString& source = QString())
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(description), m_source(source)
    {}

    int number() const { return m_number; }
    QString description() const { return m_description; }
    QString source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

} // namespace wexo
