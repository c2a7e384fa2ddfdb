#pragma once
// How many of the layer's objects are alive, kind by kind: what callers still hold, for
// tests that check that a caller lets go of everything it should.

namespace kinect {

struct ObjectCount {
    int sensors = 0;
    int readers = 0;
    int multiSourceFrames = 0;
    int depthReferences = 0;
    int infraredReferences = 0;
    int depthFrames = 0;
    int infraredFrames = 0;

    int total() const {
        return sensors + readers + multiSourceFrames + depthReferences + infraredReferences + depthFrames +
               infraredFrames;
    }
};

ObjectCount liveObjects();

} // namespace kinect
