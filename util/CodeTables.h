#pragma once

#include <QString>

namespace wexo {

// The fixed vocabularies of the data-set key and the LEA: periods, column
// (type-of-data) codes, LEA types, adoption types and district types. Lookups
// compare exactly (case-sensitive, untrimmed) and answer null for an unknown
// code; the library's and the main program's services build their answers
// for unknown codes on top.
class CodeTables
{
public:
    // Which fiscal year of the shared state a period's data belong to.
    enum class PeriodYear { Budget, Actuals, Interim };

    struct Period
    {
        const char* code;
        int index;
        const char* description;
        PeriodYear year;
        const char* colCode;
    };

    struct ColCode
    {
        const char* code;
        int index; // 0: described but not indexed
        const char* description;
    };

    struct LEAType
    {
        const char* code;
        const char* name;
        const char* abbrCaps;
        const char* header;
    };

    static const Period* FindPeriod(const QString& code);
    static const ColCode* FindColCode(const QString& code);
    static const LEAType* FindLEAType(const QString& code);
    // Null when the code has no text.
    static const char* FindAdoptionType(const QString& code);
    static const char* FindDistrictType(const QString& code);
};

} // namespace wexo
