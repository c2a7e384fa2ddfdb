// Numbers read from text: the whole-text rule of the files the program and its tools write for
// themselves, and the leading-number rule of the texts a stream extraction reads.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "ofNumberText.h"
#include "ofUtils.h"

namespace {

// "none" for a text that is no number under the rule.
constexpr std::nullopt_t none = std::nullopt;

// Formats an optional for failure messages, so a mismatch prints the value read or the word
// "none".
template <class T> std::string shown(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "none";
}

// Equal as numbers and in the sign of a zero; any NaN equals any NaN.
bool sameNumber(double a, double b) {
    // Plain == treats 0.0 and -0.0 as equal and never matches NaN. The tables need both cases, for
    // example "-0" and "-1e-400" must give -0.0.
    return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b);
}

// A locale whose decimal point is a comma and whose thousands are grouped by points, as a
// German user's would be.
struct GermanPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Grouping "\3" puts separators every three digits. A stream imbued with this facet would
    // accept "1.000" as one thousand, which is why the locale test uses that text.
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale {
public:
    // std::locale::global returns the previous global locale. It is kept in before and restored by
    // the destructor, so the replacement lasts only for the scope of one test and cannot leak into
    // later tests.
    explicit GlobalLocale(const std::locale& locale) : before(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(before); }

private:
    std::locale before;
};

} // namespace

// Each text is read both as a long and as a double. Integers accept no point and no exponent, so
// "12.7" and "1e3" are numbers only as doubles.
TEST(NumberText, TheWholeTextIsOneDecimalNumberAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<long> asLong;
        std::optional<double> asDouble;
    };
    const Case cases[] = {
        {"42", 42, 42.0},
        {"-42", -42, -42.0},
        {"0", 0, 0.0},
        {"007", 7, 7.0},
        {"12.7", none, 12.7},
        {".5", none, 0.5},
        {"5.", none, 5.0},
        {"-.5", none, -0.5},
        {"1e3", none, 1000.0},
        {"2.5E-3", none, 0.0025},
        // Nothing around the number: no blank, no sign other than "-", no trailing text.
        {"", none, none},
        {" 42", none, none},
        {"42 ", none, none},
        {"\t42", none, none},
        {"42\n", none, none},
        {"+42", none, none},
        {"--42", none, none},
        {"-", none, none},
        {".", none, none},
        {"4 2", none, none},
        {"42x", none, none},
        {"1e", none, none},
        {"1e+", none, none},
        // Decimal only, with "." as the point and no grouping.
        {"0x1A", none, none},
        {"0x1p3", none, none},
        {"1,5", none, none},
        {"1.000.000", none, none},
        {"1'000", none, none},
        {"\xd9\xa1", none, none}, // ARABIC-INDIC DIGIT ONE
        // Beyond the type: no number.
        {"9223372036854775807", LONG_MAX, 9223372036854775807.0},
        {"9223372036854775808", none, 9223372036854775808.0},
        {"-9223372036854775809", none, -9223372036854775809.0},
        {"1e308", none, 1e308},
        {"1e309", none, none},
        {"-1e309", none, none},
        {"1e-400", none, none},
    };
    // Both types are checked for every row. The message shows the text and what was read.
    for (const Case& c : cases) {
        const std::optional<long> asLong = ofReadNumber<long>(c.text);
        const std::optional<double> asDouble = ofReadNumber<double>(c.text);
        EXPECT_EQ(asLong, c.asLong) << '"' << c.text << "\" as a long: " << shown(asLong);
        EXPECT_EQ(asDouble, c.asDouble) << '"' << c.text << "\" as a double: " << shown(asDouble);
    }
}

// Under the whole-text rule, a value one past a limit gives none rather than clamping or wrapping.
// float rejects both 3.5e38, which is beyond FLT_MAX, and 1e-50, which is below its smallest
// subnormal. double reads 1e-50.
TEST(NumberText, EachTypeHoldsItsOwnRange) {
    EXPECT_EQ(ofReadNumber<int>("2147483647"), INT_MAX);
    EXPECT_EQ(ofReadNumber<int>("2147483648"), none);
    EXPECT_EQ(ofReadNumber<int>("-2147483648"), INT_MIN);
    EXPECT_EQ(ofReadNumber<int>("-2147483649"), none);
    EXPECT_EQ(ofReadNumber<unsigned>("4294967295"), UINT_MAX);
    EXPECT_EQ(ofReadNumber<unsigned>("4294967296"), none);
    EXPECT_EQ(ofReadNumber<unsigned>("-1"), none) << "no wrap-around";
    EXPECT_EQ(ofReadNumber<unsigned long long>("18446744073709551615"), ULLONG_MAX);
    EXPECT_EQ(ofReadNumber<float>("3.4e38"), 3.4e38f);
    EXPECT_EQ(ofReadNumber<float>("3.5e38"), none);
    EXPECT_EQ(ofReadNumber<float>("1e-50"), none) << "too near zero for a float";
    EXPECT_EQ(ofReadNumber<double>("1e-50"), 1e-50);
}

