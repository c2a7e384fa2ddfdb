#pragma once
// A /dev/shm of the test program's own.
//
// Texture senders live under fixed names in /dev/shm: the tracking application's stages
// ("RAW", "RESULT", ...), the front end's "ofxTactilonApp", and whatever another suite or
// another user publishes. A test that shared the machine's /dev/shm would meet those: another
// user's file under "RAW" is refused (rightly) and the test would take that for its own
// failure, and a receiver with an empty name would join another suite's sender. So every test
// program enters a mount namespace of its own with an empty tmpfs on /dev/shm before its
// first test (TestMain.cpp); the processes it starts (tactilon, tactilon-send, the children
// that become another user) inherit it, and nothing it makes is seen outside it.
//
// This needs the right to mount (root, as in CI). Without it the program stays on the
// machine's /dev/shm, as a program of this layer normally does, and says so once on standard
// error; its tests then need a machine where no other run or user holds their names.

#include <string>

namespace test {

// Enters the private /dev/shm; must run while the process has one thread (mount namespaces
// cannot be entered by one thread of several). Returns false, with the reason, when the
// program stays on the machine's /dev/shm.
bool enterPrivateShm(std::string& why);

// Whether enterPrivateShm succeeded in this process (a forked child inherits it).
bool hasPrivateShm();

} // namespace test
