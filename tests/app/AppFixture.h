#pragma once
// A tracking application in a test: a windowless toolkit window of a chosen size over the
// test program's hidden GL context, a temporary data folder with a settings file that points
// the TUIO output at the test's own UDP socket and the receiver at a name nobody publishes,
// and a clock that only moves when told (it starts at 100 s, past the forced capture).

#include <functional>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "GLTestContext.h"
#include "OscPeers.h"
#include "TestSupport.h"
#include "ofAppBaseWindow.h"
#include "ofTexture.h"
#include "ofxCorvixApp.h"

namespace apptest {

// What goes into settings.xml besides the TUIO port and the receiver name, e.g.
// Settings().video(path).elements("<fps_limitation>25</fps_limitation>").
struct Settings {
    Settings& video(const std::string& path) { return videoPath = path, *this; }
    Settings& receiver(const std::string& name) { return receiverName = name, *this; }
    Settings& elements(const std::string& xml) { return topLevel = xml, *this; }
    Settings& senders(const std::string& xml) { return sender = xml, *this; }

    std::string videoPath;    // "Tester" / "video path"
    std::string receiverName; // empty: a unique name nobody publishes
    std::string topLevel;     // further elements under the root, as XML text
    std::string sender;       // elements of "Spout" / "Sender", as XML text
};

class AppTest : public test::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes settings.xml into the data folder.
    void writeSettings(const Settings& settings = Settings());
    // Constructs the application and runs its set-up (settings.xml as written, if at all).
    void startApp();
    // One update, then the window's frame count moves on (the chain publishes its stages once
    // per frame number).
    void update();
    // Everything the call printed on standard output.
    static std::string printed(const std::function<void()>& call);
    // Updates, the clock a little over a second further each time so that every call may try
    // the receiver, until the condition holds or patience runs out (only a broken
    // implementation reaches it, a loaded machine must not). With `out`, what they printed.
    bool updateUntil(const std::function<bool()>& condition, std::string* out = nullptr);
    // Whether the receiver is connected to a sender.
    bool receiving() const;
    // The test scene as a video in the data folder; returns its absolute path.
    std::string makeTestVideo(const std::string& name, int frames = 30);

    test::ManualClock clock{100000};
    test::TempDir data;
    ofAppNoWindow window;
    std::unique_ptr<ofScopedCurrentWindow> current;
    osctest::UdpReceiver tuioPeer;
    std::string quietName; // the receiver's default name in these tests
    std::shared_ptr<ofxCorvixApp> app;
};

// A w x h three-channel image of one grey level: as a texture (filtertest::makeTexture) an
// RGB8 input like the front end's.
cv::Mat greyImage(int width, int height, int level);

} // namespace apptest
