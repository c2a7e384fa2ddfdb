// Every test program's main: a /dev/shm of its own (PrivateShm.h), then GoogleTest.

#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrivateShm.h"

int main(int argc, char** argv) {
    std::string why;
    if (!test::enterPrivateShm(why))
        std::fprintf(stderr, "the tests share the machine's /dev/shm (%s)\n", why.c_str());
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
