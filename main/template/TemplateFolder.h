#pragma once

#include <QString>

namespace wexo::tmpl {

// Finds a template file named by a form row or a fixed name in the template
// folder. The name must be a bare file name (no folder separator of either
// kind, no ".." and no drive or root), so that no stored name can reach a
// file outside the folder; it is matched without regard to letter case, as
// the names stored in forms were written on a system that ignores it.
class TemplateFolder
{
public:
    // The full path of the file, or empty text when the name is refused or
    // no file of that name is in the folder.
    static QString find(const QString& folder, const QString& name);

    // Whether the name is a bare file name.
    static bool isBareName(const QString& name);
};

} // namespace wexo::tmpl
