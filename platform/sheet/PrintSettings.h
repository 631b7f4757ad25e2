#pragma once

#include <QString>

namespace wexo::sheet {

// What a sheet prints with. Header and footer texts hold at most
// MaxHeaderLength characters.
struct PrintSettings
{
    static constexpr int MaxHeaderLength = 255;

    QString header;
    QString footer;
    bool landscape = false;
};

} // namespace wexo::sheet
