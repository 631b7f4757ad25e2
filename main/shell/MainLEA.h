#pragma once

namespace wexo {
class WexoVars;
class WexodBU;
} // namespace wexo

namespace wexo::shell {

class AppState;

// The main program's load of the current LEA: the LEA row's name, type,
// district type and county and the county's name, into the program's shared
// state and into WexoVars, so that the libraries see the same LEA.
class MainLEA
{
public:
    MainLEA() = delete;

    // Reads CurrentLEA through the program's database object. An LEA without
    // a row empties type, county and district type and keeps the county name.
    // Database failures throw to the caller.
    static void LEAInitialize(AppState& state, WexoVars& vars, WexodBU& db);
};

} // namespace wexo::shell
