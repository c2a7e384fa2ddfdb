#pragma once
// An X server of one's own (Xvfb) for a program that a test or a tool starts itself, so that
// it waits for and takes that program's exit status, not a wrapper's. Xvfb picks a free
// display number by itself (-displayfd): two servers starting at once never pick the same one.
// The server ends with the object (and with the process that made it, should that die first).
// Like xvfb-run, it starts the server with an authorization cookie (MIT-MAGIC-COOKIE-1, 16
// random bytes) in a file of its own temporary folder, which only this user can read: only a
// client that presents the cookie may connect, so no other local user can send the server's
// windows keys or read its screen. Its clients find the file through XAUTHORITY.
//
//   test::VirtualDisplay display;
//   ASSERT_TRUE(display.started()) << display.error();
//   options.environment = display.environment();  // DISPLAY and XAUTHORITY, for the ChildProcess

#include <memory>
#include <string>
#include <vector>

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
    // The file that holds the cookie, for XAUTHORITY.
    std::string authority() const;
    // "DISPLAY=:N" and "XAUTHORITY=...": what a client of this server needs in its environment.
    std::vector<std::string> environment() const;
    // Why the server did not start: what it printed.
    std::string error() const;

private:
    TempDir folder; // the cookie and what the server prints
    std::unique_ptr<ChildProcess> server;
    std::string display;
    std::string authorityError; // why the cookie could not be written
};

} // namespace test
