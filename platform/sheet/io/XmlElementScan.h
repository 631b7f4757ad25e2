#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstring>
#include <functional>
#include <memory>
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
    // Separates a namespace from the local name in the names expat reports;
    // no name or namespace holds a line feed.
    static constexpr char NamespaceSeparator = '\n';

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
        // Calls take(local name, value, whether it has a namespace) for each
        // attribute in turn: one walk where an element's attributes are
        // many and its elements millions.
        template <typename Take> void forEachAttribute(Take take) const
        {
            for (const char** at = attributes; at[0]; at += 2) {
                const char* separator = std::strrchr(at[0], NamespaceSeparator);
                take(separator ? std::string_view(separator + 1) : std::string_view(at[0]),
                     std::string_view(at[1]), separator != nullptr);
            }
        }
    };

    std::function<void(const Element&)> onStart;
    // The depth of the element that ends and the offsets of its end tag and
    // just past it (an element written <e/> ends just past its one tag).
    std::function<void(int depth, qint64 tagStart, qint64 tagEnd)> onEnd;
    // The character data of the part, in pieces as expat reports them; only
    // a pass that asks for it pays for it.
    std::function<void(std::string_view text)> onText;
    // Whether the pass ends at this element, before its content; what
    // follows goes unread and unchecked.
    std::function<bool(const Element&)> endsAt;

    void read(const QByteArray& part, const QString& partName) const;

    // One pass over a part handed over a piece at a time, so that a large
    // part is checked in the memory of a piece. Offsets count from the
    // part's first byte.
    class Stream
    {
    public:
        Stream(const XmlElementScan& scan, const QString& partName);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // Hands over the next piece, the last with last; refuses as read
        // does. After the pass has ended at the caller's element, pieces are
        // left unread.
        void feed(const char* data, qsizetype size, bool last);

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    // The refusal of a part whose elements nest too deep.
    static std::runtime_error nestedTooDeep(const QString& partName);
};

} // namespace wexo::sheet
