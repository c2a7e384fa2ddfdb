#pragma once
// An X server of one's own (Xvfb) for a program that a test or a tool starts itself, so that
// it waits for and takes that program's exit status, not a wrapper's. Xvfb picks a free
// display number by itself (-displayfd): two servers starting at once never pick the same one.
// The server ends with the object (and with the process that made it, should that die first).
//
//   test::VirtualDisplay display;
//   ASSERT_TRUE(display.started()) << display.error();
//   options.environment = {"DISPLAY=" + display.name()};  // for the ChildProcess

#include <memory>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"

namespace test {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool started() const { return !display.empty(); }
    // ":N", for DISPLAY.
    const std::string& name() const { return display; }
    // Why the server did not start: what it printed.
    std::string error() const;

private:
    TempDir log;
    std::unique_ptr<ChildProcess> server;
    std::string display;
};

} // namespace test
