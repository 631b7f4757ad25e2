// CONVERT(number, from, to): a measure in one unit as another of its kind,
// with the units, prefixes and constants of the reference spreadsheet's
// table (mass, length, time, pressure, force, energy, power, magnetism,
// temperature, volume, area, speed and information); a unit it does not
// know, or two units of different kinds, is an illegal argument.
#include "FunctionArgs.h"

#include <cmath>

namespace wexo::sheet::functions {

namespace {

enum class Kind {
    Mass,
    Length,
    Time,
    Pressure,
    Force,
    Energy,
    Power,
    Magnetism,
    Temperature,
    Volume,
    Area,
    Speed,
    Information
};

// A unit: how many of it make the kind's base unit (gram, meter, second,
// pascal, newton, joule, watt, tesla, kelvin, liter, square meter, meter per
// second, bit), whether it takes a prefix ("km", "kibyte"), and for a
// temperature the offset of its scale (base = value / factor - offset).
struct Unit
{
    const char* name;
    double factor;
    Kind kind;
    bool prefixed = false;
    double offset = 0;
};

// In the order the reference spreadsheet searches them: a unit written
// exactly is taken at once, else the last that a prefix fits.
constexpr Unit units[] = {
    {"g", 1.0, Kind::Mass, true},
    {"sg", 6.8522050005347800E-05, Kind::Mass},
    {"lbm", 2.2046229146913400E-03, Kind::Mass},
    {"u", 6.0221370000000000E23, Kind::Mass, true},
    {"ozm", 3.5273971800362700E-02, Kind::Mass},
    {"stone", 1.574730e-04, Kind::Mass},
    {"ton", 1.102311e-06, Kind::Mass},
    {"grain", 1.543236E01, Kind::Mass},
    {"pweight", 7.054792E-01, Kind::Mass},
    {"hweight", 1.968413E-05, Kind::Mass},
    {"shweight", 2.204623E-05, Kind::Mass},
    {"brton", 9.842065E-07, Kind::Mass},
    {"cwt", 2.2046226218487758E-05, Kind::Mass},
    {"shweight", 2.2046226218487758E-05, Kind::Mass},
    {"uk_cwt", 1.9684130552221213E-05, Kind::Mass},
    {"lcwt", 1.9684130552221213E-05, Kind::Mass},
    {"hweight", 1.9684130552221213E-05, Kind::Mass},
    {"uk_ton", 9.8420652761106063E-07, Kind::Mass},
    {"LTON", 9.8420652761106063E-07, Kind::Mass},
    {"m", 1.0, Kind::Length, true},
    {"mi", 6.2137119223733397E-04, Kind::Length},
    {"Nmi", 5.3995680345572354E-04, Kind::Length},
    {"in", 3.9370078740157480E01, Kind::Length},
    {"ft", 3.2808398950131234E00, Kind::Length},
    {"yd", 1.0936132983377078E00, Kind::Length},
    {"ang", 1.0E10, Kind::Length, true},
    {"Pica", 2.8346456692913386E03, Kind::Length},
    {"picapt", 2.8346456692913386E03, Kind::Length},
    {"pica", 2.36220472441E02, Kind::Length},
    {"ell", 8.748906E-01, Kind::Length},
    {"parsec", 3.240779E-17, Kind::Length, true},
    {"pc", 3.240779E-17, Kind::Length, true},
    {"lightyear", 1.0570234557732930E-16, Kind::Length, true},
    {"ly", 1.0570234557732930E-16, Kind::Length, true},
    {"survey_mi", 6.2136994949494949E-04, Kind::Length},
    {"yr", 3.1688087814028950E-08, Kind::Time},
    {"day", 1.1574074074074074E-05, Kind::Time},
    {"d", 1.1574074074074074E-05, Kind::Time},
    {"hr", 2.7777777777777778E-04, Kind::Time},
    {"mn", 1.6666666666666667E-02, Kind::Time},
    {"min", 1.6666666666666667E-02, Kind::Time},
    {"sec", 1.0, Kind::Time, true},
    {"s", 1.0, Kind::Time, true},
    {"Pa", 1.0, Kind::Pressure, true},
    {"atm", 9.8692329999819300E-06, Kind::Pressure, true},
    {"at", 9.8692329999819300E-06, Kind::Pressure, true},
    {"mmHg", 7.5006170799862700E-03, Kind::Pressure, true},
    {"Torr", 7.5006380000000000E-03, Kind::Pressure},
    {"psi", 1.4503770000000000E-04, Kind::Pressure},
    {"N", 1.0, Kind::Force, true},
    {"dyn", 1.0E05, Kind::Force, true},
    {"dy", 1.0E05, Kind::Force, true},
    {"lbf", 2.24808923655339E-01, Kind::Force},
    {"pond", 1.019716E02, Kind::Force, true},
    {"J", 1.0, Kind::Energy, true},
    {"e", 1.0E07, Kind::Energy, true},
    {"c", 2.3900624947346700E-01, Kind::Energy, true},
    {"cal", 2.3884619064201700E-01, Kind::Energy, true},
    {"eV", 6.2414570000000000E18, Kind::Energy, true},
    {"ev", 6.2414570000000000E18, Kind::Energy, true},
    {"HPh", 3.7250611111111111E-07, Kind::Energy},
    {"hh", 3.7250611111111111E-07, Kind::Energy},
    {"Wh", 2.7777777777777778E-04, Kind::Energy, true},
    {"wh", 2.7777777777777778E-04, Kind::Energy, true},
    {"flb", 2.37304222192651E01, Kind::Energy},
    {"BTU", 9.4781506734901500E-04, Kind::Energy},
    {"btu", 9.4781506734901500E-04, Kind::Energy},
    {"W", 1.0, Kind::Power, true},
    {"w", 1.0, Kind::Power, true},
    {"HP", 1.341022E-03, Kind::Power},
    {"h", 1.341022E-03, Kind::Power},
    {"PS", 1.359622E-03, Kind::Power},
    {"T", 1.0, Kind::Magnetism, true},
    {"ga", 1.0E04, Kind::Magnetism, true},
    {"C", 1.0, Kind::Temperature, false, -2.7315000000000000E02},
    {"cel", 1.0, Kind::Temperature, false, -2.7315000000000000E02},
    {"F", 1.8, Kind::Temperature, false, -2.5537222222222222E02},
    {"fah", 1.8, Kind::Temperature, false, -2.5537222222222222E02},
    {"K", 1.0, Kind::Temperature, true, 0},
    {"kel", 1.0, Kind::Temperature, true, 0},
    {"Reau", 8.0E-01, Kind::Temperature, false, -2.7315000000000000E02},
    {"Rank", 1.8, Kind::Temperature, false, 0},
    {"tsp", 2.0288413621105798E02, Kind::Volume},
    {"tbs", 6.7628045403685994E01, Kind::Volume},
    {"oz", 3.3814022701842997E01, Kind::Volume},
    {"cup", 4.2267528377303746E00, Kind::Volume},
    {"pt", 2.1133764188651873E00, Kind::Volume},
    {"us_pt", 2.1133764188651873E00, Kind::Volume},
    {"uk_pt", 1.7597539863927023E00, Kind::Volume},
    {"qt", 1.0566882094325937E00, Kind::Volume},
    {"gal", 2.6417205235814842E-01, Kind::Volume},
    {"l", 1.0, Kind::Volume, true},
    {"L", 1.0, Kind::Volume, true},
    {"lt", 1.0, Kind::Volume, true},
    {"m3", 1.0E-03, Kind::Volume, true},
    {"mi3", 2.3991275857892772E-13, Kind::Volume},
    {"Nmi3", 1.5742621468581148E-13, Kind::Volume},
    {"in3", 6.1023744094732284E01, Kind::Volume},
    {"ft3", 3.5314666721488590E-02, Kind::Volume},
    {"yd3", 1.3079506193143922E-03, Kind::Volume},
    {"ang3", 1.0E27, Kind::Volume, true},
    {"Pica3", 2.2776990435870636E07, Kind::Volume},
    {"picapt3", 2.2776990435870636E07, Kind::Volume},
    {"pica3", 1.31811287245E04, Kind::Volume},
    {"barrel", 6.2898107704321051E-03, Kind::Volume},
    {"bushel", 2.837759E-02, Kind::Volume},
    {"regton", 3.531467E-04, Kind::Volume},
    {"GRT", 3.531467E-04, Kind::Volume},
    {"Schooner", 2.3529411764705882E00, Kind::Volume},
    {"Middy", 3.5087719298245614E00, Kind::Volume},
    {"Glass", 5.0, Kind::Volume},
    {"Sixpack", 0.5, Kind::Volume},
    {"Humpen", 2.0, Kind::Volume},
    {"ly3", 1.1810108125623799E-51, Kind::Volume},
    {"MTON", 1.4125866688595436E00, Kind::Volume},
    {"tspm", 2.0E02, Kind::Volume},
    {"uk_gal", 2.1996924829908779E-01, Kind::Volume},
    {"uk_qt", 8.7987699319635115E-01, Kind::Volume},
    {"m2", 1.0, Kind::Area, true},
    {"mi2", 3.8610215854244585E-07, Kind::Area},
    {"Nmi2", 2.9155334959812286E-07, Kind::Area},
    {"in2", 1.5500031000062000E03, Kind::Area},
    {"ft2", 1.0763910416709722E01, Kind::Area},
    {"yd2", 1.1959900463010803E00, Kind::Area},
    {"ang2", 1.0E20, Kind::Area, true},
    {"Pica2", 8.0352160704321409E06, Kind::Area},
    {"picapt2", 8.0352160704321409E06, Kind::Area},
    {"pica2", 5.58001116002232E04, Kind::Area},
    {"Morgen", 4.0E-04, Kind::Area},
    {"ar", 1.0E-02, Kind::Area, true},
    {"acre", 2.471053815E-04, Kind::Area},
    {"uk_acre", 2.4710538146716534E-04, Kind::Area},
    {"us_acre", 2.4710439304662790E-04, Kind::Area},
    {"ly2", 1.1172985860549147E-32, Kind::Area},
    {"ha", 1.0E-04, Kind::Area},
    {"m/s", 1.0, Kind::Speed, true},
    {"m/sec", 1.0, Kind::Speed, true},
    {"m/h", 3.6E03, Kind::Speed, true},
    {"m/hr", 3.6E03, Kind::Speed, true},
    {"mph", 2.2369362920544023E00, Kind::Speed},
    {"kn", 1.9438444924406048E00, Kind::Speed},
    {"admkn", 1.9438446603753486E00, Kind::Speed},
    {"bit", 1.0, Kind::Information, true},
    {"byte", 1.25E-01, Kind::Information, true},
};

// A level no prefix gives.
constexpr int NoLevel = 1000;

// The power of ten a one-letter prefix stands for ("d" deci); NoLevel for
// none.
int decimalPrefix(QChar c)
{
    switch (c.unicode()) {
    case 'y':
        return -24;
    case 'z':
        return -21;
    case 'a':
        return -18;
    case 'f':
        return -15;
    case 'p':
        return -12;
    case 'n':
        return -9;
    case 'u':
        return -6;
    case 'm':
        return -3;
    case 'c':
        return -2;
    case 'd':
        return -1;
    case 'e':
        return 1;
    case 'h':
        return 2;
    case 'k':
        return 3;
    case 'M':
        return 6;
    case 'G':
        return 9;
    case 'T':
        return 12;
    case 'P':
        return 15;
    case 'E':
        return 18;
    case 'Z':
        return 21;
    case 'Y':
        return 24;
    default:
        return NoLevel;
    }
}

// The power of two, in tens, a binary prefix ("ki", "Mi") stands for.
int binaryPrefix(QChar c)
{
    const QLatin1String letters("kMGTPEZY");
    const qsizetype at = letters.indexOf(c);
    return at < 0 ? NoLevel : int(at + 1) * 10;
}

// How the written unit names the unit: 0 exactly, else the power of ten
// (of a square or cube unit twice or three times the prefix's) or, for
// information, of two in tens (10 for "ki") of its prefix; NoLevel when it
// does not.
int matchingLevel(const Unit& unit, QString written)
{
    // "ft^2" is "ft2".
    if (written.size() > 2 && written[written.size() - 2] == QLatin1Char('^'))
        written.remove(written.size() - 2, 1);
    const QLatin1String name(unit.name);
    if (written == name)
        return 0;
    if (!unit.prefixed || !written.endsWith(name))
        return NoLevel;
    const qsizetype prefix = written.size() - name.size();
    int level = NoLevel;
    if (prefix == 1)
        level = decimalPrefix(written[0]);
    else if (prefix == 2 && written.startsWith(QLatin1String("da")))
        level = 1;
    else if (prefix == 2 && unit.kind == Kind::Information && written[1] == QLatin1Char('i'))
        return binaryPrefix(written[0]);
    if (level != NoLevel && written.endsWith(QLatin1Char('2')))
        level *= 2;
    else if (level != NoLevel && written.endsWith(QLatin1Char('3')))
        level *= 3;
    return level;
}

// The unit the text names and its level (see matchingLevel); null for none.
const Unit* findUnit(const QString& written, int& level)
{
    const Unit* found = nullptr;
    for (const Unit& unit : units) {
        const int n = matchingLevel(unit, written);
        if (n == 0) {
            level = 0;
            return &unit;
        }
        if (n != NoLevel) {
            found = &unit;
            level = n;
        }
    }
    return found;
}

// Whether a level is one of a binary prefix (a multiple of ten).
bool binaryLevel(int level)
{
    return level > 0 && level % 10 == 0;
}

// x times ten to the power n, dividing for a negative n (so that 1 at -3
// is exactly 0.001).
double tenfold(double x, int n)
{
    return n < 0 ? x / std::pow(10.0, -n) : x * std::pow(10.0, n);
}

double converted(double x, const Unit& from, int fromLevel, const Unit& to, int toLevel)
{
    if (from.kind == Kind::Temperature) {
        const double base = tenfold(x, fromLevel) / from.factor - from.offset;
        return tenfold((base + to.offset) * to.factor, -toLevel);
    }
    const double ratio = to.factor / from.factor;
    if (from.kind == Kind::Information && (binaryLevel(fromLevel) || binaryLevel(toLevel))) {
        if (binaryLevel(fromLevel) && binaryLevel(toLevel))
            return x * ratio * std::pow(2.0, fromLevel - toLevel);
        if (binaryLevel(fromLevel))
            return x * ratio * (std::pow(2.0, fromLevel) / std::pow(10.0, toLevel));
        return x * ratio * (std::pow(10.0, fromLevel) / std::pow(2.0, toLevel));
    }
    return tenfold(x * ratio, fromLevel - toLevel);
}

Operand fnConvert(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    double x = 0;
    QString fromName;
    QString toName;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, x, error) ||
        !textArg(calc, args, 1, ctx, fromName, error) ||
        !textArg(calc, args, 2, ctx, toName, error))
        return result(error);
    int fromLevel = 0;
    int toLevel = 0;
    const Unit* from = findUnit(fromName, fromLevel);
    const Unit* to = findUnit(toName, toLevel);
    if (!from || !to || from->kind != to->kind)
        return fail(Error::IllegalArgument);
    // A measure past the range of a number is refused, as the reference
    // spreadsheet refuses it.
    const double y = converted(x, *from, fromLevel, *to, toLevel);
    return std::isfinite(y) ? number(y) : fail(Error::IllegalArgument);
}

} // namespace

void addMeasureFunctions(Table& table)
{
    table.insert(QStringLiteral("CONVERT"), fnConvert);
}

} // namespace wexo::sheet::functions
