// Every script answers --help and -h with its usage and what it does, its arguments and the
// environment variables it reads on standard output (status 0), and refuses an argument it does
// not take with its usage on standard error (status 2), before it does anything: each is run
// from a copy of the tree (ScriptTree.h), where the programs it would hand work to only note
// that they were called.

#include <gtest/gtest.h>

#include "ScriptTree.h"

namespace {

struct Script {
    const char* name;
    std::vector<std::string> variables;          // the environment variables its help names
    std::vector<std::vector<std::string>> wrong; // arguments it refuses
};

const std::string kUnknown = "--no-such-option";

const Script kScripts[] = {
    {"build", {"BUILD_DIR"}, {{kUnknown}, {"-j4"}, {"tactilon", kUnknown}}},
    {"calibrate-demo", {"BUILD_DIR", "TMPDIR"}, {{kUnknown}, {"now"}}},
    {"fuzz",
     {"FUZZ_JOBS", "ASAN_BUILD_DIR", "TMPDIR"},
     {{kUnknown}, {"30s"}, {"0"}, {"30", "fuzz_nothing"}, {"fuzz_settings", "30"}}},
    {"run", {"BUILD_DIR", "TACTILON_DATA", "TACTILON_SENSOR", "DISPLAY", "TMPDIR"}, {{kUnknown}, {"demo"}}},
    {"screenshot", {"BUILD_DIR", "TMPDIR"}, {{kUnknown}, {"11", "-x"}, {"soon"}, {"11", "a.png", "b.png"}}},
    {"setup", {}, {{kUnknown}, {"all"}}},
    {"test", {"BUILD_DIR", "TMPDIR", "TACTILON_TEST_FPS"}, {{kUnknown}, {"-R", "Harness"}}},
    {"test-sanitized", {"ASAN_BUILD_DIR", "TMPDIR", "TACTILON_TEST_FPS"}, {{kUnknown}, {"-R", "Harness"}}},
};

std::string shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args)
        text += " [" + a + "]";
    return text;
}

} // namespace

TEST(ScriptArguments, EveryScriptAnswersHelpAndRefusesWhatItDoesNotTakeBeforeItDoesAnything) {
    ScriptTree tree;
    const auto before = tree.snapshot();
    for (const Script& script : kScripts) {
        const std::string path = std::string("scripts/") + script.name;
        const std::string usage = "usage: " + path;
        for (const char* question : {"--help", "-h"}) {
            SCOPED_TRACE(path + " " + question);
            const ScriptTree::Run run = tree.run(path, {question});
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
            EXPECT_EQ(run.output.rfind(usage, 0), 0u) << run.output;
            EXPECT_GT(run.output.size(), usage.size() + 100) << "what it does, not the usage alone";
            for (const std::string& variable : script.variables)
                EXPECT_NE(run.output.find(variable), std::string::npos) << variable << " in\n" << run.output;
        }
        for (const std::vector<std::string>& args : script.wrong) {
            SCOPED_TRACE(path + shown(args));
            const ScriptTree::Run run = tree.run(path, args);
            EXPECT_EQ(run.status, 2) << run.output << run.errors;
            EXPECT_EQ(run.output, "");
            EXPECT_EQ(run.errors.rfind(path + ": ", 0), 0u) << run.errors;
            EXPECT_NE(run.errors.find("\n" + usage), std::string::npos) << run.errors;
        }
    }
    EXPECT_EQ(tree.calls(), "") << "no script handed any work on";
    EXPECT_EQ(tree.snapshot(), before) << "no file of the tree changed";
}

// The fuzz script takes its targets' number of runs at once from FUZZ_JOBS, and refuses one
// that is no such number as it does a wrong argument.
TEST(ScriptArguments, TheFuzzScriptRefusesAFuzzJobsThatIsNoNumber) {
    ScriptTree tree;
    for (const char* jobs : {"0", "two", "-1"}) {
        const ScriptTree::Run run = tree.run("scripts/fuzz", {"30"}, {std::string("FUZZ_JOBS=") + jobs});
        EXPECT_EQ(run.status, 2) << jobs << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind(std::string("scripts/fuzz: FUZZ_JOBS \"") + jobs + "\" is no number", 0),
                  0u)
            << run.errors;
    }
    EXPECT_EQ(tree.calls(), "");
}
