#pragma once
// A copy of the tree's scripts and demo/ in a temporary folder, for running a script as a user
// would: from its own tree, with its own exit status and streams. The programs the scripts hand
// their work to (cmake, ctest, apt-get, Xvfb, ...) are stand-ins that only note that they were
// called and fail, so a script that does more than it was asked shows it at once and changes
// nothing outside the copy.
//
//   ScriptTree tree;
//   ScriptTree::Run run = tree.run("scripts/setup", {"--help"});
//   EXPECT_EQ(tree.calls(), "");

#include <map>
#include <string>
#include <vector>

#include "TempDir.h"

class ScriptTree {
public:
    ScriptTree();

    struct Run {
        int status = -1;
        std::string output, errors;
    };
    // Runs a script of the copy (e.g. "scripts/run") from the copy's top, with the stand-ins
    // first in $PATH; `environment` ("NAME=value") over the settings that leave every variable
    // of the scripts at its default.
    Run run(const std::string& script, const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {}) const;
    // The stand-ins' calls, one line each ("cmake -S . -B build ..."); empty when none was.
    std::string calls() const;
    // Every file below the copy with its contents.
    std::map<std::string, std::string> snapshot() const;
    // Replaces a script of the copy with one that does nothing and succeeds.
    void doNothingFor(const std::string& script) const;
    // Makes the stand-in for a program (e.g. "cmake") succeed, still noting its calls.
    void standInSucceeds(const std::string& program) const;

    test::TempDir tree;

private:
    std::string standIn(const std::string& program, int status) const;

    test::TempDir stubs, streams, temporary;
};
