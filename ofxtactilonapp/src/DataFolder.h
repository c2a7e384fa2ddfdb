#pragma once
// The program's data folder (settings, control points, matrix): "data/" beside the
// executable, or $TACTILON_DATA. A fresh build has none, and every save would fail into it,
// so start-up makes it (with its missing parents) and says so in one line under "tactilon":
// "made the data folder "<path>"". A folder that cannot be made, or a path that names
// something else, is said once, with the reason; the program goes on, and each save that
// then fails says why as well.

#include <string>

// `root` as the data folder is kept, with or without its trailing separator. Returns whether
// the folder is there afterwards.
bool prepareDataFolder(const std::string& root);
