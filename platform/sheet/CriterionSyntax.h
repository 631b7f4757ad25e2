#pragma once

namespace wexo::sheet {

// How the criteria of the conditional aggregates (COUNTIF, SUMIF and their
// kin) and the lookup values of MATCH, VLOOKUP and theirs match texts, a
// setting of the book: as written, with the wildcards * ? and ~, or as
// regular expressions. Matching ignores case in each.
enum class CriterionSyntax { Plain, Wildcards, RegularExpressions };

} // namespace wexo::sheet
