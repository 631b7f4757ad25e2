/*
 * Wraps a namespace-aware expat parser whose callbacks pass each element, end tag and piece of
 * text to the std::function members of an XmlElementScan. The callbacks share a Pass record,
 * reached through expat's user data. No exception leaves a callback: it is stored and the parser
 * stopped, and feed rethrows it once XML_Parse returns. A stop for depth or an undeclared entity
 * sets a flag that feed turns into a runtime_error naming the part. A stop by endsAt is a normal
 * end. read is one feed of the whole part as the last piece.
 */
#include "XmlElementScan.h"

#include "PackageLimits.h"

#include <cstring>
#include <exception>
#include <expat.h>
#include <limits>
#include <memory>
#include <stdexcept>

namespace wexo::sheet {

namespace {

constexpr char NamespaceSeparator = XmlElementScan::NamespaceSeparator;

// Expat reports a name as namespace, separator, local name; a name without the separator is all
// local name.
std::string_view localName(const char* name)
{
    const char* separator = std::strrchr(name, NamespaceSeparator);
    return separator ? std::string_view(separator + 1) : std::string_view(name);
}

// Empty for a name with no namespace.
std::string_view namespaceOf(const char* name)
{
    const char* separator = std::strrchr(name, NamespaceSeparator);
    return separator ? std::string_view(name, std::size_t(separator - name)) : std::string_view();
}

// Lets unique_ptr free the parser through XML_ParserFree.
struct ParserFree
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

struct Pass
{
    const XmlElementScan& scan;
    XML_Parser parser;
    // Raised at each start tag and lowered at each end tag, so the root is at 1.
    int depth = 0;
    bool ended = false; // at the caller's element
    bool undeclaredEntity = false;
    bool tooDeep = false;
    // What a caller's handler threw; it must not unwind through expat.
    std::exception_ptr thrown;

