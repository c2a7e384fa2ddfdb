/*
 * Builds test blobs with fixed, easily told apart measures and reads the command and integer
 * identifiers of decoded TUIO messages.
 */
#include "TuioFrames.h"

namespace tuiotest {

qvBlob blobAt(int id, float x, float y) {
    qvBlob b;
    b.id = id;
    b.centroid.set(x, y, 0);
    b.box.set(x, y, 64, 24);
    b.angle = 0.5f;
    b.area = 1200;
    b.displacement.set(3.2f, -4.8f);
    b.speed = 0.96f;
    return b;
}

std::map<int, qvBlob> manyBlobs(int n) {
    std::map<int, qvBlob> blobs;
    for (int i = 0; i < n; ++i)
        blobs[200 + i] = blobAt(200 + i, 5 + float(i % 600), 5 + float(i / 600) * 2);
    return blobs;
}

std::vector<int> ints(const osctest::Message& message) {
    std::vector<int> out;
    for (size_t i = 1; i < message.args.size(); ++i)
        if (message.args[i].type == 'i')
            out.push_back(message.args[i].i);
    return out;
}

std::string command(const osctest::Message& message) {
    // An empty string when the message has no arguments.
    return message.args.empty() ? "" : message.args[0].s;
}

} // namespace tuiotest
