#include "CheckCatalogue.h"

#include <vector>

namespace wexo::review {

namespace {

struct PhaseText
{
    ReviewPhase phase;
    const char* name;
};

constexpr PhaseText kPhases[] = {
    {ReviewPhase::Import, "IMPORT"},
    {ReviewPhase::GL, "GL"},
    {ReviewPhase::Supp, "SUPP"},
    {ReviewPhase::Export, "EXPORT"},
};

struct StandardRow
{
    ReviewPhase phase;
    const char* TRCID;
    const char* procedure;
    CheckProcedure run;
};

// One row per built check: phase, TRCID, procedure name, function.
CheckCatalogue BuildStandard()
{
    const std::vector<StandardRow> rows{};
    CheckCatalogue catalogue;
    for (const StandardRow& row : rows)
        catalogue.add(row.phase, QString::fromLatin1(row.TRCID),
                      {QString::fromLatin1(row.procedure), row.run});
    return catalogue;
}

} // namespace

const CheckCatalogue& CheckCatalogue::standard()
{
    static const CheckCatalogue catalogue = BuildStandard();
    return catalogue;
}

QString CheckCatalogue::PhaseName(ReviewPhase phase)
{
    for (const PhaseText& p : kPhases) {
        if (p.phase == phase)
            return QString::fromLatin1(p.name);
    }
    return QString();
}

bool CheckCatalogue::PhaseOf(const QString& name, ReviewPhase& phase)
{
    for (const PhaseText& p : kPhases) {
        if (name == QLatin1String(p.name)) {
            phase = p.phase;
            return true;
        }
    }
    return false;
}

void CheckCatalogue::add(ReviewPhase phase, const QString& TRCID, CheckEntry entry)
{
    m_tables[phase][TRCID] = std::move(entry);
}

const CheckEntry* CheckCatalogue::find(ReviewPhase phase, const QString& TRCID) const
{
    const auto table = m_tables.find(phase);
    if (table == m_tables.end())
        return nullptr;
    const auto entry = table->second.find(TRCID);
    return entry == table->second.end() ? nullptr : &entry->second;
}

} // namespace wexo::review
