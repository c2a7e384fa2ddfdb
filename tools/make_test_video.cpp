// tactilon-make-test-video: writes the test scene (TestVideoPattern.h) as a Motion-JPEG AVI,
// which OpenCV encodes by itself, so no codec package is needed.
//
//   tactilon-make-test-video OUTPUT.avi [--frames N]
//   tactilon-make-test-video --help
//
// --help (or -h) says what each argument means and its default (help() below) and exits 0.
// Exits 2 naming the argument that is wrong, 1 saying why the file cannot be written.

#include <cstdio>
#include <string>

#include "Arguments.h"
#include "TestVideoPattern.h"

namespace {

constexpr const char* kUsage = "usage: tactilon-make-test-video OUTPUT.avi [--frames N]";

int help() {
    using std::to_string;
    return tools::printHelp(kUsage,
                            "Writes the test scene, three discs on known paths, " +
                                to_string(testvideo::kWidth) + " x " + to_string(testvideo::kHeight) +
                                " at " + to_string(testvideo::kFps) +
                                " frames a second, as a Motion-JPEG AVI.",
                            {
                                {"OUTPUT.avi", "the video to write (only .avi files can be written)"},
                                {"--frames N", "how many frames (default " + to_string(testvideo::kFrames) +
                                                   "); the discs' paths repeat every N frames, so the "
                                                   "video loops without a jump"},
                            });
}

int usage(const std::string& problem) {
    return tools::refuse("tactilon-make-test-video", problem, kUsage);
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    long frames = testvideo::kFrames;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string problem;
        if (tools::asksForHelp(arg)) {
            return help();
        } else if (arg == "--frames" && i + 1 == argc) {
            problem = tools::badOption(arg, true);
        } else if (arg == "--frames") {
            problem = tools::readWholeNumber(arg, argv[++i], 1, 100000, frames);
        } else {
            problem = tools::readOperand(arg, "output file", output);
        }
        if (!problem.empty())
            return usage(problem);
    }
    if (output.empty())
        return usage("no output file was given");

    std::string why;
    if (!testvideo::writeVideo(output, int(frames), &why)) {
        std::fprintf(stderr, "tactilon-make-test-video: cannot write \"%s\": %s\n", output.c_str(),
                     why.c_str());
        return 1;
    }
    std::printf("tactilon-make-test-video: wrote %ld frames of %dx%d at %d fps to \"%s\"\n", frames,
                testvideo::kWidth, testvideo::kHeight, testvideo::kFps, output.c_str());
    return 0;
}
