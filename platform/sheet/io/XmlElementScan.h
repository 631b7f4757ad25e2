#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace wexo::sheet {

// One pass of expat over an XML part. It refuses (throws std::runtime_error
// naming the part) a part that is not well-formed, that refers to an entity
// it does not declare or whose elements nest deeper than
// PackageLimits::DeepestNesting, and shows the caller each element by its
// local name.
// Expat checks a part several times faster than QXmlStreamReader reads it,
// which counts for the sheets, the largest parts of a workbook.
class XmlElementScan
{
public:
    struct Element
    {
        std::string_view name;   // local name, without its namespace
        const char** attributes; // name and value pairs, ending in a null
        qint64 tagStart;         // the offset in the part of its start tag
        qint64 tagEnd;           // the offset just past its start tag
        int depth;               // 1 for the root element

        // The value of an attribute without a namespace; empty when absent.
        std::string_view attribute(std::string_view name) const;
        // The value of an attribute as the workbook reader of liborcus takes
        // it: the last of that local name whose namespace is none or ns, of
        // any namespace when ns is empty; empty when absent.
        std::string_view readerAttribute(std::string_view name, std::string_view ns = {}) const;
    };

    std::function<void(const Element&)> onStart;
    // The depth of the element that ends and the offset of its end tag.
    std::function<void(int depth, qint64 tagStart)> onEnd;
    // The character data of the part, in pieces as expat reports them; only
    // a pass that asks for it pays for it.
    std::function<void(std::string_view text)> onText;
    // Whether the pass ends at this element, before its content; what
    // follows goes unread and unchecked.
    std::function<bool(const Element&)> endsAt;

    void read(const QByteArray& part, const QString& partName) const;

    // The refusal of a part whose elements nest too deep.
    static std::runtime_error nestedTooDeep(const QString& partName);
};

} // namespace wexo::sheet
