#pragma once
// An RGBA colour with channels of type T: ofColor has bytes (0..255), ofFloatColor floats
// (0..1). The text form is "r, g, b, a", bytes written as numbers.

#include <iosfwd>
#include <limits>
#include <type_traits>

template <typename T>
class ofColor_ {
public:
    T r = limit();
    T g = limit();
    T b = limit();
    T a = limit();

    static constexpr T limit() {
        if constexpr (std::is_floating_point_v<T>)
            return T(1);
        else
            return std::numeric_limits<T>::max();
    }

    ofColor_() = default;
    ofColor_(T gray, T alpha = limit()) : r(gray), g(gray), b(gray), a(alpha) {}
    ofColor_(T r, T g, T b, T a = limit()) : r(r), g(g), b(b), a(a) {}

    static ofColor_ fromHex(int hex, T alpha = limit()) {
        ofColor_ c;
        c.setHex(hex, alpha);
        return c;
    }

    // 0xRRGGBB, each byte scaled to the channel range.
    void setHex(int hex, T alpha = limit()) {
        auto scaled = [](int byte) { return T(byte * double(limit()) / 255.0); };
        r = scaled((hex >> 16) & 0xff);
        g = scaled((hex >> 8) & 0xff);
        b = scaled(hex & 0xff);
        a = alpha;
    }
    int getHex() const {
        auto byte = [](T v) { return int(double(v) * 255.0 / double(limit()) + 0.5) & 0xff; };
        return byte(r) << 16 | byte(g) << 8 | byte(b);
    }

    T& operator[](int i) { return (&r)[i]; }
    T operator[](int i) const { return (&r)[i]; }
    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor_& o) const { return !(*this == o); }
};

using ofColor = ofColor_<unsigned char>;
using ofFloatColor = ofColor_<float>;
using ofShortColor = ofColor_<unsigned short>;

// A byte colour of channels given as ints (as the drawing calls take them), each clamped to
// 0..255 rather than wrapped.
inline ofColor ofClampedColor(int r, int g, int b, int a = 255) {
    auto byte = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return ofColor(byte(r), byte(g), byte(b), byte(a));
}

template <typename T>
std::ostream& operator<<(std::ostream& os, const ofColor_<T>& c);
template <typename T>
std::istream& operator>>(std::istream& is, ofColor_<T>& c);

extern template std::ostream& operator<<(std::ostream&, const ofColor_<unsigned char>&);
extern template std::ostream& operator<<(std::ostream&, const ofColor_<float>&);
extern template std::ostream& operator<<(std::ostream&, const ofColor_<unsigned short>&);
extern template std::istream& operator>>(std::istream&, ofColor_<unsigned char>&);
extern template std::istream& operator>>(std::istream&, ofColor_<float>&);
extern template std::istream& operator>>(std::istream&, ofColor_<unsigned short>&);
