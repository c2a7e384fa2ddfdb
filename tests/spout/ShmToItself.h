#pragma once
// Held by a test that relies on what lives on the whole of /dev/shm: one that publishes a
// sender named to sort before every other (an empty receiver name joins the first live sender
// of the whole /dev/shm), one that makes an empty name choose among senders, or one that
// leaves another user's segment, which every listing of the senders reports.
//
//   test::ShmToItself shm;
//   ASSERT_TRUE(shm.held()) << shm.why();
//
// A program on a /dev/shm of its own (PrivateShm.h) shares it with nobody. Where it cannot
// have one and shares the machine's, ctest keeps these tests apart: each program names them
// in its ALONE_ON_SHM (cmake/Tactilon.cmake), and ctest never runs two tests of that lock
// beside each other. Nothing is taken here, no file is made and nothing is waited for, so no
// other run or user can hold a test up or leave anything behind that fails a later one.
// ctest tells each test how it was registered ($TACTILON_TEST_SHM: "alone" or "beside"); a
// test that relies on the whole /dev/shm but was registered beside the others is not held, so
// a test missing from its program's list fails wherever it runs, not only on a machine
// without a /dev/shm of its own. A program run by hand, outside ctest, holds it.

#include <cstdlib>
#include <string>

namespace test {

class ShmToItself {
public:
    // The registration as ctest tells it; null outside ctest.
    explicit ShmToItself(const char* registration = std::getenv("TACTILON_TEST_SHM")) {
        if (registration && std::string(registration) == "beside")
            reason = "this test relies on the whole of /dev/shm but runs beside the other tests: name it in "
                     "its program's ALONE_ON_SHM (cmake/Tactilon.cmake)";
    }

    bool held() const { return reason.empty(); }
    const std::string& why() const { return reason; }

private:
    std::string reason;
};

} // namespace test
