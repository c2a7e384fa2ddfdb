#pragma once
// Ctrl-C and SIGTERM as a request for a tool to stop at its next check, so it can still
// report what it has. The handlers restart nothing: a wait for data ends at once.

namespace tools {

void installStop();
bool stopRequested();

} // namespace tools
