#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace wexo::review {

class ReviewEngine;

// The phases of a review, in the order a full run enters them.
enum class ReviewPhase { Import, GL, Supp, Export };

// A check: one function that reads the data set under review from the
// engine and reports every result through its TRCManager. A check that
// fails throws RuntimeError; the dispatcher reports the error under the
// check's procedure name and finishes the check.
using CheckProcedure = std::function<void(ReviewEngine&)>;

struct CheckEntry
{
    QString procedure;
    CheckProcedure run;
};

// Which function each TRCID of the catalogue runs, per phase: the dispatch
// tables as data. A TRCID is matched exactly (letter case and blanks count);
// one the table does not hold runs nothing. Adding a check is adding one
// function and one row to standard().
class CheckCatalogue
{
public:
    // The checks built into the program.
    static const CheckCatalogue& standard();

    static QString PhaseName(ReviewPhase phase);
    // The phase of "IMPORT", "GL", "SUPP" or "EXPORT"; false for any other.
    static bool PhaseOf(const QString& name, ReviewPhase& phase);

    void add(ReviewPhase phase, const QString& TRCID, CheckEntry entry);
    // The check of a catalogue row, or null.
    const CheckEntry* find(ReviewPhase phase, const QString& TRCID) const;
    // The TRCIDs of the phase's checks, in ascending order.
    QStringList TRCIDs(ReviewPhase phase) const;

private:
    std::map<ReviewPhase, std::map<QString, CheckEntry>> m_tables;
};

} // namespace wexo::review
