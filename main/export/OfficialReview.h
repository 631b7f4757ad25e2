#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace wexo::exporting {

// The review an official export asks about one LEA: the full, unattended
// technical review of the LEA's data sets of the current period. Stop asks
// a running review to end after its current check.
class OfficialReview
{
public:
    virtual ~OfficialReview() = default;
    virtual bool Official(const QString& leaid) = 0;
    virtual void cbStop_Click() = 0;
};

// Makes a fresh review for each LEA the export asks about.
using OfficialReviewFactory = std::function<std::unique_ptr<OfficialReview>()>;

} // namespace wexo::exporting
