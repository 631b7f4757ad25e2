/*
 * Declares the import_styles receiver that liborcus drives while reading a workbook's styles. It
 * holds a pending record per kind that set_* calls fill, lists that commits append to, and the
 * indices cell formats use to refer to those lists. Calls the class ignores have empty bodies, and
 * the count hints are not used to reserve space.
 */
#pragma once

#include "PackageScan.h"
#include "platform/sheet/CellFormat.h"

#include <QHash>
#include <QString>
#include <optional>
#include <orcus/spreadsheet/import_interface.hpp>
#include <vector>

namespace wexo::sheet {

struct ImportContext;

// Fonts, fills, borders, protections and number formats of the workbook,
// combined into one CellFormat per cell format (xf) index, with what the
// package scan read of each (.xlsx) that liborcus does not pass on.
class ImportStyles : public orcus::spreadsheet::iface::import_styles
{
public:
    using color_elem_t = orcus::spreadsheet::color_elem_t;

    // Keeps a reference to the scanned list rather than a copy, so that optional must outlive this
    // object. An empty optional means there was no scan, and every format keeps what liborcus
    // gave.
    ImportStyles(ImportContext& context, const std::optional<std::vector<PackageScan::CellXf>>& xfs)
        : m_context(context), m_scannedXfs(xfs)
    {}

    // The format code of a number format as a cell format names it: the
    // workbook's own codes first, then the codes every .xlsx file knows by
    // number.
    QString numberFormatCode(std::size_t id) const;

    void set_font_count(std::size_t) override {}
    void set_font_bold(bool b) override { m_font.bold = b; }
    void set_font_italic(bool b) override { m_font.italic = b; }
    void set_font_name(std::string_view s) override;
    void set_font_size(double point) override { m_font.size = point; }
    void set_font_underline(orcus::spreadsheet::underline_t e) override;
    void set_font_underline_width(orcus::spreadsheet::underline_width_t) override {}
    void set_font_underline_mode(orcus::spreadsheet::underline_mode_t) override {}
    void set_font_underline_type(orcus::spreadsheet::underline_type_t) override {}
    void set_font_underline_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override
    {}
    void set_font_color(color_elem_t alpha, color_elem_t red, color_elem_t green,
                        color_elem_t blue) override;
    void set_strikethrough_style(orcus::spreadsheet::strikethrough_style_t) override {}
    void set_strikethrough_type(orcus::spreadsheet::strikethrough_type_t) override {}
    void set_strikethrough_width(orcus::spreadsheet::strikethrough_width_t) override {}
    void set_strikethrough_text(orcus::spreadsheet::strikethrough_text_t) override {}
    std::size_t commit_font() override;

    void set_fill_count(std::size_t) override {}
    void set_fill_pattern_type(orcus::spreadsheet::fill_pattern_t fp) override;
    void set_fill_fg_color(color_elem_t alpha, color_elem_t red, color_elem_t green,
                           color_elem_t blue) override;
    void set_fill_bg_color(color_elem_t alpha, color_elem_t red, color_elem_t green,
                           color_elem_t blue) override;
    std::size_t commit_fill() override;

    void set_border_count(std::size_t) override {}
    void set_border_style(orcus::spreadsheet::border_direction_t dir,
                          orcus::spreadsheet::border_style_t style) override;
    void set_border_color(orcus::spreadsheet::border_direction_t dir, color_elem_t alpha,
                          color_elem_t red, color_elem_t green, color_elem_t blue) override;
    void set_border_width(orcus::spreadsheet::border_direction_t dir, double width,
                          orcus::length_unit_t unit) override;
    std::size_t commit_border() override;

    // Ors like set_cell_formula_hidden, so either flag hides the cell, and a later false within
    // the same protection never clears it.
    void set_cell_hidden(bool b) override { m_protection.hidden = m_protection.hidden || b; }
    void set_cell_locked(bool b) override { m_protection.locked = b; }
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool b) override;
    std::size_t commit_cell_protection() override;

    void set_number_format_count(std::size_t) override {}
    void set_number_format_identifier(std::size_t id) override;
    void set_number_format_code(std::string_view s) override;
    std::size_t commit_number_format() override;

