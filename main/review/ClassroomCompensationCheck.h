#pragma once

namespace wexo::review {

class ReviewEngine;

// The SUPP-phase check that the percent of current cost of education spent
// on classroom compensation, as the current-expense form reports it, reaches
// the minimum of the district's type, unless the district is marked exempt.
// Throws RuntimeError when it cannot go on.
void TRC_MinimumClassroomCompensation(ReviewEngine& engine);

} // namespace wexo::review
