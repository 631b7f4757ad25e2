/*
 * Receives the style records liborcus reads from a workbook and turns each cell format into a
 * CellFormat. Each set_* call fills a pending record: a font, fill, border set, protection, number
 * format or xf. The matching commit_* call appends that record to its list, resets the pending
 * record and returns its index in the list. Cell formats refer to fonts, fills, borders and
 * protections by those indices, and build resolves them when the cell format is committed.
 * commit_cell_xf then adds the package scan's data for the same position and appends the result to
 * the context's cellFormats. Committing built-in style 0 sets the context's default format.
 */
#include "ImportStyles.h"

#include "ImportContext.h"

namespace wexo::sheet {

namespace os = orcus::spreadsheet;

namespace {

// The colour is built from red, green and blue only, so each imported colour is opaque; callers
// drop the alpha they receive.
QColor colour(os::color_elem_t red, os::color_elem_t green, os::color_elem_t blue)
{
    return QColor(red, green, blue);
}

// Maps a border direction to an index into Borders::sides and Borders::solid. A result of -1 tells
// callers to ignore the call, because any direction other than the four sides has no slot.
int sideOf(os::border_direction_t dir)
{
    switch (dir) {
    case os::border_direction_t::left:
        return CellFormat::Left;
    case os::border_direction_t::right:
        return CellFormat::Right;
    case os::border_direction_t::top:
        return CellFormat::Top;
    case os::border_direction_t::bottom:
        return CellFormat::Bottom;
    default:
        return -1; // diagonals are not drawn
    }
}

// Folds the file's border styles onto the fewer CellFormat kinds. Medium dashed lines lose their
// dash pattern and become Medium, every other dash pattern becomes Dashed, and any style not
// listed gives NoBorder.
int borderStyle(os::border_style_t style)
{
    using S = os::border_style_t;
    switch (style) {
    case S::thin:
    case S::solid:
        return CellFormat::Thin;
    case S::medium:
    case S::medium_dashed:
    case S::medium_dash_dot:
    case S::medium_dash_dot_dot:
        return CellFormat::Medium;
    case S::dashed:
    case S::dash_dot:
    case S::dash_dot_dot:
    case S::slant_dash_dot:
    case S::fine_dashed:
        return CellFormat::Dashed;
    case S::dotted:
        return CellFormat::Dotted;
    case S::thick:
        return CellFormat::Thick;
    case S::double_border:
    case S::double_thin:
        return CellFormat::Double;
    case S::hair:
        return CellFormat::Hair;
    default:
        return CellFormat::NoBorder;
    }
}

// Number formats every .xlsx file may name by number without spelling out.
const QHash<std::size_t, QString>& builtInFormats()
{
    // The table is built once on first use and shared by every ImportStyles. Ids missing from it,
    // such as 5 to 8, resolve to General in numberFormatCode.
    static const QHash<std::size_t, QString> formats{
        {0, QStringLiteral("General")},
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/??")},
        {14, QStringLiteral("m/d/yyyy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yyyy h:mm")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mmss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return formats;
}

// Reads an entry by an index the file gave. An index past the end yields a default-constructed T
// that lives for the whole program. For example, a cell format naming font 7 of a 3-font list gets
// Font's defaults: Arial 10, black.
template <typename T> const T& at(const std::vector<T>& items, std::size_t index)
{
    static const T fallback{};
    return index < items.size() ? items[index] : fallback;
}

} // namespace

// Example: if the workbook defines id 164, numberFormatCode(164) returns its code.
// numberFormatCode(14) returns "m/d/yyyy" unless the workbook reused 14, and numberFormatCode(5)
// returns "General".
QString ImportStyles::numberFormatCode(std::size_t id) const
{
    if (const auto own = m_numberFormats.constFind(id); own != m_numberFormats.constEnd())
        return *own;
    return builtInFormats().value(id, QStringLiteral("General"));
}

void ImportStyles::set_font_name(std::string_view s)
{
    m_font.name = fromUtf8View(s);
}

// Any underline kind, single or double, counts as underlined.
void ImportStyles::set_font_underline(os::underline_t e)
{
    m_font.underline = e != os::underline_t::none;
}

void ImportStyles::set_font_color(color_elem_t, color_elem_t red, color_elem_t green,
                                  color_elem_t blue)
{
    m_font.color = colour(red, green, blue);
}

// The pending font is reset after it is stored, so a property the next font leaves unset takes
// Font's default rather than the previous font's value.
std::size_t ImportStyles::commit_font()
{
    m_fonts.push_back(m_font);
    m_font = Font();
    return m_fonts.size() - 1;
}

// Any pattern not listed, such as stripes or grids, is drawn Solid; the three lightest greys all
// become Gray25.
void ImportStyles::set_fill_pattern_type(os::fill_pattern_t fp)
{
    using P = os::fill_pattern_t;
    switch (fp) {
    case P::none:
        m_fill.pattern = CellFormat::NoPattern;
        break;
    case P::medium_gray:
        m_fill.pattern = CellFormat::Gray50;
        break;
    case P::dark_gray:
        m_fill.pattern = CellFormat::Gray75;
        break;
    case P::light_gray:
    case P::gray_125:
    case P::gray_0625:
        m_fill.pattern = CellFormat::Gray25;
        break;
    default:
        m_fill.pattern = CellFormat::Solid;
        break;
    }
}

void ImportStyles::set_fill_fg_color(color_elem_t, color_elem_t red, color_elem_t green,
                                     color_elem_t blue)
{
    m_fill.foreground = colour(red, green, blue);
}

void ImportStyles::set_fill_bg_color(color_elem_t, color_elem_t red, color_elem_t green,
                                     color_elem_t blue)
{
    m_fill.background = colour(red, green, blue);
}

// Works like commit_font; the returned index is the one set_xf_fill later receives.
std::size_t ImportStyles::commit_fill()
{
    m_fills.push_back(m_fill);
    m_fill = Fill();
    return m_fills.size() - 1;
}

// Records whether the style was exactly solid, because only then does a later set_border_width on
// the same side replace the style. The style call for a side must therefore come before its width
// call.
void ImportStyles::set_border_style(os::border_direction_t dir, os::border_style_t style)
{
    const int side = sideOf(dir);
    if (side < 0)
        return;
    m_borders.sides[side].style = borderStyle(style);
    m_borders.solid[side] = style == os::border_style_t::solid;
}

void ImportStyles::set_border_color(os::border_direction_t dir, color_elem_t, color_elem_t red,
                                    color_elem_t green, color_elem_t blue)
{
    const int side = sideOf(dir);
    if (side >= 0)
        m_borders.sides[side].color = colour(red, green, blue);
}

void ImportStyles::set_border_width(os::border_direction_t dir, double width,
                                    orcus::length_unit_t unit)
{
    // A solid line of a given width (as OpenDocument writes borders).
    const int side = sideOf(dir);
    if (side < 0 || !m_borders.solid[side] || unit == orcus::length_unit_t::unknown)
        return;
    const double points = lengthInPoints(width, unit);
    // Example: 0.75 pt gives Thin, 1.5 pt gives Medium and 2.5 pt gives Thick. A width in an
    // unknown unit keeps the style set_border_style chose.
    m_borders.sides[side].style = points <= 1.0   ? CellFormat::Thin
                                  : points <= 2.0 ? CellFormat::Medium
                                                  : CellFormat::Thick;
}

std::size_t ImportStyles::commit_border()
{
    m_borderSets.push_back(m_borders);
    m_borders = Borders();
    return m_borderSets.size() - 1;
}

void ImportStyles::set_cell_formula_hidden(bool b)
{
    // Ors rather than assigns, so either this call or set_cell_hidden can hide the cell, and a
    // later false never clears a hidden flag already set for the same protection.
    m_protection.hidden = m_protection.hidden || b;
}

std::size_t ImportStyles::commit_cell_protection()
{
    m_protections.push_back(m_protection);
    m_protection = Protection();
    return m_protections.size() - 1;
}

void ImportStyles::set_number_format_identifier(std::size_t id)
{
    m_numberFormatId = id;
}

void ImportStyles::set_number_format_code(std::string_view s)
{
    m_numberFormatCode = fromUtf8View(s);
}

std::size_t ImportStyles::commit_number_format()
{
    // The returned index counts commits, but the code is stored under the file's own identifier
    // when one was set, and under that count otherwise. Example: committing id 164 first stores
    // key 164 and returns 0; a second commit without an identifier stores key 1 and returns 1, and
    // numberFormatCode then prefers it over built-in format 1.
    const std::size_t index = m_numberFormatCount++;
    m_numberFormats.insert(m_numberFormatId.value_or(index), m_numberFormatCode);
    // Cleared so the next number format does not inherit this identifier.
    m_numberFormatId.reset();
    m_numberFormatCode.clear();
    return index;
}

void ImportStyles::set_xf_number_format(std::size_t index)
{
    m_xf.numberFormat = index;
}

void ImportStyles::set_xf_horizontal_alignment(os::hor_alignment_t align)
{
    // Justify, fill and any other horizontal alignment fall back to AlignGeneral.
    switch (align) {
    case os::hor_alignment_t::left:
        m_xf.horizontal = CellFormat::AlignLeft;
        break;
    case os::hor_alignment_t::center:
        m_xf.horizontal = CellFormat::AlignCenter;
        break;
    case os::hor_alignment_t::right:
        m_xf.horizontal = CellFormat::AlignRight;
        break;
    default:
        m_xf.horizontal = CellFormat::AlignGeneral;
        break;
    }
}

void ImportStyles::set_xf_vertical_alignment(os::ver_alignment_t align)
{
    // Any vertical alignment other than top and middle, justify included, becomes AlignBottom.
    switch (align) {
    case os::ver_alignment_t::top:
        m_xf.vertical = CellFormat::AlignTop;
        break;
    case os::ver_alignment_t::middle:
        m_xf.vertical = CellFormat::AlignMiddle;
        break;
    default:
        m_xf.vertical = CellFormat::AlignBottom;
        break;
    }
}

CellFormat ImportStyles::build(const Xf& xf) const
{
    CellFormat format;
    std::optional<std::size_t> numberFormat = xf.numberFormat;
    // A cell format without its own number format takes its cell style's, provided that style
    // index is in range. With neither, id 0 is looked up, which is General unless the workbook
    // redefined 0.
    if (!numberFormat && xf.styleXf && *xf.styleXf < m_styleXfs.size())
        numberFormat = m_styleXfs[*xf.styleXf].numberFormat;
    format.numberFormat = numberFormatCode(numberFormat.value_or(0));

    const Font& font = at(m_fonts, xf.font);
    format.fontName = font.name;
    format.fontSize = font.size;
    format.bold = font.bold;
    format.italic = font.italic;
    format.underline = font.underline;
    format.fontColor = font.color;

    const Fill& fill = at(m_fills, xf.fill);
    format.patternStyle = fill.pattern;
    format.patternForeground = fill.foreground;
    format.patternBackground = fill.background;

    // Only the sides are copied; the solid flags matter to set_border_width alone.
    format.borders = at(m_borderSets, xf.border).sides;

    const Protection& protection = at(m_protections, xf.protection);
    format.locked = protection.locked;
    format.hidden = protection.hidden;

    format.horizontalAlignment = xf.horizontal;
    format.verticalAlignment = xf.vertical;
    return format;
}

void ImportStyles::addScanned(CellFormat& format, std::size_t index) const
{
    // With no scan, or with fewer scanned entries than formats, the format stays as liborcus
    // described it.
    if (!m_scannedXfs || index >= m_scannedXfs->size())
        return;
    const PackageScan::CellXf& xf = (*m_scannedXfs)[index];
    // The scan's protection replaces the one build took from the protection list.
    format.locked = xf.locked;
    format.hidden = xf.hidden;
    format.wrapText = xf.wrapText;
    format.layout = xf.layout;
    // A turned alignment from the scan applies only when liborcus left the horizontal alignment at
    // General, so an explicit left, centre or right alignment wins.
    if (format.horizontalAlignment == CellFormat::AlignGeneral)
        format.horizontalAlignment = xf.turnedAlignment;
}

std::size_t ImportStyles::commit_cell_xf()
{
    CellFormat format = build(m_xf);
    // The scanned entry is matched by position: the list size before the push is the index this
    // format is about to get.
    addScanned(format, m_context.cellFormats.size());
    m_context.cellFormats.push_back(format);
    m_xf = Xf();
    return m_context.cellFormats.size() - 1;
}

std::size_t ImportStyles::commit_cell_style()
{
    // The built-in style Normal is the look of every place that no cell,
    // row or column formats.
    constexpr std::size_t Normal = 0;
    // Only built-in style 0 with a style xf in range has any effect; every other cell style is
    // read and then discarded.
    if (m_cellStyleBuiltin == Normal && m_cellStyleXf < m_styleXfs.size()) {
        CellFormat format = build(m_styleXfs[m_cellStyleXf]);
        // liborcus 0.17 gives a format without a protection of its own the
        // protection committed first: a style's is the default.
        const CellFormat plain;
        format.locked = plain.locked;
        format.hidden = plain.hidden;
        m_context.defaultFormat = format;
    }
    // Reset so that a following style without set_cell_style_xf or set_cell_style_builtin does not
    // inherit these values. Every style returns 0 because none is stored.
    m_cellStyleXf = 0;
    m_cellStyleBuiltin.reset();
    return 0;
}

std::size_t ImportStyles::commit_cell_style_xf()
{
    // Style xfs are kept as raw Xf records rather than built, so that build can later take a cell
    // format's number format from them.
    m_styleXfs.push_back(m_xf);
    m_xf = Xf();
    return m_styleXfs.size() - 1;
}

} // namespace wexo::sheet
