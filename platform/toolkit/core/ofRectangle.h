#pragma once
// Axis-aligned rectangle: top-left corner (x, y), width and height. The text form is
// "x, y, width, height". Width and height may be negative; getMinX()/getMaxX() and friends
// give the edges whatever the sign.

#include <algorithm>
#include <iosfwd>

#include "ofVec3f.h"

class ofRectangle {
public:
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    ofRectangle() = default;
    ofRectangle(float x, float y, float w, float h) : x(x), y(y), width(w), height(h) {}

    void set(float nx, float ny, float w, float h) { x = nx, y = ny, width = w, height = h; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getMinX() const { return std::min(x, x + width); }
    float getMaxX() const { return std::max(x, x + width); }
    float getMinY() const { return std::min(y, y + height); }
    float getMaxY() const { return std::max(y, y + height); }
    ofVec3f getPosition() const { return {x, y, 0}; }
    ofVec3f getCenter() const { return {x + width * 0.5f, y + height * 0.5f, 0}; }
    float getArea() const { return width * height; }
    float getAspectRatio() const { return width / height; }

    // Inclusive on all four edges.
    bool inside(float px, float py) const {
        return px >= getMinX() && py >= getMinY() && px <= getMaxX() && py <= getMaxY();
    }

    bool operator==(const ofRectangle& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const ofRectangle& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const ofRectangle& r);
std::istream& operator>>(std::istream& is, ofRectangle& r);
