#pragma once
// Blob maps and decoded-frame checks shared by the TUIO suites.

#include <map>
#include <string>
#include <vector>

#include "OscDecoder.h"
#include "qvBlob.h"

namespace tuiotest {

// A tracked blob at a pixel position with a set of easily told apart measures.
qvBlob blobAt(int id, float x, float y);

// n blobs with identifiers 200 and up, all inside a 640 x 480 image (up to 60000 of them).
std::map<int, qvBlob> manyBlobs(int n);

// The identifiers of a decoded message's int arguments after its command string.
std::vector<int> ints(const osctest::Message& message);

std::string command(const osctest::Message& message);

} // namespace tuiotest