    template <typename Call> void guarded(Call call)
    {
        try {
            call();
        } catch (...) {
            thrown = std::current_exception();
            // XML_FALSE stops the parse for good rather than suspending it.
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* pass = static_cast<Pass*>(data);
    // Counted even when no handler wants elements, and checked before any handler runs, so no
    // caller sees an element past the limit.
    if (++pass->depth > PackageLimits::DeepestNesting) {
        pass->tooDeep = true;
        XML_StopParser(pass->parser, XML_FALSE);
        return;
    }
    // Skips building an Element when neither handler would look at it.
    if (!pass->scan.onStart && !pass->scan.endsAt)
        return;
    pass->guarded([&] {
        const qint64 at = XML_GetCurrentByteIndex(pass->parser);
        const XmlElementScan::Element element{localName(name), attributes, at,
                                              at + XML_GetCurrentByteCount(pass->parser),
                                              pass->depth};
        if (pass->scan.onStart)
            pass->scan.onStart(element);
        // endsAt is asked after onStart, so the element the pass ends at is still reported to
        // onStart.
        if (pass->scan.endsAt && pass->scan.endsAt(element)) {
            pass->ended = true;
            XML_StopParser(pass->parser, XML_FALSE);
        }
    });
}

void XMLCALL endElement(void* data, const XML_Char*)
{
    auto* pass = static_cast<Pass*>(data);
    // Post-decrement, so the depth reported is that of the ending element; the root's end reports
    // 1 and leaves 0.
    const int depth = pass->depth--;
    // The depth is lowered even without onEnd, so the nesting count stays right.
    if (!pass->scan.onEnd)
        return;
    pass->guarded([&] {
        const qint64 at = XML_GetCurrentByteIndex(pass->parser);
        pass->scan.onEnd(depth, at, at + XML_GetCurrentByteCount(pass->parser));
    });
}

void XMLCALL characterData(void* data, const XML_Char* text, int length)
{
    auto* pass = static_cast<Pass*>(data);
    // Registered only when onText is set, so it is never empty here.
    pass->guarded([&] { pass->scan.onText(std::string_view(text, std::size_t(length))); });
}

// An entity reference that no declaration in the part resolves (the part
// names an outside DTD): what it stands for is unknown, so the part is
// refused like damage.
void XMLCALL skippedEntity(void* data, const XML_Char*, int)
{
    auto* pass = static_cast<Pass*>(data);
    pass->undeclaredEntity = true;
    XML_StopParser(pass->parser, XML_FALSE);
}

std::runtime_error damaged(const QString& partName, const QString& why)
{
    return std::runtime_error(
        QStringLiteral("its part %1 is damaged (%2)").arg(partName, why).toStdString());
}

} // namespace

std::string_view XmlElementScan::Element::attribute(std::string_view wanted) const
{
    for (const char** at = attributes; at[0]; at += 2) {
        if (wanted == at[0])
            return at[1];
    }
    return {};
}

std::string_view XmlElementScan::Element::readerAttribute(std::string_view wanted,
                                                          std::string_view ns) const
{
    std::string_view value;
    // The loop runs on past a match, so the last matching attribute wins.
    for (const char** at = attributes; at[0]; at += 2) {
        const std::string_view space = namespaceOf(at[0]);
        if (localName(at[0]) == wanted && (ns.empty() || space.empty() || space == ns))
            value = at[1];
    }
    return value;
}

struct XmlElementScan::Stream::State
{
    QString partName;
    std::unique_ptr<XML_ParserStruct, ParserFree> parser;
    Pass pass;
};

XmlElementScan::Stream::Stream(const XmlElementScan& scan, const QString& partName)
{
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreateNS(nullptr, NamespaceSeparator));
    if (!parser)
        throw std::bad_alloc();
    XML_Parser raw = parser.get();
    // Pass lives in the heap-held State, so the address given to expat as user data stays fixed
    // while the Stream lives.
    m_state.reset(
        new State{partName, std::move(parser), Pass{scan, raw, 0, false, false, false, nullptr}});
    XML_SetUserData(raw, &m_state->pass);
    XML_SetElementHandler(raw, startElement, endElement);
    XML_SetSkippedEntityHandler(raw, skippedEntity);
    // characterData calls onText unchecked, which is why it is registered only here.
    if (scan.onText)
        XML_SetCharacterDataHandler(raw, characterData);
}

XmlElementScan::Stream::~Stream() = default;

void XmlElementScan::Stream::feed(const char* data, qsizetype size, bool last)
{
    Pass& pass = m_state->pass;
    // Once endsAt has stopped the parse, later pieces neither reach expat nor raise.
    if (pass.ended)
        return;
    // XML_Parse takes an int length, so a larger piece is refused rather than cut short.
    if (size > std::numeric_limits<int>::max())
        throw damaged(m_state->partName, QStringLiteral("too large"));
    XML_Parser parser = m_state->parser.get();
    const bool parsed =
        XML_Parse(parser, data, int(size), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    // Checked first: a stop by a handler also makes the parse report failure, and the caller's own
    // exception is the one to surface.
    if (pass.thrown)
        std::rethrow_exception(pass.thrown);
    // A stopped parse reports failure, so an end at the caller's element returns before parsed is
    // looked at.
    if (pass.ended)
        return;
    if (pass.tooDeep)
        throw nestedTooDeep(m_state->partName);
    if (pass.undeclaredEntity)
        throw damaged(m_state->partName, QStringLiteral("it refers to an undeclared entity"));
    if (!parsed)
        throw damaged(m_state->partName,
                      QStringLiteral("line %1: %2")
                          .arg(XML_GetCurrentLineNumber(parser))
                          .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser)))));
}

void XmlElementScan::read(const QByteArray& part, const QString& partName) const
{
    // The temporary Stream, and with it the parser, is freed at the end of this statement.
    Stream(*this, partName).feed(part.constData(), part.size(), true);
}

std::runtime_error XmlElementScan::nestedTooDeep(const QString& partName)
{
    return damaged(partName, QStringLiteral("its elements nest more than %1 levels deep")
                                 .arg(PackageLimits::DeepestNesting));
}

} // namespace wexo::sheet
