#pragma once

#include <QString>
#include <QStringView>

namespace wexo::sheet {

// Refuses (throws std::runtime_error) an .ods part whose style holds column
// or row properties while it is a style of another family: liborcus 0.17
// reads such properties into data the style lacks and stops the process.
// The reader of the part shows it each element as it starts and ends.
class OdsStyleFamilies
{
public:
    // The namespace of the style:family attribute.
    static QLatin1StringView styleNamespace();

    // An element by its depth (the root is 1) and local name; family is its
    // style:family attribute.
    void start(int depth, QStringView name, QStringView family);
    void end(int depth);

private:
    int m_styleDepth = 0; // of the style element open, else 0
    QString m_family;
};

} // namespace wexo::sheet
