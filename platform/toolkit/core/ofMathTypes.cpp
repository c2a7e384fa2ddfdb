// Stream forms of the small math types: components joined by ", ".

#include <istream>
#include <ostream>

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofVec4f.h"

namespace {

// Reads n floats separated by commas (white space allowed around them); on failure the
// stream's fail bit is set and the target left alone.
bool readList(std::istream& is, float* out, int n) {
    // Values go into a scratch array first, so input such as "1, 2 x" for three values sets the
    // fail bit and leaves the target untouched.
    float tmp[4];
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            is >> std::ws;
            // Only a comma may separate values, so "1 2" fails here instead of reading both
            // numbers.
            if (is.peek() != ',') {
                is.setstate(std::ios::failbit);
                return false;
            }
            // Skips the comma; the next >> skips any white space after it.
            is.ignore();
        }
        if (!(is >> tmp[i]))
            return false;
    }
    for (int i = 0; i < n; ++i)
        out[i] = tmp[i];
    return true;
}

void writeList(std::ostream& os, const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            os << ", ";
        // Uses the stream's current float format, so the reader above reads back what is written
        // here.
        os << v[i];
    }
}

} // namespace

std::ostream& operator<<(std::ostream& os, const ofVec2f& v) {
    writeList(os, v.getPtr(), 2);
    return os;
}
std::istream& operator>>(std::istream& is, ofVec2f& v) {
    readList(is, v.getPtr(), 2);
    return is;
}
std::ostream& operator<<(std::ostream& os, const ofVec3f& v) {
    writeList(os, v.getPtr(), 3);
    return os;
}
std::istream& operator>>(std::istream& is, ofVec3f& v) {
    readList(is, v.getPtr(), 3);
    return is;
}
std::ostream& operator<<(std::ostream& os, const ofVec4f& v) {
    writeList(os, v.getPtr(), 4);
    return os;
}
std::istream& operator>>(std::istream& is, ofVec4f& v) {
    readList(is, v.getPtr(), 4);
    return is;
}
std::ostream& operator<<(std::ostream& os, const ofRectangle& r) {
    // Writes four consecutive floats, starting at the address of x.
    writeList(os, &r.x, 4);
    return os;
}
std::istream& operator>>(std::istream& is, ofRectangle& r) {
    readList(is, &r.x, 4);
    return is;
}

template <typename T>
std::ostream& operator<<(std::ostream& os, const ofColor_<T>& c) {
    // Widened to float so one list writer serves all three channel types; an unsigned char 255
    // prints as "255" rather than as a character.
    float v[4] = {float(c.r), float(c.g), float(c.b), float(c.a)};
    writeList(os, v, 4);
    return os;
}

template <typename T>
std::istream& operator>>(std::istream& is, ofColor_<T>& c) {
    float v[4];
    // The color is assigned only when all four values were read.
    if (readList(is, v, 4))
        c = ofColor_<T>(T(v[0]), T(v[1]), T(v[2]), T(v[3]));
    return is;
}

// Explicit instantiations for the three channel types, because the template bodies exist only in
// this file.
template std::ostream& operator<<(std::ostream&, const ofColor_<unsigned char>&);
template std::ostream& operator<<(std::ostream&, const ofColor_<float>&);
template std::ostream& operator<<(std::ostream&, const ofColor_<unsigned short>&);
template std::istream& operator>>(std::istream&, ofColor_<unsigned char>&);
template std::istream& operator>>(std::istream&, ofColor_<float>&);
template std::istream& operator>>(std::istream&, ofColor_<unsigned short>&);
