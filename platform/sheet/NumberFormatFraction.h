#pragma once

namespace wexo {

// A number split the way a fraction format ("# ?/?", "?/?", "# ?/8")
// shows it: a whole part and the fraction nearest what is left, with a
// denominator of at most the given number of digits or a fixed one.
struct NumberFormatFraction
{
    // Whole numbers all; kept as doubles, as an improper fraction's
    // numerator may pass what an integer type holds.
    double whole = 0; // 0 when the format shows no whole part
    double numerator = 0;
    double denominator = 1;

    // value >= 0. denominatorDigits: the places of the denominator (its
    // largest value has that many nines); fixedDenominator, when above 0,
    // is the denominator. withWhole: whether the whole part stands apart
    // or goes into the numerator (an improper fraction).
    static NumberFormatFraction of(double value, int denominatorDigits, double fixedDenominator,
                                   bool withWhole);
};

} // namespace wexo
