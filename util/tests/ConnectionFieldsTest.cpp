#include "util/ConnectionFields.h"

#include <gtest/gtest.h>

using wexo::ConnectionFields;

namespace {

const QString Head = QStringLiteral("P;S;Data Source=D;fo_bob;");

struct Case
{
    const char* name;
    QString rest;       // after the user field
    QStringList fields; // the password and the fields after it
    bool whole;
    QString withoutPassword; // the rest with the password field empty
};

// Each case worked out by hand from the braces rule of the password field.
const Case cases[] = {
    {"plain password", "n3w;WEXO.", {"n3w", "WEXO."}, true, ";WEXO."},
    {"no password", ";WEXO.", {"", "WEXO."}, true, ";WEXO."},
    {"no owner prefix", "n3w;", {"n3w", ""}, true, ";"},
    {"braces hold ; } and =", "{n3w{;}}=};WEXO.", {"n3w{;}=", "WEXO."}, true, ";WEXO."},
    {"braces around a plain password", "{n3w};WEXO.", {"n3w", "WEXO."}, true, ";WEXO."},
    {"a closing brace at the end", "{a}}};", {"a}", ""}, true, ";"},
    {"braced password last, no owner field", "{a;b}", {"a;b"}, true, ""},
    {"five fields: no owner field", "n3w", {"n3w"}, true, ""},
    {"seven fields", "n3w;WEXO.;x", {"n3w", "WEXO.", "x"}, false, ";WEXO.;x"},
    {"a ; after the owner prefix", "n3w;WEXO.;", {"n3w", "WEXO."}, true, ";WEXO.;"},
    {"a ; after an empty owner prefix", "n3w;;;", {"n3w", ""}, true, ";;;"},
    {"a ; after a braced password's owner", "{a;b};WEXO.;", {"a;b", "WEXO."}, true, ";WEXO.;"},
    {"a ; after what is no owner prefix", "n3w;x;", {"n3w", "x", ""}, false, ";x;"},
    {"a ; not in braces splits the password",
     "n3w{;}=;WEXO.",
     {"n3w{", "}=", "WEXO."},
     false,
     ";}=;WEXO."},
    {"an open brace takes the rest", "{n3w;WEXO.", {"n3w;WEXO."}, false, ""},
    {"text after the closing brace", "{a}b;WEXO.", {"{a}b", "WEXO."}, false, ";WEXO."},
    {"one } in braces ends them", "{a}b};WEXO.", {"{a}b}", "WEXO."}, false, ";WEXO."},
};

TEST(ConnectionFields, ThePasswordIsReadByTheBracesRule)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = Head + c.rest;
        EXPECT_EQ(ConnectionFields::Fields(text),
                  (QStringList{"P", "S", "Data Source=D", "fo_bob"} + c.fields));
        EXPECT_EQ(ConnectionFields::IsWhole(text), c.whole);
        const auto [start, length] = ConnectionFields::PasswordSpan(text);
        EXPECT_EQ(QString(text).remove(start, length), Head + c.withoutPassword);
    }
}

// A password written back into a string comes out of it whole, whatever it
// holds.
TEST(ConnectionFields, AWrittenPasswordReadsBack)
{
    for (const QString& password :
         {QStringLiteral("n3w{;}=;WEXO."), QStringLiteral("}"), QStringLiteral("{"),
          QStringLiteral("\"q\""), QStringLiteral("a\"b"), QStringLiteral("plain")}) {
        SCOPED_TRACE(password.toStdString());
        const QString text = ConnectionFields::WithPassword(Head + ";WEXO.", password);
        EXPECT_TRUE(ConnectionFields::IsWhole(text));
        EXPECT_EQ(ConnectionFields::Fields(text).value(4), password);
        EXPECT_EQ(ConnectionFields::Fields(text).value(5), QStringLiteral("WEXO."));
    }
    EXPECT_EQ(ConnectionFields::Join({"P", "S", "D", "u", "a;b}", "WEXO."}),
              QStringLiteral("P;S;D;u;{a;b}}};WEXO."));
    EXPECT_EQ(ConnectionFields::Join({"P", "S", "D", "u", "a}b", "WEXO."}),
              QStringLiteral("P;S;D;u;a}b;WEXO."));
}

// While a string is typed, the part to mask covers the password however far
// it has got: an open brace, or a ";" typed into a password not in braces,
// does not show the rest of it in the owner prefix's place.
TEST(ConnectionFields, TheTypedPasswordCoversEveryCharacterOfIt)
{
    struct Typed
    {
        QString rest;
        QString masked;
    };
    const Typed typed[] = {
        {"n3w;WEXO.", "n3w"},
        {";WEXO.", ""},
        {"{n3w{;}}=};WEXO.", "{n3w{;}}=}"},
        {"{n3w{;;WEXO.", "{n3w{;"},
        {"{n3w{;", "{n3w{;"},
        {"n3w{;}=;WEXO.", "n3w{;}="},
        {"n3w{;}=", "n3w{;}="},
        {"n3w{;", "n3w{"},
        {"n3w", "n3w"},
        // A ";" after the owner prefix, or after an empty one, ends the
        // string: the owner prefix before it shows.
        {"DSN=2024;WEXO.;", "DSN=2024"},
        {"n3w;;", "n3w"},
        {"n3w;WEXO.;;", "n3w"},
        {"n3w;WEX;", "n3w;WEX"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.rest.toStdString());
        const QString text = Head + t.rest;
        const auto [start, length] = ConnectionFields::TypedPasswordSpan(text);
        EXPECT_EQ(text.mid(start, length), t.masked);
    }
}

} // namespace
