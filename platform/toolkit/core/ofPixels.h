/*
 * Stores an image as one std::vector of T holding width × height × channels values, where channel
 * k of pixel (x, y) sits at (y * width + x) * channels + k. allocate keeps a filled buffer of the
 * same shape and otherwise replaces it with zeros, while clear frees the memory and sets the shape
 * to 0. The accessors and index helpers use that layout, and callers must keep x, y and channel
 * inside the current shape.
 */
#pragma once
// An image in memory: width x height pixels of 1 to 4 channels of type T, rows packed
// without padding, row 0 first. ofPixels holds bytes, ofShortPixels 16-bit values.

#include <cstddef>
#include <algorithm>
#include <vector>

template <typename T>
class ofPixels_ {
public:
    ofPixels_() = default;
    ofPixels_(size_t width, size_t height, size_t channels) { allocate(width, height, channels); }

    // Sizes the buffer; the contents are zero after a reallocation.
    void allocate(size_t width, size_t height, size_t channels) {
        // When the shape is unchanged and the buffer is filled, the old contents stay as they are;
        // only a real reallocation zeroes them.
        if (width == w && height == h && channels == c && !data.empty())
            return;
        w = width, h = height, c = channels;
        // Example: 4 x 3 pixels with 3 channels give 36 values of T(0).
        data.assign(w * h * c, T(0));
    }
    void clear() {
        data.clear();
        data.shrink_to_fit();
        w = h = c = 0;
    }

    bool isAllocated() const { return !data.empty(); }
    size_t getWidth() const { return w; }
    size_t getHeight() const { return h; }
    size_t getNumChannels() const { return c; }
    size_t getBytesPerChannel() const { return sizeof(T); }
    size_t getBytesPerPixel() const { return sizeof(T) * c; }
    // Bytes in one row: ofShortPixels 10 pixels wide with 3 channels gives 2 * 3 * 10 = 60.
    size_t getBytesStride() const { return sizeof(T) * c * w; }
    size_t size() const { return data.size(); }
    size_t getTotalBytes() const { return data.size() * sizeof(T); }

    T* getData() { return data.data(); }
    const T* getData() const { return data.data(); }
    T& operator[](size_t i) { return data[i]; }
    const T& operator[](size_t i) const { return data[i]; }
    // Example: width 4 and 3 channels put pixel (1, 2) at (2 * 4 + 1) * 3 = 27.
    size_t getPixelIndex(size_t x, size_t y) const { return (y * w + x) * c; }
    T& at(size_t x, size_t y, size_t channel = 0) { return data[getPixelIndex(x, y) + channel]; }
    const T& at(size_t x, size_t y, size_t channel = 0) const { return data[getPixelIndex(x, y) + channel]; }

    void set(T value) { std::fill(data.begin(), data.end(), value); }

private:
    std::vector<T> data;
    size_t w = 0, h = 0, c = 0;
};

using ofPixels = ofPixels_<unsigned char>;
using ofShortPixels = ofPixels_<unsigned short>;
using ofFloatPixels = ofPixels_<float>;
