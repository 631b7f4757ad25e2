#pragma once

#include <QString>

namespace wexo::sheet {

// The value a cell holds or a formula yields: empty, a number, a text, a
// truth value or an error value ("#DIV/0!" ...).
class CellValue
{
public:
    enum class Type { Empty, Number, Text, Boolean, Error };
    // IllegalArgument: an argument outside what the function takes (the
    // square root of a negative number, a column past a lookup's table);
    // "#VALUE!" in .xlsx files, "Err:502" in .ods files (Book::errorText).
    // ParameterList: a value where a function takes a reference (ROW(1));
    // "#VALUE!" in .xlsx files, "Err:504" in .ods files.
    // NoConvergence: an iteration (IRR, RATE) that finds no result; "#N/A"
    // in .xlsx files, "Err:523" in .ods files.
    enum class Error {
        Null,
        Div0,
        Value,
        Ref,
        Name,
        Num,
        NA,
        Circular,
        IllegalArgument,
        ParameterList,
        NoConvergence
    };

    CellValue() = default;
    // A number that is not finite (past the range of a number, or no number
    // at all) is "#NUM!": no value holds one, so none reaches a function's
    // argument or a conversion to a count, index or day.
    static CellValue number(double n);
    static CellValue text(const QString& t);
    static CellValue boolean(bool b);
    static CellValue error(Error e);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isText() const { return m_type == Type::Text; }
    bool isBoolean() const { return m_type == Type::Boolean; }
    bool isError() const { return m_type == Type::Error; }

    // The number as a cell's numeric value reads it: numbers as they are,
    // truth values 1 or 0, everything else 0.
    double toNumber() const;
    const QString& textValue() const { return m_text; }
    bool booleanValue() const { return m_number != 0; }
    Error errorValue() const { return m_error; }

    // "#DIV/0!", "#N/A", ... and "#CIRC!" for a value caught in a circular
    // reference; an illegal argument as "#VALUE!".
    static QString errorText(Error e);
    // The error named by its text, case-insensitive; false when the text is
    // no error value.
    static bool errorFromText(const QString& text, Error& e);

    bool operator==(const CellValue& other) const;

private:
    Type m_type = Type::Empty;
    double m_number = 0;
    QString m_text;
    Error m_error = Error::Null;
};

} // namespace wexo::sheet
