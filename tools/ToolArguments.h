#pragma once
// Reading the tools' command-line values.

#include <cstdlib>

// A number that fills the whole argument and lies in [low, high].
inline bool parseNumber(const char* text, double low, double high, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out >= low && out <= high;
}
