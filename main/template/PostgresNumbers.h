#pragma once

#include <QStringView>
#include <optional>

namespace wexo::tmpl {

// At most how many decimal digits a value of PostgreSQL's numeric type
// holds before its point, after it, and in all (its significant digits,
// which its base-10,000 digits hold four at a time).
struct NumericDigits
{
    double whole = 0;
    double scale = 0;
    double all = 0;
};

// What PostgreSQL's numeric arithmetic can build and what it costs, for
// the template check: the server looks for a timeout or a cancel only
// between rows, never inside one call, and folds a statement's constants
// while it writes the plan, where nothing stops it either. Multiplication
// and division of numerics work in proportion to the product of their
// operands' digits, and ^ or power build a number of up to 131,072 digits
// from a digit or two: the remainder of two such numbers took 0.8 s a
// call. So each result is bounded from the bounds of its operands (a
// constant's digits from its literal, a column's from its type), and each
// call or operator is counted at its work on the largest numbers those
// bounds allow, in products of two base-10,000 digits (about 0.3 ns each on
// the test server; a division's step costs 18 of them).
//
// The bounds follow PostgreSQL 15 (numeric.c): a result of more than
// 131,072 digits before its point fails at its end ("value overflows
// numeric format"), so no value holds more, but ^ computes up to 393,216
// digits before it fails so; a quotient, a square root, exp, ln and a
// power of a fraction keep at most 1,000 digits after the point, round
// and trunc at most 2,000, a product at most 16,383.
class PostgresNumbers
{
public:
    static constexpr double MaxWhole = 131072;
    static constexpr double MaxScale = 16383;
    // The digits after the point of a quotient, root, logarithm, exp or
    // power of a fraction (NUMERIC_MAX_DISPLAY_SCALE).
    static constexpr double DisplayScale = 1000;
    // The digits ^ computes before it refuses a result too large.
    static constexpr double PowerDigits = 393216;
    // The work one statement's numeric arithmetic may make, counted once
    // for each place the server computes it: about half a second.
    static constexpr double Work = 1.5e9;

    // The digits of a number as PostgreSQL 15 reads it from a text (a
    // constant written in the statement, a text cast to numeric): blanks
    // around it, a sign, digits with a point, an exponent, which moves the
    // point as far as a numeric reaches ("1e131071" is a number of 131,072
    // digits). Nothing when the text is no number. With value, the number
    // (which may be infinite for a long one).
    static std::optional<NumericDigits> ofLiteral(QStringView text, double* value = nullptr);
    // A numeric read from a text of at most this many characters: as many
    // digits, and an exponent of all but two of them.
    static NumericDigits ofText(double length);
    // A numeric read from a text whose digits and point run at most run
    // characters, with an exponent of at most exponentDigits digits.
    static NumericDigits ofRun(double run, double exponentDigits);
    // The base-10,000 digits that hold the number.
    static double groups(const NumericDigits& digits);
    // The characters of its text: sign, digits, point.
    static double textLength(const NumericDigits& digits);

    struct Result
    {
        NumericDigits digits;
        double work = 0;
        // The digits a power computes on the way, past what it may give.
        double computed = 0;
    };
    static Result add(const NumericDigits& a, const NumericDigits& b);
    static Result multiply(const NumericDigits& a, const NumericDigits& b);
    static Result divide(const NumericDigits& a, const NumericDigits& b);
    static Result remainder(const NumericDigits& a, const NumericDigits& b);
    // base ^ exponent, where the exponent's magnitude is at most exponent;
    // integral when the exponent may be a whole number (the server then
    // multiplies out every digit), positive when it is known to be more
    // than 0.
    static Result power(const NumericDigits& base, double exponent, bool integral, bool positive);
    static Result squareRoot(const NumericDigits& a);
    static Result exp(const NumericDigits& a);
    static Result logarithm(const NumericDigits& a);
    // round or trunc to at most this many places (negative: to whole
    // numbers or tens), ceil and floor with places 0.
    static Result rounded(const NumericDigits& a, double places);
    // A sum of up to 2^63 rows of the value, and their average.
    static Result sum(const NumericDigits& a);
    static Result average(const NumericDigits& a);
};

} // namespace wexo::tmpl
