#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <orcus/spreadsheet/import_interface.hpp>
#include <utility>
#include <vector>

namespace wexo::sheet {

struct ImportContext;

// The workbook's shared texts. Rich text keeps its characters only; the
// runs' fonts are not part of a cell's value. liborcus 0.17 passes an entry
// without text as the entry before it: the entries the package scan found
// empty (runs of indexes, ascending) are stored empty, without reading what
// liborcus passes for them. The store takes the count the scan found at
// once, so that it never holds twice what it needs while it grows. An
// entry with a phonetic guide (the reading of its characters, as an input
// method adds it) shows its own text, which liborcus 0.17 passes as the
// guide: the scan's text stands in for it. Each entry is counted as it
// arrives: one longer than a cell holds is kept as such, without its text.
class ImportSharedStrings : public orcus::spreadsheet::iface::import_shared_strings
{
public:
    using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

    using Texts = std::vector<std::pair<std::size_t, QString>>;

    ImportSharedStrings(ImportContext& context, std::size_t count, const Runs& emptyStrings,
                        const Texts& guidedStrings);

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
    // Whether the next entry is one the scan found empty.
    bool nextIsEmpty();
    // The text of the next entry where the scan gives it (empty, or its own
    // text beside a guide), else nothing: the entry is what liborcus read.
    std::optional<QString> scannedText();
    // Stores the next entry, of the length given in characters.
    std::size_t store(QString text, qsizetype length);
    std::size_t storeScanned(const QString& text);

    ImportContext& m_context;
    const Runs& m_emptyStrings;
    std::size_t m_nextEmpty = 0; // the run in m_emptyStrings not yet passed
    const Texts& m_guidedStrings;
    std::size_t m_nextGuided = 0; // the entry in m_guidedStrings not yet passed
    QString m_segments;
    qsizetype m_segmentsLength = 0; // in characters, also past what m_segments keeps
};

} // namespace wexo::sheet
