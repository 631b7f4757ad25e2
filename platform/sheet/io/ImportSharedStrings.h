#pragma once

#include <QString>
#include <orcus/spreadsheet/import_interface.hpp>

namespace wexo::sheet {

struct ImportContext;

// The workbook's shared texts. Rich text keeps its characters only; the
// runs' fonts are not part of a cell's value.
class ImportSharedStrings : public orcus::spreadsheet::iface::import_shared_strings
{
public:
    explicit ImportSharedStrings(ImportContext& context) : m_context(context) {}

    std::size_t append(std::string_view s) override;
    std::size_t add(std::string_view s) override;
    void set_segment_font(std::size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t) override
    {}
    void append_segment(std::string_view s) override;
    std::size_t commit_segments() override;

private:
    ImportContext& m_context;
    QString m_segments;
};

} // namespace wexo::sheet
