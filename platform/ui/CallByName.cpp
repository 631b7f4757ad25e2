/*
 * Reaches a QObject's methods, properties and children by name through Qt's meta-object system,
 * comparing names with the caller's case sensitivity. invoke scans the meta-methods, converts the
 * arguments for each name match with convertArguments, and passes the first match that converts to
 * call, which packs them for QMetaMethod::invoke. property and setProperty look in declared
 * Q_PROPERTYs first and in dynamic properties second. member and setMember first use resolvePath
 * to walk a dotted path through child lookups to the owner of its last part.
 */
#include "CallByName.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <array>

namespace wexo::ui {

namespace {

// QMetaMethod::invoke takes at most ten arguments.
constexpr int maxArguments = 10;

bool sameName(const QByteArray& actual, const QString& wanted, Qt::CaseSensitivity cs)
{
    // The Latin-1 meta name becomes a QString so that the case-insensitive comparison works.
    return QString::fromLatin1(actual).compare(wanted, cs) == 0;
}

// The arguments converted to the method's parameter types, or nullopt when one
// does not convert.
std::optional<QVariantList> convertArguments(const QMetaMethod& method, const QVariantList& args)
{
    QVariantList converted;
    for (int i = 0; i < args.size(); ++i) {
        QVariant value = args.at(i);
        const QMetaType type = method.parameterMetaType(i);
        // A QVariant parameter takes the value unchanged and a value already of the parameter type
        // is kept. A failed convert rejects this overload, and invoke then tries the next
        // candidate.
        if (type.id() != QMetaType::QVariant && value.metaType() != type && !value.convert(type)) {
            return std::nullopt;
        }
        converted << value;
    }
    return converted;
}

bool call(QObject* target, const QMetaMethod& method, QVariantList& args, QVariant* result)
{
    // All ten slots go to invoke; those at or past args.size() stay default-constructed.
    std::array<QGenericArgument, maxArguments> generic{};
    for (int i = 0; i < args.size(); ++i) {
        const QMetaType type = method.parameterMetaType(i);
        // A QVariant parameter receives the variant itself.
        const void* data = type.id() == QMetaType::QVariant ? static_cast<const void*>(&args[i])
                                                            : args[i].constData();
        // These pointers point into args, so args must stay alive and unchanged until
        // method.invoke returns.
        generic[i] = QGenericArgument(type.name(), data);
    }
    QVariant returned;
    QGenericReturnArgument returnArgument;
    const QMetaType returnType = method.returnMetaType();
    // A void method gets an empty return argument. For any other method, returned is built with
    // the return type first, so that invoke can write into its storage.
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        returned = returnType.id() == QMetaType::QVariant ? QVariant() : QVariant(returnType);
        void* data = returnType.id() == QMetaType::QVariant ? static_cast<void*>(&returned)
                                                            : returned.data();
        returnArgument = QGenericReturnArgument(returnType.name(), data);
    }
    // A direct connection runs the method at once on this thread, so returned is filled when
    // invoke returns.
    const bool invoked = method.invoke(target, Qt::DirectConnection, returnArgument, generic[0],
                                       generic[1], generic[2], generic[3], generic[4], generic[5],
                                       generic[6], generic[7], generic[8], generic[9]);
    // On failure *result is left untouched; a void method leaves it an invalid QVariant.
    if (invoked && result) {
        *result = returned;
    }
    return invoked;
}

QMetaProperty findProperty(const QObject* target, const QString& name, Qt::CaseSensitivity cs)
{
    const QMetaObject* meta = target->metaObject();
    // The first index match wins, and inherited properties come first because their indices
    // precede the class's own.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (sameName(property.name(), name, cs)) {
            return property;
        }
    }
    // A default QMetaProperty is invalid, which the callers test with isValid.
    return QMetaProperty();
}

std::optional<QByteArray> findDynamicProperty(const QObject* target, const QString& name,
                                              Qt::CaseSensitivity cs)
{
    for (const QByteArray& dynamic : target->dynamicPropertyNames()) {
        if (sameName(dynamic, name, cs)) {
            return dynamic;
        }
    }
    return std::nullopt;
}