// Infinity and NaN are accepted in any letter case with an optional "-". A "+", a blank, or a
// cut-short or extended word all give none, and no integer type accepts "inf".
TEST(NumberText, InfinityAndNanAreFloatingPointNumbersOfTheWholeTextRule) {
    for (const char* text : {"inf", "infinity", "INF", "-inf"}) {
        const std::optional<double> value = ofReadNumber<double>(text);
        ASSERT_TRUE(value) << text;
        EXPECT_TRUE(std::isinf(*value)) << text;
        EXPECT_EQ(std::signbit(*value), text[0] == '-') << text;
    }
    // "nan(1)" shows that the parenthesised payload form counts as NaN.
    for (const char* text : {"nan", "NaN", "-nan", "nan(1)"}) {
        const std::optional<double> value = ofReadNumber<double>(text);
        ASSERT_TRUE(value) << text;
        EXPECT_TRUE(std::isnan(*value)) << text;
    }
    for (const char* text : {"+inf", " nan", "in", "infinit", "nanx", "inf "})
        EXPECT_EQ(ofReadNumber<double>(text), none) << text;
    EXPECT_EQ(ofReadNumber<long>("inf"), none);
}

// Only bare hex digits in either case are accepted: no "0x", no sign, no blanks. "100000000" is
// 2^32, one bit too wide for a 32-bit unsigned, so it gives none.
TEST(NumberText, HexadecimalDigitsAloneAreReadOnlyWhenAskedFor) {
    struct Case {
        const char* digits;
        std::optional<unsigned> value;
    };
    const Case cases[] = {
        {"80004005", 0x80004005u},
        {"ffffffff", 0xffffffffu},
        {"DeadBeef", 0xdeadbeefu},
        {"0", 0u},
        {"100000000", none}, // 33 bits
        {"", none},
        {"0x10", none},
        {"-1", none},
        {"+1", none},
        {" 1", none},
        {"1 ", none},
        {"g", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ofReadHexadecimal<unsigned>(c.digits), c.value) << c.digits;
    EXPECT_EQ(ofReadNumber<unsigned>("ff"), none) << "the whole-text rule is decimal";
}

// Each row holds what a stream extraction stores, the index just past what it consumed, and the
// error. For example, in " 3333x" the blank is skipped and the int stops at index 5, on the x.
TEST(NumberText, TheLeadingNumberIsReadAsAStreamReadsIt) {
    struct Case {
        std::string text;
        // What a stream stores and where it stops, and whether it failed.
        int asInt;
        size_t intEnd;
        std::errc intError;
        double asDouble;
        size_t doubleEnd;
        std::errc doubleError;
    };
    // A value-initialised errc is zero and means the number was read without error.
    constexpr std::errc read{};
    constexpr std::errc noNumber = std::errc::invalid_argument;
    constexpr std::errc beyond = std::errc::result_out_of_range;
    // "1e" as an int reads 1 and ends at 1. As a double, the stream takes the e into the number,
    // finds no exponent digits, and fails with value 0 and end 0. Out of range, the value is
    // clamped to the limit and end lies past all digits: "99999999999" gives INT_MAX with end 11.
    const Case cases[] = {
        {" 3333x", 3333, 5, read, 3333, 5, read},
        {"12.7", 12, 2, read, 12.7, 4, read},
        {"7abc", 7, 1, read, 7, 1, read},
        {"-5", -5, 2, read, -5, 2, read},
        {"+3", 3, 2, read, 3, 2, read},
        {"\t\n\v\f\r 8", 8, 7, read, 8, 7, read},
        {"-0", 0, 2, read, -0.0, 2, read},
        {"1e3", 1, 1, read, 1000, 3, read},
        {"1e5e", 1, 1, read, 1e5, 3, read},
        {".5", 0, 0, noNumber, 0.5, 2, read},
        {"1.5.3", 1, 1, read, 1.5, 3, read},
        // A stream takes the "e" into the number, and the number is then unreadable.
        {"1e", 1, 1, read, 0, 0, noNumber},
        {"2.5e+x", 2, 1, read, 0, 0, noNumber},
        {"4E-", 4, 1, read, 0, 0, noNumber},
        // No number at the start.
        {"", 0, 0, noNumber, 0, 0, noNumber},
        {"   ", 0, 0, noNumber, 0, 0, noNumber},
        {"abc", 0, 0, noNumber, 0, 0, noNumber},
        {"+-5", 0, 0, noNumber, 0, 0, noNumber},
        {"-+5", 0, 0, noNumber, 0, 0, noNumber},
        {"- 5", 0, 0, noNumber, 0, 0, noNumber},
        {"+", 0, 0, noNumber, 0, 0, noNumber},
        {"e5", 0, 0, noNumber, 0, 0, noNumber},
        {"inf", 0, 0, noNumber, 0, 0, noNumber},
        {"-infinity", 0, 0, noNumber, 0, 0, noNumber},
        {"nan", 0, 0, noNumber, 0, 0, noNumber},
        // Decimal, with "." as the point.
        {"0x1A", 0, 1, read, 0, 1, read},
        {"1,5", 1, 1, read, 1, 1, read},
        // Beyond the type: the nearest limit (the largest finite double), and too near zero
        // for a double reads as zero.
        {"99999999999", INT_MAX, 11, beyond, 99999999999.0, 11, read},
        {"-99999999999x", INT_MIN, 12, beyond, -99999999999.0, 12, read},
        {"1e400", 1, 1, read, DBL_MAX, 5, beyond},
        {"-1e400", -1, 2, read, -DBL_MAX, 6, beyond},
        {"1" + std::string(309, '0'), INT_MAX, 310, beyond, DBL_MAX, 310, beyond},
        {"1e-400", 1, 1, read, 0, 6, read},
        {"-1e-400", -1, 2, read, -0.0, 7, read},
        {"0." + std::string(328, '0') + "1", 0, 1, read, 0, 331, read},
        {"1e99999999999999999999", 1, 1, read, DBL_MAX, 22, beyond},
    };
    // read() holds only when there is no error. found() also holds for out-of-range results and is
    // false only when no number starts the text.
    for (const Case& c : cases) {
        const ofLeadingNumber<int> i = ofReadLeadingNumber<int>(c.text);
        EXPECT_EQ(i.value, c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(i.end, c.intEnd) << '"' << c.text << '"';
        EXPECT_EQ(i.error, c.intError) << '"' << c.text << '"';
        EXPECT_EQ(i.read(), c.intError == read) << '"' << c.text << '"';
        EXPECT_EQ(i.found(), c.intError != noNumber) << '"' << c.text << '"';
        const ofLeadingNumber<double> d = ofReadLeadingNumber<double>(c.text);
        EXPECT_TRUE(sameNumber(d.value, c.asDouble)) << '"' << c.text << "\": " << d.value;
        EXPECT_EQ(d.end, c.doubleEnd) << '"' << c.text << '"';
        EXPECT_EQ(d.error, c.doubleError) << '"' << c.text << '"';
        EXPECT_EQ(d.found(), c.doubleError != noNumber) << '"' << c.text << '"';

        // The table itself holds what a stream does.
        std::istringstream asInt(c.text), asDouble(c.text);
        // Running the same text through an istringstream ties every row to the standard stream's
        // actual behaviour, not just to ofReadLeadingNumber.
        int streamInt = 0;
        double streamDouble = 0;
        asInt >> streamInt;
        asDouble >> streamDouble;
        EXPECT_EQ(streamInt, c.asInt) << '"' << c.text << '"';
        // A stream sets failbit both for no number and for out of range, so !fail() pairs with the
        // error being zero.
        EXPECT_EQ(!asInt.fail(), c.intError == read) << '"' << c.text << '"';
        EXPECT_TRUE(sameNumber(streamDouble, c.asDouble)) << '"' << c.text << '"';
        EXPECT_EQ(!asDouble.fail(), c.doubleError == read) << '"' << c.text << '"';
    }
}

// float meets its own limits: 1e39 clamps to FLT_MAX with an error, while -1e-50 underflows to
// -0.0 and still counts as read. 1e-40 lies below FLT_MIN but fits as a subnormal, so its value is
// kept. long long clamps to LLONG_MAX and LLONG_MIN.
TEST(NumberText, FloatsAndLongLongsMeetTheirOwnLimits) {
    const ofLeadingNumber<float> large = ofReadLeadingNumber<float>("1e39");
    EXPECT_EQ(large.value, FLT_MAX);
    EXPECT_EQ(large.error, std::errc::result_out_of_range);
    const ofLeadingNumber<float> small = ofReadLeadingNumber<float>("-1e-50");
    EXPECT_TRUE(small.read());
    EXPECT_TRUE(sameNumber(small.value, -0.0));
    EXPECT_EQ(ofReadLeadingNumber<float>("1e-40").value, 1e-40f) << "a subnormal float is a float";
    EXPECT_EQ(ofReadLeadingNumber<long long>("9223372036854775808").value, LLONG_MAX);
    EXPECT_EQ(ofReadLeadingNumber<long long>("-9223372036854775809").value, LLONG_MIN);
}

// The fixed seed 27 makes the 20000 texts the same on every run, so any mismatch can be
// reproduced.
TEST(NumberText, TheLeadingNumberAgreesWithAStreamOnGeneratedTexts) {
    // Number-like texts: signs, blanks, long runs of digits and zeros, points, exponents
    // complete and cut short, and letters after them.
    std::mt19937 random(27);
    // Returns a value from 0 to n-1.
    auto pick = [&](unsigned n) { return unsigned(random() % n); };
    // Appends between 0 and most random digits.
    auto digits = [&](std::string& text, unsigned most) {
        for (unsigned i = pick(most + 1); i > 0; --i)
            text += char('0' + pick(10));
    };
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // Each piece is optional. The text starts with up to two blanks of one kind and at most
        // one sign, then one time in four a run of up to 49 zeros.
        text += std::string(pick(3), " \t"[pick(2)]);
        text += std::string(pick(2), "+-"[pick(2)]);
        text += std::string(pick(4) == 0 ? pick(50) : 0, '0');
        digits(text, 40);
        if (pick(2)) {
            text += '.';
            // One time in four, zeros run up to 59 places after the point, reaching values too
            // near zero for a float.
            text += std::string(pick(4) == 0 ? pick(60) : 0, '0');
            digits(text, 20);
        }
        if (pick(2)) {
            text += "eE"[pick(2)];
            // Exponents may lack a sign or digits, which covers the cut-short forms where the
            // stream fails.
            text += std::string(pick(2), "+-"[pick(2)]);
            digits(text, 4);
        }
        // One trailing character, possibly a digit or another point, e or comma, tests where
        // reading stops.
        text += std::string(pick(2), "x.e,5"[pick(5)]);

        std::istringstream asInt(text), asFloat(text);
        int streamInt = 0;
        float streamFloat = 0;
        asInt >> streamInt;
        asFloat >> streamFloat;
        const ofLeadingNumber<int> i = ofReadLeadingNumber<int>(text);
        const ofLeadingNumber<float> f = ofReadLeadingNumber<float>(text);
        // ASSERT stops at the first disagreement, so one bad reader does not flood the output over
        // 20000 texts.
        ASSERT_EQ(i.value, streamInt) << '"' << text << '"';
        ASSERT_EQ(i.read(), !asInt.fail()) << '"' << text << '"';
        ASSERT_TRUE(sameNumber(f.value, streamFloat)) << '"' << text << "\": " << f.value;
        ASSERT_EQ(f.read(), !asFloat.fail()) << '"' << text << '"';
        if (f.read()) {
            // Once extraction has hit end of text, tellg reports -1 and not a position, so the
            // text's length is used as the stream's end. Ends are compared only on success.
            const size_t streamEnd = asFloat.eof() ? text.size() : size_t(asFloat.tellg());
            ASSERT_EQ(f.end, streamEnd) << '"' << text << '"';
        }
    }
}

// A comma-decimal locale is installed globally for this test only. Every reader is expected to
// keep "." as the point and to ignore grouping.
TEST(NumberText, TheProgramsLocaleChangesNothing) {
    GlobalLocale german(std::locale(std::locale::classic(), new GermanPunctuation));
    EXPECT_EQ(ofReadNumber<double>("1.5"), 1.5);
    EXPECT_EQ(ofReadNumber<double>("1,5"), none);
    EXPECT_EQ(ofReadNumber<long>("1.000"), none);
    // The leading rule stops at the comma and gives 1.
    EXPECT_EQ(ofReadLeadingNumber<double>("1,5").value, 1.0);
    EXPECT_EQ(ofReadLeadingNumber<double>("2.5").value, 2.5);
    EXPECT_EQ(ofReadLeadingNumber<int>("1.000").value, 1);
    // ofToDouble and ofToInt follow the leading rule as well: "2,5" gives 2 and "1.000" gives 1.
    EXPECT_EQ(ofToDouble("2,5"), 2.0) << "the toolkit's own conversions too";
    EXPECT_EQ(ofToInt("1.000"), 1);
}
