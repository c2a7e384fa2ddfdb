#pragma once
// The far ends of the sender in the tests: a UDP socket of the test's own on a free loopback
// port, and Debian's oscdump (liblo) run as a child process whose printed lines the tests
// read. Reads wait at most a few seconds for data and report "nothing" instead of hanging;
// the tests check what arrives, never how fast.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace osctest {

// A UDP port on 127.0.0.1 that was free a moment ago (the kernel's choice); another process
// on the machine may take it before the caller does.
int freeUdpPort();

class UdpReceiver {
public:
    UdpReceiver(); // bound to 127.0.0.1 on a port of the kernel's choice
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    int port() const { return boundPort; }
    // The next datagram, or nothing when none comes within the wait.
    std::optional<std::vector<char>> receive(int waitMs = 3000);
    // The datagrams already waiting, without waiting for more.
    std::vector<std::vector<char>> drain();

private:
    int fd = -1;
    int boundPort = 0;
};

// oscdump listening on a UDP port, its standard output read line by line.
class OscDump {
public:
    // oscdump on a free port, seen to listen there: a port free when chosen may be taken by
    // another process on the machine (another suite) before oscdump binds it, and oscdump then
    // ends at once, so it is tried on another until a probe datagram shows. Null when none
    // worked (or oscdump cannot be run).
    static std::unique_ptr<OscDump> listening();

    explicit OscDump(int port);
    ~OscDump();
    OscDump(const OscDump&) = delete;
    OscDump& operator=(const OscDump&) = delete;

    bool started() const;
    int port() const { return boundPort; }
    // The next printed line, or nothing when none comes within the wait. The wait is long:
    // oscdump is another process, which a loaded machine may hold back for seconds.
    std::optional<std::string> readLine(int waitMs = 30000);

private:
    test::TempDir printed;
    int boundPort = 0;
    std::unique_ptr<test::ChildProcess> child;
    size_t consumed = 0; // bytes of its output already returned as lines
};

} // namespace osctest