    void set_cell_xf_count(std::size_t) override {}
    void set_cell_style_xf_count(std::size_t) override {}
    void set_dxf_count(std::size_t) override {}
    void set_xf_font(std::size_t index) override { m_xf.font = index; }
    void set_xf_fill(std::size_t index) override { m_xf.fill = index; }
    void set_xf_border(std::size_t index) override { m_xf.border = index; }
    void set_xf_protection(std::size_t index) override { m_xf.protection = index; }
    void set_xf_number_format(std::size_t index) override;
    // Recorded only for the number format fallback in build; fonts, fills and borders are never
    // taken from the style xf.
    void set_xf_style_xf(std::size_t index) override { m_xf.styleXf = index; }
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(orcus::spreadsheet::hor_alignment_t align) override;
    void set_xf_vertical_alignment(orcus::spreadsheet::ver_alignment_t align) override;
    std::size_t commit_cell_xf() override;
    std::size_t commit_cell_style_xf() override;
    // Differential formats are not kept; each one is reported at index 0.
    std::size_t commit_dxf() override { return 0; }

    void set_cell_style_count(std::size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(std::size_t index) override { m_cellStyleXf = index; }
    // Only index 0, the Normal style, is acted on in commit_cell_style.
    void set_cell_style_builtin(std::size_t index) override { m_cellStyleBuiltin = index; }
    void set_cell_style_parent_name(std::string_view) override {}
    std::size_t commit_cell_style() override;

private:
    // These defaults fill any property the file leaves unset, and also describe a font that a cell
    // format names but the file never committed.
    struct Font
    {
        QString name = QStringLiteral("Arial");
        double size = 10;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        QColor color = QColor(0, 0, 0);
    };
    struct Fill
    {
        // A fill that sets no pattern draws nothing, with black foreground and white background
        // colours.
        int pattern = CellFormat::NoPattern;
        QColor foreground = QColor(0, 0, 0);
        QColor background = QColor(255, 255, 255);
    };
    // Indexed by the values sideOf returns; a side that is never set keeps a value-initialized
    // Border.
    struct Borders
    {
        std::array<CellFormat::Border, 4> sides{};
        std::array<bool, 4> solid{}; // drawn solid: the width tells thin from thick
    };
    struct Protection
    {
        // A protection the file leaves unset is locked and not hidden.
        bool locked = true;
        bool hidden = false;
    };
    // Index fields start at 0, so a cell format that names no font, fill, border or protection
    // uses the first one committed. numberFormat and styleXf stay empty until set, so build can
    // tell "not given" apart from 0.
    struct Xf
    {
        std::size_t font = 0;
        std::size_t fill = 0;
        std::size_t border = 0;
        std::size_t protection = 0;
        std::optional<std::size_t> numberFormat;
        std::optional<std::size_t> styleXf;
        int horizontal = CellFormat::AlignGeneral;
        int vertical = CellFormat::AlignBottom;
    };

    CellFormat build(const Xf& xf) const;
    // Adds what the scan read of the cell format of that index.
    void addScanned(CellFormat& format, std::size_t index) const;

    ImportContext& m_context;
    // Entries line up by position with m_context.cellFormats.
    const std::optional<std::vector<PackageScan::CellXf>>& m_scannedXfs;
    Font m_font;
    Fill m_fill;
    Borders m_borders;
    Protection m_protection;
    // Empty until set_number_format_identifier is called; without it, commit_number_format keys
    // the code by commit order instead.
    std::optional<std::size_t> m_numberFormatId;
    QString m_numberFormatCode;
    Xf m_xf;

    std::vector<Font> m_fonts;
    std::vector<Fill> m_fills;
    std::vector<Borders> m_borderSets;
    std::vector<Protection> m_protections;
    QHash<std::size_t, QString> m_numberFormats; // by identifier, else by commit order
    // Counts every number format commit, keyed by identifier or not; it is the index each commit
    // returns.
    std::size_t m_numberFormatCount = 0;
    // Appended by commit_cell_style_xf and indexed by both Xf::styleXf and m_cellStyleXf.
    std::vector<Xf> m_styleXfs;
    // The cell style being read: its format among m_styleXfs and which
    // built-in style it is.
    std::size_t m_cellStyleXf = 0;
    // Empty unless the style being read is built-in; reset after each commit_cell_style.
    std::optional<std::size_t> m_cellStyleBuiltin;
};

} // namespace wexo::sheet
