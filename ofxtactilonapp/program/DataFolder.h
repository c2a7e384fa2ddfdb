#pragma once
// The program's data folder (settings, control points, matrix): "data/" beside the
// executable, or $TACTILON_DATA. It is made the toolkit's data folder and opened once, at
// start; every later read and write of its files, and of the files of the folders below it,
// happens relative to that open folder (ofDataFolder), so a folder swapped in at its path, or
// above it, changes nothing.
//
// A fresh build has none, and every save would fail into it, so start-up makes it (with its
// missing parents; the folder itself writable by its owner alone, whatever the umask) and says
// so in one line under "tactilon": "made the data folder "<path>"". A folder that cannot be
// made, or a path that names something else, is said once, with the reason; the program goes
// on, and each save that then fails says why as well.
//
// A folder is used only when it belongs to the running user or to root and no one else can
// write into it (TrustedFolder.h): another user's folder, or one that others may write into,
// could hand the program any settings (where TUIO goes, which video it plays) and take what it
// saves. Such a folder is refused in one error line that says why and how to put it right; the
// program then runs on its defaults, reads nothing from it or from any folder below it, and
// saves nothing there. The folder's path is shown through ofPrintableText.

#include <string>

// Makes `root` (with or without its trailing separator) the data folder and opens it. Returns
// whether it is there afterwards and may be used.
bool prepareDataFolder(const std::string& root);
