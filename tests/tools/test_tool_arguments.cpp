// What the tools say when they are asked how to call them (--help, -h: the usage on standard
// output) or cannot do what they are asked: the argument that is wrong and what it must be, or
// why the file cannot be written; each run as the user would, reading its standard output and
// error and its own exit status.

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace {

struct Refusal {
    std::vector<std::string> args;
    int status;          // 2: a wrong argument; 1: the work cannot be done
    std::string message; // part of what the tool prints on standard error
};

class ToolArguments : public ::testing::Test {
protected:
    // Runs the tool in the temporary folder; its exit status and standard error (and output,
    // when asked).
    std::pair<int, std::string> run(const std::string& tool, const std::vector<std::string>& args,
                                    const std::vector<std::string>& environment = {},
                                    std::string* output = nullptr) {
        test::ChildOptions options;
        options.folder = dir.path();
        options.output = dir.file("output.txt");
        options.errors = dir.file("errors.txt");
        options.environment = environment;
        test::ChildProcess child(tool, args, options);
        int status = child.wait();
        if (output)
            *output = dir.read("output.txt");
        return {status, dir.read("errors.txt")};
    }
    void expectRefusals(const std::string& tool, const std::vector<Refusal>& refusals) {
        for (const Refusal& r : refusals) {
            std::string shown;
            for (const std::string& a : r.args)
                shown += "[" + a + "] ";
            auto [status, errors] = run(tool, r.args);
            EXPECT_EQ(status, r.status) << shown << errors;
            EXPECT_NE(errors.find(r.message), std::string::npos) << shown << "\n" << errors;
            if (r.status == 2) {
                EXPECT_NE(errors.find("usage: "), std::string::npos) << shown;
            }
        }
    }

    test::TempDir dir;
};

} // namespace

