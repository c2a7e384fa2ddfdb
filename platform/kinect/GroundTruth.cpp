#include "GroundTruth.h"

#include <ctime>

namespace kinect {

TruthCsv::~TruthCsv() {
    if (file)
        std::fclose(file);
}

bool TruthCsv::open(const std::string& path) {
    if (file)
        std::fclose(file);
    file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::fprintf(file, "%s\n", header());
    std::fflush(file);
    return true;
}

void TruthCsv::write(const FrameTruth& truth, double time) {
    if (!file)
        return;
    if (truth.tips.empty())
        std::fprintf(file, "%lld,%.6f,,,,,,,\n", (long long)truth.frame, time);
    for (const Fingertip& tip : truth.tips) {
        std::string stroke = tip.state == TipState::Touch ? std::to_string(tip.stroke) : "";
        std::fprintf(file, "%lld,%.6f,%s,%s,%.3f,%.3f,%.6f,%.6f,%.6f\n", (long long)truth.frame, time,
                     stroke.c_str(), tip.state == TipState::Touch ? "touch" : "hover", tip.pixel.x,
                     tip.pixel.y, tip.camera.x, tip.camera.y, tip.camera.z);
    }
    std::fflush(file);
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace kinect
