#pragma once
// Counts the look-ups of a user's name in the user database (getpwuid_r and getpwuid) that the
// program makes, so that a test can tell how often looking for senders asks the database.
// UserLookups.cpp replaces both functions in the program it is linked into and hands each call
// on to the system's own.

#include <cstdint>

namespace test {

// Look-ups of a user by uid since the program started.
uint64_t userLookups();

} // namespace test
