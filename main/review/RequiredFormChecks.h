#pragma once

namespace wexo::review {

class ReviewEngine;

// EXPORT-phase checks over the form catalogue (FORM and FORMDEPENDENCY of
// the catalogue year): the forms required of the LEA type in the kind of
// period must have been saved, and saved after the forms they depend on.

// Every criteria-and-standards form required ("R", or "RD" when the data set
// has ledger rows of the fund its code begins with) has a date-time stamp;
// one exception lists those without.
void TRC_CriteriaStandardsProvided(ReviewEngine& engine);
// Every required form ("R" or "RD") was saved no earlier than each form it
// depends on; one exception per pair saved in the wrong order, keyed by the
// form.
void TRC_CHK_DEPENDENCY(ReviewEngine& engine);

} // namespace wexo::review
