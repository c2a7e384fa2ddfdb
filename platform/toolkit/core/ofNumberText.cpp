#include "ofNumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// White space as the C locale's isspace has it, which a stream skips before a number.
bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "inf" or "nan", which from_chars reads and a stream does not: the match begins with a
// letter after its sign.
bool isNamedValue(std::string_view match) {
    const size_t first = match.starts_with('-') ? 1 : 0;
    return first < match.size() && !isDigit(match[first]) && match[first] != '.';
}

// A stream takes the "e" of "1e" or "2.5e+" into the number and then cannot convert it,
// where from_chars stops before the "e" and reads 1 or 2.5.
bool endsInBareExponent(std::string_view match, std::string_view rest) {
    const bool hasExponent = match.find_first_of("eE") != std::string_view::npos;
    return !hasExponent && (rest.starts_with('e') || rest.starts_with('E'));
}

// Whether a floating-point number that from_chars found beyond the type is too large rather
// than too near zero: the decimal place of its first significant digit plus its exponent.
// Out-of-range numbers lie at least 37 places above or below zero, so a rough place serves.
bool aboveRange(std::string_view match) {
    size_t i = match.starts_with('-') ? 1 : 0;
    long integerDigits = 0;
    for (; i < match.size() && isDigit(match[i]); ++i)
        if (integerDigits > 0 || match[i] != '0')
            ++integerDigits;
    bool found = integerDigits > 0;
    long place = integerDigits - 1;
    if (i < match.size() && match[i] == '.')
        for (long decimal = 1; ++i < match.size() && isDigit(match[i]); ++decimal)
            if (!found && match[i] != '0')
                found = true, place = -decimal;
    long exponent = 0;
    if (i < match.size()) { // the exponent, complete since from_chars took it
        const bool negative = match[++i] == '-';
        if (match[i] == '-' || match[i] == '+')
            ++i;
        for (; i < match.size(); ++i)
            exponent = std::min(exponent * 10 + (match[i] - '0'), 1L << 40);
        if (negative)
            exponent = -exponent;
    }
    return place + exponent > 0;
}

template <class T> ofLeadingNumber<T> outOfRange(std::string_view match, size_t end) {
    const bool negative = match.starts_with('-');
    if constexpr (std::is_floating_point_v<T>) {
        if (!aboveRange(match))
            return {negative ? -T(0) : T(0), end, std::errc{}};
        const T largest = std::numeric_limits<T>::max();
        return {negative ? -largest : largest, end, std::errc::result_out_of_range};
    } else {
        const T limit = negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        return {limit, end, std::errc::result_out_of_range};
    }
}

} // namespace

template <ofNumberType T> std::optional<T> ofReadNumber(std::string_view text) {
    T value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

template <ofNumberType T>
requires std::is_unsigned_v<T> std::optional<T> ofReadHexadecimal(std::string_view digits) {
    T value{};
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

template <ofLeadingNumberType T> ofLeadingNumber<T> ofReadLeadingNumber(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    // from_chars takes no "+"; after one, a "-" is no number for a stream either.
    if (start < text.size() && text[start] == '+' && !text.substr(start + 1).starts_with('-'))
        ++start;
    T value{};
    const char* const first = text.data() + start;
    const auto [stop, error] = std::from_chars(first, text.data() + text.size(), value);
    const std::string_view match(first, size_t(stop - first));
    const size_t end = size_t(stop - text.data());
    if (error == std::errc::invalid_argument)
        return {};
    if constexpr (std::is_floating_point_v<T>)
        if (isNamedValue(match) || endsInBareExponent(match, text.substr(end)))
            return {};
    if (error == std::errc::result_out_of_range)
        return outOfRange<T>(match, end);
    return {value, end, std::errc{}};
}

template std::optional<int> ofReadNumber<int>(std::string_view);
template std::optional<long> ofReadNumber<long>(std::string_view);
template std::optional<long long> ofReadNumber<long long>(std::string_view);
template std::optional<unsigned> ofReadNumber<unsigned>(std::string_view);
template std::optional<unsigned long> ofReadNumber<unsigned long>(std::string_view);
template std::optional<unsigned long long> ofReadNumber<unsigned long long>(std::string_view);
template std::optional<float> ofReadNumber<float>(std::string_view);
template std::optional<double> ofReadNumber<double>(std::string_view);

template std::optional<unsigned> ofReadHexadecimal<unsigned>(std::string_view);
template std::optional<unsigned long> ofReadHexadecimal<unsigned long>(std::string_view);
template std::optional<unsigned long long> ofReadHexadecimal<unsigned long long>(std::string_view);

template ofLeadingNumber<int> ofReadLeadingNumber<int>(std::string_view);
template ofLeadingNumber<long> ofReadLeadingNumber<long>(std::string_view);
template ofLeadingNumber<long long> ofReadLeadingNumber<long long>(std::string_view);
template ofLeadingNumber<float> ofReadLeadingNumber<float>(std::string_view);
template ofLeadingNumber<double> ofReadLeadingNumber<double>(std::string_view);