// The answer to --help is the usage line, then what the tool does, then one line for each
// operand and option of the usage line, with its meaning and default; a wrong argument is refused
// with status 2. Neither does any work.
TEST_F(ToolArguments, EveryToolAnswersHelpWithItsUsageAndEveryOptionOnStandardOutput) {
    struct Tool {
        const char* path;
        const char* name;
        std::vector<std::string> before;   // arguments given ahead of the question
        std::vector<std::string> defaults; // lines of the help that must be there
    };
    const Tool tools[] = {
        {TACTILON_MAKE_TEST_VIDEO,
         "tactilon-make-test-video",
         {"--frames", "3"},
         {"--frames N  how many frames (default 90)"}},
        {TACTILON_SEND,
         "tactilon-send",
         {"--name", "x", "--fps", "5"},
         {"(default 0: until Ctrl-C or SIGTERM)"}},
        {TACTILON_TOUCH_QUALITY,
         "tactilon-touch-quality",
         {"--port", "0"},
         {"(default 0: until Ctrl-C or SIGTERM)", "(default 3333"}},
        {TACTILON_SENSOR_FRAMES, "tactilon-sensor-frames", {"--start", "2"}, {"(default 30, 1 s)"}},
        {TACTILON_SOAK, "tactilon-soak", {"--seconds", "5"}, {"(default 3600)", "(default 180)"}},
    };
    for (const Tool& tool : tools) {
        for (const char* question : {"--help", "-h"}) {
            for (bool alone : {true, false}) {
                SCOPED_TRACE(std::string(tool.name) + " " + question + (alone ? "" : " after other options"));
                std::vector<std::string> args = alone ? std::vector<std::string>{} : tool.before;
                args.push_back(question);
                std::string output;
                auto [status, errors] = run(tool.path, args, {"TACTILON_SENSOR_TRUTH="}, &output);
                EXPECT_EQ(status, 0) << errors;
                EXPECT_EQ(errors, "");
                const std::string usage = output.substr(0, output.find('\n'));
                EXPECT_EQ(usage.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << output;
                // Each word of the usage line in capitals or beginning with "--" (an operand, an
                // option) begins a line of its own below it.
                const std::regex named("(--[a-z]+( [A-Za-z]+)?|[A-Z_]+(\\.avi)?)");
                for (auto word = std::sregex_iterator(usage.begin(), usage.end(), named);
                     word != std::sregex_iterator(); ++word)
                    EXPECT_NE(output.find("\n  " + word->str() + " "), std::string::npos)
                        << word->str() << " in\n"
                        << output;
                for (const std::string& line : tool.defaults)
                    EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
                EXPECT_EQ(output.back(), '\n');
            }
        }
        auto [status, errors] = run(tool.path, {"--no-such-option"}, {"TACTILON_SENSOR_TRUTH="});
        EXPECT_EQ(status, 2) << tool.name;
        EXPECT_EQ(errors.rfind(std::string(tool.name) + ": unknown option \"--no-such-option\"\nusage: ", 0),
                  0u)
            << errors;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "only the two files of the streams: a question does no work";
}

// A data folder that is none would leave the measure on the default control points without a
// word: it is refused in one line, before anything listens.
TEST_F(ToolArguments, TheTouchQualityRefusesADataFolderThatIsNone) {
    dir.write("file.txt", "a file");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment; // "NAME=value"
        std::string line;
    } cases[] = {
        {{"--data", dir.file("missing")},
         {"TACTILON_DATA="},
         "--data \"" + dir.file("missing") + "\" is no folder"},
        {{"--data", dir.file("file.txt")},
         {"TACTILON_DATA="},
         "--data \"" + dir.file("file.txt") + "\" is no folder"},
        {{},
         {"TACTILON_DATA=" + dir.file("missing")},
         "TACTILON_DATA \"" + dir.file("missing") + "\" is no folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--port", "0", "--truth", dir.file("truth.csv"), "--seconds", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto [status, errors] = run(TACTILON_TOUCH_QUALITY, args, c.environment);
        EXPECT_EQ(status, 2) << errors;
        EXPECT_EQ(errors.rfind("tactilon-touch-quality: " + c.line, 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
    }
}

TEST_F(ToolArguments, TheVideoMakerNamesTheWrongArgument) {
    expectRefusals(
        TACTILON_MAKE_TEST_VIDEO,
        {
            {{}, 2, "tactilon-make-test-video: no output file was given\n"},
            {{"--frames", "0", "x.avi"}, 2, "--frames \"0\" is not a whole number from 1 to 100000\n"},
            {{"x.avi", "--frames", "2.5"}, 2, "--frames \"2.5\" is not a whole number"},
            {{"x.avi", "--frames"}, 2, "--frames needs a value\n"},
            {{"a.avi", "b.avi"}, 2, "one output file only: \"a.avi\" and \"b.avi\" were given\n"},
            {{"--fast", "x.avi"}, 2, "unknown option \"--fast\"\n"},
        });
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.avi"))) << "a refused run writes nothing";
}

TEST_F(ToolArguments, TheVideoMakerSaysWhyTheVideoCannotBeWritten) {
    std::filesystem::create_directories(dir.file("folder.avi"));
    dir.write("file.txt", "a file, not a folder");
    expectRefusals(TACTILON_MAKE_TEST_VIDEO,
                   {
                       {{"x.mp4"}, 1, "cannot write \"x.mp4\": only AVI files (.avi) can be written\n"},
                       {{"x"}, 1, "cannot write \"x\": only AVI files (.avi) can be written\n"},
                       {{"no/such/folder/x.avi"},
                        1,
                        "cannot write \"no/such/folder/x.avi\": No such file or directory\n"},
                       {{"folder.avi"}, 1, "cannot write \"folder.avi\": Is a directory\n"},
                       {{"file.txt/x.avi"}, 1, "cannot write \"file.txt/x.avi\": Not a directory\n"},
                   });
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.mp4"))) << "nothing is left behind";
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
}

TEST_F(ToolArguments, TheSenderNamesTheWrongArgumentOrSource) {
    dir.write("notes.avi", "not a video");
    std::vector<Refusal> refusals = {
        {{"--size", "abc"}, 2, "tactilon-send: --size \"abc\" is not WIDTHxHEIGHT with sides from 1 to "},
        {{"--size", "0x5"}, 2, "--size \"0x5\" is not WIDTHxHEIGHT"},
        {{"--fps", "0"}, 2, "tactilon-send: --fps \"0\" is not a number from 0.1 to 1000\n"},
        {{"--fps", "fast"}, 2, "--fps \"fast\" is not a number from 0.1 to 1000\n"},
        {{"--every", "0"}, 2, "--every \"0\" is not a whole number from 1 to 1000000000\n"},
        {{"--frames", "-1"}, 2, "--frames \"-1\" is not a whole number from 0 to 1000000000\n"},
        {{"--name"}, 2, "--name needs a value\n"},
        {{"--loop"}, 2, "unknown option \"--loop\"\n"},
        {{"a.avi", "b.avi"}, 2, "one source only: \"a.avi\" and \"b.avi\" were given\n"},
        {{"/no/such/video.avi"}, 1, "tactilon-send: no file \"/no/such/video.avi\"\n"},
        {{"notes.avi"}, 1, "tactilon-send: cannot play \"notes.avi\"\n"},
    };
    // An option's value is the whole argument: one number for --fps and --every, two whole
    // numbers joined by one "x" for --size; no blank, sign or text around them.
    for (const std::string size : {"64x48x2", "64x", "99999999999x48", " 64x48"})
        refusals.push_back({{"--size", size}, 2, "--size \"" + size + "\" is not WIDTHxHEIGHT"});
    for (const std::string fps : {"nan", "5fps", ""})
        refusals.push_back({{"--fps", fps}, 2, "--fps \"" + fps + "\" is not a number from 0.1 to 1000\n"});
    for (const std::string every : {"99999999999999999999", "+5", "0x10"})
        refusals.push_back({{"--every", every},
                            2,
                            "--every \"" + every + "\" is not a whole number from 1 to 1000000000\n"});
    expectRefusals(TACTILON_SEND, refusals);
}

// The program to soak is checked before anything starts: one that does not exist or cannot
// be run is a wrong argument, not a run that samples nothing.
TEST_F(ToolArguments, TheSoakNamesAProgramItCannotRun) {
    dir.write("notes.txt", "not a program");
    const std::string notes = dir.file("notes.txt");
    expectRefusals(
        TACTILON_SOAK,
        {
            {{"--program", "/no/such/tactilon"},
             2,
             "tactilon-soak: --program \"/no/such/tactilon\" cannot be run: No such file or directory\n"},
            {{"--program", notes},
             2,
             "--program \"" + notes + "\" cannot be run: not executable by this user\n"},
            {{"--program", dir.path()}, 2, "cannot be run: a folder, not a program\n"},
            {{"--program", ""}, 2, "--program \"\" cannot be run: no program was named\n"},
            {{"--data", "/no/such/folder"}, 2, "--data \"/no/such/folder\" is no folder\n"},
            {{"--seconds", "0"}, 2, "--seconds \"0\" is not a number from 1 to 1000000\n"},
        });
}

// Without a folder for its temporary files the soak cannot run, and says why.
TEST_F(ToolArguments, TheSoakSaysWhenItCannotMakeItsTemporaryFolder) {
    auto [status, errors] = run(TACTILON_SOAK, {"--program", "/bin/true", "--data", dir.path(), "--seconds", "5"},
                                {"TMPDIR=" + dir.file("no-such-folder")});
    EXPECT_EQ(status, 2) << errors;
    EXPECT_EQ(errors.rfind("tactilon-soak: cannot make a temporary folder: the folder for them (TMPDIR) is not "
                           "usable: ",
                           0),
              0u)
        << errors;
}

// A file that passes for a program until it is run is refused once the run tries to start it.
TEST_F(ToolArguments, TheSoakSaysWhenItsProgramCannotStart) {
    dir.write("tactilon", "no program at all");
    std::filesystem::permissions(dir.file("tactilon"), std::filesystem::perms::owner_all);
    auto [status, errors] = run(TACTILON_SOAK, {"--program", dir.file("tactilon"), "--seconds", "5"});
    EXPECT_EQ(status, 2) << errors;
    EXPECT_NE(errors.find("tactilon-soak: cannot run \"" + dir.file("tactilon") + "\": Exec format error\n"),
              std::string::npos)
        << errors;
}
