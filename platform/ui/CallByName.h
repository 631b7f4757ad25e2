#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace wexo::ui {

// Reaches the members of an object by name at run time, as the report-window
// hooks (PrintMe, LoadBookCustomPreSetup...) and the progress-window contract
// (Caption, Label, progressbar, cmdCancel, CancelRequested) need. Methods are
// Q_INVOKABLE methods or slots, properties are Q_PROPERTYs (or dynamic
// properties) and children are found by objectName, at any depth.
//
// A missing member is reported distinguishably and never throws: invoke and
// setProperty return false, property returns nullopt, child returns null. A
// null target counts as missing, so a caller handed no window drives nothing.
// An exception thrown by the invoked method itself passes to the caller.
class CallByName
{
public:
    // Calls the first method of that name whose parameter count equals the
    // number of arguments and whose parameters accept them. The result, when
    // the method has one, goes to *result.
    static bool invoke(QObject* target, const QString& method, const QVariantList& args = {},
                       QVariant* result = nullptr, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

    static std::optional<QVariant> property(const QObject* target, const QString& name,
                                            Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    static bool setProperty(QObject* target, const QString& name, const QVariant& value,
                            Qt::CaseSensitivity cs = Qt::CaseInsensitive);

    static QObject* child(const QObject* parent, const QString& name,
                          Qt::CaseSensitivity cs = Qt::CaseInsensitive);

    // A property reached through children: "progressbar.Value" sets the value
    // of the child named progressbar; a name without a dot is the target's own.
    static bool setMember(QObject* target, const QString& path, const QVariant& value,
                          Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    static std::optional<QVariant> member(const QObject* target, const QString& path,
                                          Qt::CaseSensitivity cs = Qt::CaseInsensitive);
};

} // namespace wexo::ui
