// tactilon-make-test-video: writes the test scene (TestVideoPattern.h) as a Motion-JPEG AVI,
// which OpenCV encodes by itself, so no codec package is needed.
//
//   tactilon-make-test-video OUTPUT.avi [--frames N]
//
// N defaults to 90 (3 s at 30 fps); the scene's paths repeat every N frames so the video
// loops without a jump. Exits 1 with a message when the file cannot be written.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestVideoPattern.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: tactilon-make-test-video OUTPUT.avi [--frames N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    int frames = testvideo::kFrames;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100000)
                return usage();
            frames = int(n);
        } else if (output.empty() && !arg.empty() && arg[0] != '-') {
            output = arg;
        } else {
            return usage();
        }
    }
    if (output.empty())
        return usage();

    if (!testvideo::writeVideo(output, frames)) {
        std::fprintf(stderr, "tactilon-make-test-video: cannot write \"%s\"\n", output.c_str());
        return 1;
    }
    std::printf("tactilon-make-test-video: wrote %d frames of %dx%d at %d fps to \"%s\"\n", frames, testvideo::kWidth,
                testvideo::kHeight, testvideo::kFps, output.c_str());
    return 0;
}
