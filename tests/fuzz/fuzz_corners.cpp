// "corners.xml": any bytes as the control-point file, loaded as the front end loads it.
//
// Promises checked, for every input:
// - loading never crashes or hangs, and leaves the file as it is;
// - the lists are either left exactly as they were or replaced by lists the homography can
//   take: equally many points, none or four to a thousand, every coordinate a finite float;
// - what is saved loads back as exactly the same points, and saving them again writes the
//   same bytes: a valid file round-trips.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ControlPoints.h"
#include "FuzzSupport.h"
#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

bool finite(const std::vector<ofVec2f>& points) {
    for (const ofVec2f& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

bool same(const std::vector<ofVec2f>& a, const std::vector<ofVec2f>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

struct Setup {
    std::string file;
    Setup() {
        ofSetLogLevel(OF_LOG_SILENT);
        ofSetDataPathRoot(fuzz::scratchFolder());
        file = ofToDataPath(ControlPoints::fileName);
    }
};

// Beyond this an input is not fed (see fuzz::fedInput): room for lists of more than a
// thousand points, and 64 KB of elements take a tenth of a second of processor time in the
// sanitized build.
constexpr size_t kMaxFedBytes = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::limitInputLength(argc, argv, kMaxFedBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::string input = fuzz::fedInput(data, size, kMaxFedBytes);
    fuzz::writeFile(setup.file, input);

    // Five points of an odd layout, so that a file's lists are told from what was there.
    ControlPoints points;
    points.layoutCircle(5, 123, 77);
    const ControlPoints before = points;
    points.load();
    fuzz::require(fuzz::readFile(setup.file) == input, "loading leaves the file as it is");
    const bool kept = same(points.src, before.src) && same(points.dst, before.dst);
    if (!kept) {
        fuzz::require(points.src.size() == points.dst.size(), "both lists hold equally many points");
        const size_t n = points.src.size();
        fuzz::require(n == 0 || (n >= ControlPoints::minCount && n <= ControlPoints::maxCount),
                      "a list holds none or four to a thousand points");
        fuzz::require(finite(points.src) && finite(points.dst), "every coordinate is a finite float");
    }

    fuzz::require(points.save(), "the points are saved");
    const std::string saved = fuzz::readFile(setup.file);
    ControlPoints reloaded;
    reloaded.layoutCircle(5, 123, 77);
    reloaded.src.push_back({1, 2}); // unequal lists: taken from the file or not at all
    reloaded.load();
    fuzz::require(same(reloaded.src, points.src) && same(reloaded.dst, points.dst),
                  "what was saved loads back as the same points");
    fuzz::require(reloaded.save(), "the loaded points are saved");
    fuzz::require(fuzz::readFile(setup.file) == saved, "saving what was loaded writes the same file");
    return 0;
}
