#pragma once

#include <QWidget>
#include <functional>
#include <map>

namespace wexo::shell {

// The windows that the main window's menus open. Single windows have one
// instance at a time; report windows get a new instance at each opening;
// WexoPref and WexoAbout are modal dialogs.
enum class WindowKind {
    WexoImport,
    WexoExport,
    WexoDelete,
    WexoMaintLEA,
    DoviZareInput,
    WexoCEFB,
    WexoLEACustom,
    WexoTech1,
    WexoExpl,
    WexoForms,
    WexoReport1,
    WexoReport3,
    WexoReport5,
    WexoPref,
    WexoAbout,
};

// Where the main window gets its windows: one creation function per kind of
// window, registered by whoever builds that window. The main window offers a
// menu entry only while the window behind it is registered, so an entry never
// opens nothing.
class WindowFactory
{
public:
    // Creates a new, not yet shown window with the given parent.
    using Creator = std::function<QWidget*(QWidget* parent)>;

    // Registers (or replaces) the creator of a kind of window.
    void add(WindowKind kind, Creator creator);
    bool contains(WindowKind kind) const;
    // A new window of that kind; null when none is registered.
    QWidget* create(WindowKind kind, QWidget* parent) const;

private:
    std::map<WindowKind, Creator> m_creators;
};

} // namespace wexo::shell
