#pragma once

#include <QString>

namespace wexo {
class WexodBU;
namespace shell {
class AppState;
}
} // namespace wexo

namespace wexo::reports {

class ReportWindow;

// The kinds of report window a form can be hosted in.
enum class ReportKind { None, Report1, Report2, Report3, Report4 };

// The window kind for a form's container type ("1" to "4"); the fund form
// "01" of a joint powers agency goes to the window with its own account rows.
ReportKind ReportKindOf(const QString& vbContainer, const QString& form, const QString& leaType);

// A new, unshown report window of a kind; null for None.
ReportWindow* CreateReportWindow(ReportKind kind, shell::AppState& state, WexodBU& db);

// The template file of a form for an LEA type: the county, district or JPA
// file; empty for any other LEA type.
QString TemplateFileFor(const QString& leaType, const QString& countyFile,
                        const QString& districtFile, const QString& jpaFile);

// A template's path in the template folder, "BLANK" before the file name for
// blank forms: the folder's file of that bare name in any letter case. Stored
// folders may use "\" as their separator; a relative folder is the
// program's.
QString TemplatePath(const QString& folder, const QString& prefix, const QString& file);

// The template that wexo-openform opens for the name on its command line:
// the file as given, absolute or relative to the current folder, when there
// is one; else, for a bare file name, the file of that name in the template
// folder in any letter case. Empty when neither is a file.
QString OpenFormTemplate(const QString& given, const QString& templateFolder);

} // namespace wexo::reports