// The object that owns the last part of a dotted path, and that part.
std::pair<QObject*, QString> resolvePath(const QObject* target, const QString& path,
                                         Qt::CaseSensitivity cs)
{
    // "progressbar.Value" gives two parts; a path without a dot gives one part, so the loop does
    // not run and the owner is the target itself.
    const QStringList parts = path.split(QLatin1Char('.'));
    QObject* owner = const_cast<QObject*>(target);
    // A missing child makes owner null, which property and setProperty report as missing.
    for (int i = 0; owner && i < parts.size() - 1; ++i) {
        owner = CallByName::child(owner, parts.at(i), cs);
    }
    return {owner, parts.last()};
}

} // namespace

bool CallByName::invoke(QObject* target, const QString& method, const QVariantList& args,
                        QVariant* result, Qt::CaseSensitivity cs)
{
    // Ten arguments is the most call can pass.
    if (!target || args.size() > maxArguments) {
        return false;
    }
    const QMetaObject* meta = target->metaObject();
    // Candidates are tried in index order, and the first one whose arguments convert is called
    // even if a later overload fits better.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod candidate = meta->method(i);
        if (candidate.methodType() == QMetaMethod::Signal ||
            candidate.parameterCount() != args.size() || !sameName(candidate.name(), method, cs)) {
            continue;
        }
        auto converted = convertArguments(candidate, args);
        if (converted) {
            // A failed call is final; no other overload is tried after it.
            return call(target, candidate, *converted, result);
        }
    }
    return false;
}

std::optional<QVariant> CallByName::property(const QObject* target, const QString& name,
                                             Qt::CaseSensitivity cs)
{
    if (!target) {
        return std::nullopt;
    }
    const QMetaProperty property = findProperty(target, name, cs);
    // A declared but unreadable property falls through to the dynamic properties.
    if (property.isValid() && property.isReadable()) {
        return property.read(target);
    }
    if (const auto dynamic = findDynamicProperty(target, name, cs)) {
        return target->property(dynamic->constData());
    }
    return std::nullopt;
}

bool CallByName::setProperty(QObject* target, const QString& name, const QVariant& value,
                             Qt::CaseSensitivity cs)
{
    if (!target) {
        return false;
    }
    const QMetaProperty property = findProperty(target, name, cs);
    if (property.isValid()) {
        // Unlike reading, a declared property is final: if it is unwritable or the write fails,
        // the result is false and dynamic properties are not tried.
        return property.isWritable() && property.write(target, value);
    }
    if (const auto dynamic = findDynamicProperty(target, name, cs)) {
        // QObject::setProperty returns false for any name the meta-object does not declare, so its
        // result is ignored. Only an existing dynamic name is set; a new one is never created.
        target->setProperty(dynamic->constData(), value);
        return true;
    }
    return false;
}

QObject* CallByName::child(const QObject* parent, const QString& name, Qt::CaseSensitivity cs)
{
    if (!parent) {
        return nullptr;
    }
    // Breadth first, so that a direct child wins over a deeper namesake.
    QObjectList level = parent->children();
    // Each pass gathers the next depth, and the search ends when a depth has no objects.
    while (!level.isEmpty()) {
        QObjectList next;
        for (QObject* candidate : level) {
            if (candidate->objectName().compare(name, cs) == 0) {
                return candidate;
            }
            next += candidate->children();
        }
        level = next;
    }
    return nullptr;
}

bool CallByName::setMember(QObject* target, const QString& path, const QVariant& value,
                           Qt::CaseSensitivity cs)
{
    // A null target or a missing child yields a null owner, which setProperty reports as false.
    const auto [owner, name] = resolvePath(target, path, cs);
    return setProperty(owner, name, value, cs);
}

std::optional<QVariant> CallByName::member(const QObject* target, const QString& path,
                                           Qt::CaseSensitivity cs)
{
    // A null owner makes property return nullopt.
    const auto [owner, name] = resolvePath(target, path, cs);
    return property(owner, name, cs);
}

} // namespace wexo::ui
