#pragma once
// Where a soak run finds the program and the demo configuration when it is not told: beside
// the tool, as in a copy installed into one folder, or else in the folder above it, as in the
// build tree, where the tools lie in tools/ below the program and its demo/ (the build copies
// the source tree's demo/ there).

#include <string>

namespace soak {

// The folder of the running executable; empty when it cannot be told.
std::string toolFolder();

// `toolFolder`/`name` when it exists, else `toolFolder`/../`name` when that does; empty when
// neither does.
std::string besideTheTool(const std::string& toolFolder, const std::string& name);

} // namespace soak
