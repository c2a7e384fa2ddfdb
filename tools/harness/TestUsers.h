#pragma once
// The users a test run as root gives folders and files to, or becomes: root passes every
// permission check, so only what belongs to (or is done by) someone else shows what ownership
// alone must decide. Both are in every Debian system's user database, where their names are
// "daemon" and "nobody": what the program's messages name them ("daemon, uid 1").

#include <sys/types.h>

namespace test {

inline constexpr uid_t kDaemon = 1;
inline constexpr uid_t kNobody = 65534;

} // namespace test
