#pragma once
// Time, text conversion and small helpers.
//
// The elapsed-time clock counts from program start (or the last ofResetElapsedTimeCounter).
// Tests replace it with ofSetTimeSource to drive time-dependent code step by step.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ofNumberText.h"

uint64_t ofGetElapsedTimeMillis();
uint64_t ofGetElapsedTimeMicros();
float ofGetElapsedTimef();
void ofResetElapsedTimeCounter();

// The function returns microseconds since start; an empty function restores the steady clock.
void ofSetTimeSource(std::function<uint64_t()> microsSinceStart);

// Text forms as a standard stream writes and reads them (floats with six significant
// digits, "%g"); bool as "1" and "0".
template <class T>
std::string ofToString(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
inline std::string ofToString(const std::string& value) { return value; }
inline std::string ofToString(const char* value) { return value; }
inline std::string ofToString(bool value) { return value ? "1" : "0"; }

// Fixed notation with the given number of decimals.
template <class T>
std::string ofToString(const T& value, int precision) {
    std::ostringstream out;
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(precision);
    out << value;
    return out.str();
}

// Reads a value by stream extraction; what cannot be read leaves a value-initialised T. A
// number goes by the leading-number rule of ofNumberText.h, which reads as a stream does:
// "12.7" gives the int 12, a number beyond the type its nearest limit.
template <class T>
T ofFromString(const std::string& text) {
    if constexpr (ofLeadingNumberType<T>) {
        return ofReadLeadingNumber<T>(text).value;
    } else {
        T value{};
        std::istringstream in(text);
        in >> value;
        return value;
    }
}
template <>
inline std::string ofFromString<std::string>(const std::string& text) {
    return text;
}
template <>
inline bool ofFromString<bool>(const std::string& text) {
    return text == "1" || text == "true";
}

int ofToInt(const std::string& text);
float ofToFloat(const std::string& text);
double ofToDouble(const std::string& text);
bool ofToBool(const std::string& text);

std::vector<std::string> ofSplitString(const std::string& text, const std::string& delimiter,
                                       bool ignoreEmpty = false, bool trim = false);
std::string ofToLower(const std::string& text);
std::string ofTrim(const std::string& text);
