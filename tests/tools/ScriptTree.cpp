/*
 * Sets up ScriptTree. It holds a temporary copy of the source tree's scripts and demo folders, and
 * a folder of executables named in kStandIns. Each of these appends its name and arguments to
 * calls.txt and exits with status 1. run starts a script from the copy with that folder first in
 * PATH and a fixed environment, then collects the status and both streams. calls and snapshot read
 * back what a run did, while standInSucceeds and doNothingFor rewrite a program or a script before
 * a run.
 */
#include "ScriptTree.h"

#include <cstdlib>
#include <filesystem>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// What the scripts hand their work to.
const char* const kStandIns[] = {"cmake",   "ctest",      "ninja",    "clang", "clang++", "apt-get",
                                 "sudo",    "dpkg-query", "xvfb-run", "Xvfb",  "xdotool", "xwd",
                                 "convert", "xauth",      "mcookie",  "setsid"};

void makeExecutable(const test::TempDir& dir, const std::string& name, const std::string& text) {
    dir.write(name, text);
    // The owner gets all rights and others read and execute, so the written text can run as a
    // program.
    fs::permissions(dir.file(name), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
}

} // namespace

ScriptTree::ScriptTree() {
    for (const char* folder : {"scripts", "demo"}) {
        fs::create_directories(tree.file(folder));
        // copy_symlinks copies a link as a link rather than the file it points to.
        for (const auto& entry : fs::directory_iterator(std::string(TACTILON_SOURCE_DIR) + "/" + folder))
            fs::copy(entry.path(), tree.file(std::string(folder) + "/" + entry.path().filename().string()),
                     fs::copy_options::copy_symlinks);
    }
    for (const char* name : kStandIns)
        makeExecutable(stubs, name, standIn(name, 1));
}

std::string ScriptTree::standIn(const std::string& program, int status) const {
    // For example, standIn("cmake", 1) gives a shell script that appends "cmake -S . -B build" to
    // calls.txt when given those arguments, then exits with 1.
    return "#!/bin/sh\necho \"" + program + " $*\" >>\"" + stubs.file("calls.txt") + "\"\nexit " +
           std::to_string(status) + "\n";
}

void ScriptTree::standInSucceeds(const std::string& program) const {
    makeExecutable(stubs, program, standIn(program, 0));
}

ScriptTree::Run ScriptTree::run(const std::string& script, const std::vector<std::string>& args,
                                const std::vector<std::string>& environment) const {
    const char* path = std::getenv("PATH");
    test::ChildOptions options;
    options.folder = tree.path();
    options.output = streams.file("output.txt");
    options.errors = streams.file("errors.txt");
    // The program folder comes first in PATH, so it is searched before the system. If PATH is
    // unset, /usr/bin:/bin is used. The listed variables get empty values, and TMPDIR points into
    // this tree's own temporary folder.
    options.environment = {"PATH=" + stubs.path() + ":" + (path ? path : "/usr/bin:/bin"),
                           "BUILD_DIR=",
                           "ASAN_BUILD_DIR=",
                           "FUZZ_JOBS=",
                           "TACTILON_DATA=",
                           "TACTILON_SENSOR=",
                           "DISPLAY=",
                           "TMPDIR=" + temporary.path()};
    // The caller's entries are appended after the fixed ones.
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    Run run;
    test::ChildProcess child(tree.file(script), args, options);
    // A child that never started gets status -1, and its start error takes the place of the errors
    // file.
    run.status = child.started() ? child.wait(std::chrono::seconds(120)) : -1;
    run.output = streams.read("output.txt");
    run.errors = child.started() ? streams.read("errors.txt") : child.error();
    return run;
}

std::string ScriptTree::calls() const {
    // Without any program having been called there is no calls.txt, and the result is empty.
    return fs::exists(stubs.file("calls.txt")) ? stubs.read("calls.txt") : "";
}

std::map<std::string, std::string> ScriptTree::snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree.path())) {
        const std::string name = fs::relative(entry.path(), tree.path()).string();
        // Keys are paths relative to the copy's top. Directories and other entries that are not
        // regular files get a marker in place of contents.
        files[name] = entry.is_regular_file() ? tree.read(name) : "(not a regular file)";
    }
    return files;
}

void ScriptTree::doNothingFor(const std::string& script) const {
    makeExecutable(tree, script, "#!/bin/sh\nexit 0\n");
}
