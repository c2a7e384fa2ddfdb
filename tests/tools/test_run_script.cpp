// scripts/run's start-up line says where the program's TUIO goes only as the settings.xml it
// will read makes it: never a destination the program does not send to. It is run from a copy
// of the tree (ScriptTree.h) with a build of nothing and a stand-in for tactilon, on a data
// folder of the test's own. Where the line must name the destination, it is worked out here
// from the program's documented rules (docs/tuio.md, "The destination"): the defaults 127.0.0.1 and
// 3333, a "Port" read as the number it begins with, a file that is not well-formed read as
// none, one of a folder or file that others can write not read at all.

#include <sys/stat.h>

#include <regex>

#include <gtest/gtest.h>

#include "ScriptTree.h"

namespace {

enum class Claim {
    Must,    // the line names `destination`
    May,     // the line names `destination`, or no destination
    MustNot, // the line names no destination
};

struct Case {
    const char* what;
    std::string settings; // "": the demo's, which the script copies
    std::string destination;
    Claim claim;
    mode_t fileMode = 0644, folderMode = 0700;
};

std::string demoWith(const std::string& settings, const std::string& tag, const std::string& value) {
    return std::regex_replace(settings, std::regex("<" + tag + ">[^<]*</" + tag + ">"),
                              "<" + tag + ">" + value + "</" + tag + ">");
}

} // namespace

TEST(RunScript, TheStartUpLineSaysWhereTuioGoesOnlyWhenThatIsSure) {
    ScriptTree tree;
    tree.doNothingFor("scripts/build");
    test::TempDir build;
    build.write("tactilon", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod(build.file("tactilon").c_str(), 0755), 0);
    const std::string demo = tree.tree.read("demo/settings.xml");
    const std::string port4000 = demoWith(demo, "Port", "4000");
    const std::string tuio =
        "<ofxImGuiParameter><TUIO><IP>192.168.5.6</IP><Port>3340</Port></TUIO></ofxImGuiParameter>";
    const Case cases[] = {
        {"the demo's", "", "127.0.0.1:3333", Claim::Must},
        {"another port", port4000, "127.0.0.1:4000", Claim::Must},
        {"another address and port", tuio, "192.168.5.6:3340", Claim::Must},
        {"no TUIO element: the defaults", "<ofxImGuiParameter/>", "127.0.0.1:3333", Claim::Must},
        {"another root element: the defaults", "<other><TUIO><Port>4000</Port></TUIO></other>",
         "127.0.0.1:3333", Claim::Must},
        {"a port with letters after its number", demoWith(demo, "Port", "4001abc"), "127.0.0.1:4001",
         Claim::Must},
        {"a port that is no number, read as 0", demoWith(demo, "Port", "http"), "", Claim::MustNot},
        {"a port beyond 65535", demoWith(demo, "Port", "70000"), "", Claim::MustNot},
        {"TUIO switched off",
         "<ofxImGuiParameter><Enable><Enable_TUIO_2D_Blob>false</Enable_TUIO_2D_Blob></Enable></"
         "ofxImGuiParameter>",
         "", Claim::MustNot},
        {"an element after the root: not well-formed, so the defaults",
         port4000 + "<Spout><Receiver><name>x</name></Receiver></Spout>\n", "127.0.0.1:3333", Claim::May},
        {"a comment holding another port",
         "<ofxImGuiParameter><!-- <TUIO><Port>9</Port></TUIO> "
         "--><TUIO><Port>4000</Port></TUIO></ofxImGuiParameter>",
         "127.0.0.1:4000", Claim::May},
        {"a file that others can write, not read", port4000, "127.0.0.1:3333", Claim::May, 0666},
        {"a data folder that others can write, not used", port4000, "127.0.0.1:3333", Claim::May, 0644, 0777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data;
        if (!c.settings.empty()) {
            data.write("settings.xml", c.settings);
            ASSERT_EQ(chmod(data.file("settings.xml").c_str(), c.fileMode), 0);
        }
        ASSERT_EQ(chmod(data.path().c_str(), c.folderMode), 0);
        const ScriptTree::Run run = tree.run(
            "scripts/run", {}, {"BUILD_DIR=" + build.path(), "TACTILON_DATA=" + data.path(), "DISPLAY=:99"});
        ASSERT_EQ(run.status, 0) << run.output << run.errors;
        const std::string starting = "scripts/run: starting tactilon with the data folder " + data.path() +
                                     ", on the synthetic sensor";
        const size_t at = run.output.find(starting);
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string rest =
            run.output.substr(at + starting.size(), run.output.find('\n', at) - at - starting.size());
        const std::string named = "; TUIO goes to " + c.destination;
        if (c.claim == Claim::Must)
            EXPECT_EQ(rest, named);
        else if (c.claim == Claim::MustNot)
            EXPECT_EQ(rest, "");
        else
            EXPECT_TRUE(rest.empty() || rest == named) << rest;
    }
}
