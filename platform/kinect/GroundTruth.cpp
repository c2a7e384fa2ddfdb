/*
 * Writes ground truth as CSV rows to a descriptor opened by TrustedFolder, and reads the monotonic
 * clock that the rows' times can come from. open must succeed before write does anything. Each row
 * goes through format into writeLine, which makes one write call per line and keeps the failure
 * reason that failure() returns.
 */
#include "GroundTruth.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "TrustedFolder.h"
#include "ofLog.h"

namespace kinect {

namespace {

// A line longer than 511 characters comes back cut short.
__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    char line[512];
    va_list values;
    va_start(values, pattern);
    std::vsnprintf(line, sizeof line, pattern, values);
    va_end(values);
    return line;
}

} // namespace

TruthCsv::~TruthCsv() {
    if (fd >= 0)
        ::close(fd);
}

bool TruthCsv::open(const std::string& file) {
    if (fd >= 0)
        ::close(fd);
    path = file;
    // A new file logs its own first failed write again.
    failureSaid = false;
    const FolderAndName place = splitFolderAndName(file);
    fd = TrustedFolder(place.folder).openOutput(place.name, why);
    if (fd < 0)
        return false;
    // Drops the reason an earlier open or write left.
    why.clear();
    writeLine(std::string(header()) + "\n");
    return true;
}

// One line in one write call: a pipe takes a short write whole or not at all, so a reader
// never gets part of a line.
bool TruthCsv::writeLine(const std::string& line) {
    ssize_t n;
    do
        n = ::write(fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n == ssize_t(line.size()))
        return true;
    why =
        n < 0 ? (errno == EAGAIN ? "its reader is behind" : std::strerror(errno)) : "the line was cut short";
    if (!failureSaid)
        ofLogError("kinect") << "couldn't write the ground truth to \"" << path << "\" (" << why
                             << "); lines from here on may be missing";
    failureSaid = true;
    return false;
}

bool TruthCsv::write(const FrameTruth& truth, double time) {
    if (fd < 0)
        return false;
    // Later rows are still written after one fails; the result is false if any row failed.
    bool whole = true;
    // A frame without fingertips still gets one row, with its other seven fields empty.
    if (truth.tips.empty())
        whole = writeLine(format("%lld,%.6f,,,,,,,\n", (long long)truth.frame, time));
    for (const Fingertip& tip : truth.tips) {
        std::string stroke = tip.state == TipState::Touch ? std::to_string(tip.stroke) : "";
        whole &= writeLine(format("%lld,%.6f,%s,%s,%.3f,%.3f,%.6f,%.6f,%.6f\n", (long long)truth.frame, time,
                                  stroke.c_str(), tip.state == TipState::Touch ? "touch" : "hover",
                                  tip.pixel.x, tip.pixel.y, tip.camera.x, tip.camera.y, tip.camera.z));
    }
    return whole;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace kinect
