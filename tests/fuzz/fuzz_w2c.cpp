// "w2c.txt": any bytes as the world-to-camera matrix file, loaded as the front end loads it.
//
// Each load is made twice, over two matrices that differ in every element: a file that was
// read gives the same matrix both times, a file that was refused leaves each as it was, and a
// read in part would show as neither.
//
// Promises checked, for every input:
// - loading never crashes or hangs, and leaves the file as it is;
// - the matrix is either left exactly as it was or replaced as a whole by sixteen finite
//   numbers that the front end takes: within 1000 of zero, with an inverse within 1000 too;
// - what is saved loads back, shows as the same text, and saving it again writes the same
//   bytes: a valid file round-trips.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Calibration.h"
#include "FrontEnd.h"
#include "FuzzSupport.h"

namespace {

// Matrices no calibration gives, but the front end would take, each element different
// between the two: the diagonal outweighs the rest, so each has an inverse.
ofMatrix4x4 before(int which) {
    ofMatrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = (i % 5 == 0 ? 7.0f : 0.5f) * (which == 0 ? 1 : -1) + float(i) * 0.001f;
    return m;
}

bool same(const ofMatrix4x4& a, const ofMatrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i / 4][i % 4] != b.m[i / 4][i % 4])
            return false;
    return true;
}

bool finite(const ofMatrix4x4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i / 4][i % 4]))
            return false;
    return true;
}

enum class Load { Read, Refused };

// Loads the file over each of the two matrices; what the loads did.
Load loadTwice(ofxTactilonApp& app) {
    ofMatrix4x4 results[2];
    for (int which = 0; which < 2; ++which) {
        app.w2c = before(which);
        app.loadW2c();
        results[which] = app.w2c;
    }
    const bool refused = same(results[0], before(0)) && same(results[1], before(1));
    fuzz::require(refused || same(results[0], results[1]), "the matrix is read as a whole or not at all");
    fuzz::require(refused || finite(app.w2c), "a matrix that was read holds finite numbers");
    fuzz::require(refused || w2cFault(app.w2c) == nullptr,
                  "a matrix that was read is one the front end takes");
    return refused ? Load::Refused : Load::Read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FrontEnd front;
    ofxTactilonApp& app = front.app;
    const std::string file = ofToDataPath(app.w2cFileName);
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(file, input);

    loadTwice(app);
    fuzz::require(fuzz::readFile(file) == input, "loading leaves the file as it is");

    fuzz::require(app.saveW2c(), "the matrix is saved");
    const std::string saved = fuzz::readFile(file);
    fuzz::require(loadTwice(app) == Load::Read, "what was saved loads back");
    fuzz::require(matrixText(app.w2c) == saved, "a loaded matrix shows as the text it was read from");
    fuzz::require(app.saveW2c(), "the loaded matrix is saved");
    fuzz::require(fuzz::readFile(file) == saved, "saving what was loaded writes the same file");
    return 0;
}
