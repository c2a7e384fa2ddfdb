#pragma once
// Numbers read from text, on std::from_chars: decimal, with "." as the point whatever the
// program's locale, and no digit grouping. Two rules, and a reader chooses the one its file
// or its text calls for:
//
// - ofReadNumber: the whole text is the number. Nothing before or after it, no blank, no
//   "+", no "0x". A number the type cannot hold is no number. For the floating-point types
//   "inf", "infinity" and "nan", with or without a "-", are numbers, as from_chars has
//   them; a reader that needs finite values says so itself.
//       auto frame = ofReadNumber<long>("42");        // 42; "42 ", " 42", "+42" give none
// - ofReadLeadingNumber: the number at the start of the text, as a formatted stream
//   extraction reads it (the toolkit's text forms, typed-in texts and the stream-written
//   files): blanks skipped, then "+" or "-" and the longest number, the rest left to the
//   caller; no "inf" or "nan", and a mantissa followed by an "e" without exponent digits is
//   no number ("1e", "2.5e+"). What a stream would store goes into `value`: 0 when no number
//   begins the text, the type's nearest limit (the largest finite value for floating-point
//   types) when the number lies beyond it. A floating-point number too near zero for the
//   type is read, as a zero of its sign.
//       ofReadLeadingNumber<int>(" 3333x")            // value 3333, end 5
//
// Both read in O(length of the text) and allocate nothing.

#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

// The types the whole-text rule reads.
template <class T>
concept ofNumberType = std::is_same_v<T, int> || std::is_same_v<T, long> || std::is_same_v<T, long long> ||
    std::is_same_v<T, unsigned> || std::is_same_v<T, unsigned long> ||
    std::is_same_v<T, unsigned long long> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// The types the leading-number rule reads: the signed ones, the only ones a stream reads
// without turning a "-" into a wrap-around.
template <class T>
concept ofLeadingNumberType = std::is_same_v<T, int> || std::is_same_v<T, long> ||
    std::is_same_v<T, long long> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <ofNumberType T> std::optional<T> ofReadNumber(std::string_view text);

// Hexadecimal digits alone (either case, no "0x", no sign) as the whole text.
template <ofNumberType T>
requires std::is_unsigned_v<T> std::optional<T> ofReadHexadecimal(std::string_view digits);

template <class T> struct ofLeadingNumber {
    T value{};
    size_t end = 0; // the offset just past the number; 0 when there is none
    // invalid_argument: no number begins the text; result_out_of_range: the number lies
    // beyond the type and `value` holds the limit; std::errc{}: read.
    std::errc error = std::errc::invalid_argument;
    bool read() const { return error == std::errc{}; }
    // A number begins the text, within the type or beyond it: what a stream counts as read
    // once its failure for a too-large number is cleared.
    bool found() const { return error != std::errc::invalid_argument; }
};

template <ofLeadingNumberType T> ofLeadingNumber<T> ofReadLeadingNumber(std::string_view text);
