#pragma once
// Files and the data folder.
//
// Relative paths given to the program (settings files, control points) are resolved against
// the data folder: by default "data/" beside the executable; the program may set another root.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

class TrustedFolder;

void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();
// A relative path prefixed with the data folder; an absolute path unchanged. With absolute
// set, the result is made absolute (and canonical when it exists).
std::string ofToDataPath(const std::string& path, bool absolute = false);
// The data folder, opened at its first use after ofSetDataPathRoot and kept (TrustedFolder.h
// says when it is trusted). Every read and write of the file API whose path lies in it or
// below it ("<root>/<name>", "<root>/videos/<name>", as ofToDataPath makes them) happens
// relative to this one open folder, so a folder swapped in at its path, or above it, later
// changes nothing; a folder below it is reached through it, each folder on the way judged as
// the data folder is. A file in or below a data folder that is not trusted reads as missing,
// and no save goes there.
std::shared_ptr<const TrustedFolder> ofDataFolder();

// The whole of a file in memory.
class ofBuffer {
public:
    ofBuffer() = default;
    explicit ofBuffer(std::string bytes) : bytes(std::move(bytes)) {}
    const std::string& getText() const { return bytes; }
    const char* getData() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }

private:
    std::string bytes;
};

// [SECTION] Reading

// What reading a whole file found. Files are read from their folder by the rule of
// TrustedFolder.h (TrustedFolder::read), within the limit their reader gives, which no real
// file of its kind reaches. A missing file (also a link to nothing) is told from a refused
// one, since most readers pass over a missing file without a word.
struct ofFileContents {
    bool read = false;
    bool missing = false;
    // Missing because it is in the data folder and that folder is not used: the start has
    // said why, once, so a reader that would say a missing file says nothing of this one.
    bool inUnusedDataFolder = false;
    // When not read: what is wrong, as in "no such file", "a FIFO, not a regular file" or
    // "bigger than the limit of 4 MiB".
    std::string why;
    ofBuffer buffer;
    // When read: the permission bits of the descriptor it was read from.
    mode_t mode = 0;
};
ofFileContents ofReadFile(const std::string& path, size_t maxBytes);

// The file's bytes as ofReadFile reads them, or an empty buffer when it cannot; no message.
ofBuffer ofBufferFromFile(const std::string& path, size_t maxBytes);

// A file opened by the rules of ofReadFile, without a size limit, for a reader that reads it
// its own way (the video decoder): its descriptor, read-only (the caller closes it), or -1
// with `why` in ofReadFile's words, `wanted` naming what a file must be ("a FIFO, not a video
// file").
int ofOpenFile(const std::string& path, std::string& why, const std::string& wanted = "a regular file");

// A byte count as a limit is stated in messages: "64 KiB", "4 MiB".
std::string ofFileSizeText(size_t bytes);

// [SECTION] Writing

// Replaces the file at `path` with the buffer, as a whole or not at all, in its folder as
// TrustedFolder::replace does (TrustedFolder.h); the new file keeps the bits of the file it
// replaces, or gets a new file's. Returns whether it succeeded; on failure `why`, when given,
// names the step and the reason, as in "cannot write: File too large".
bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, std::string* why = nullptr);
// The same for a copy of what was read (a backup), as TrustedFolder::replaceWithCopy does: the
// new file takes the permission bits of the descriptor `copied` was read from, so that a copy
// is never readable by more users than the original.
bool ofCopyToFile(const std::string& path, const ofFileContents& copied, std::string* why);

namespace ofFilePath {
// The folder that holds the path, with a trailing separator. A relative path is first
// resolved against the data folder (when relativeToData) and made absolute.
std::string getEnclosingDirectory(const std::string& path, bool relativeToData = true);
std::string getAbsolutePath(const std::string& path, bool relativeToData = true);
std::string getFileName(const std::string& path);
std::string join(const std::string& a, const std::string& b);
bool isAbsolute(const std::string& path);
// The folder of the running executable, with a trailing separator.
std::string getCurrentExeDir();
} // namespace ofFilePath

namespace ofFile {
bool doesFileExist(const std::string& path, bool relativeToData = true);
bool removeFile(const std::string& path, bool relativeToData = true);
} // namespace ofFile

namespace of::priv {
// The folder a path of the file API lies in and its name there: the data folder (ofDataFolder)
// when the path lies directly in it, a folder below it reached through it when the path lies
// below it, else the path's own folder, opened for this one use.
struct PlacedFile {
    std::shared_ptr<const TrustedFolder> folder;
    std::string name;
    // The data folder, when the path lies in or below it; else null.
    std::shared_ptr<const TrustedFolder> dataFolder;
};
PlacedFile placeFile(const std::string& path);
// Why nothing of the file is read or saved when it lies in or below a data folder that is not
// used (which the start said once): "the data folder is not used: ..."; "" otherwise.
std::string unusedDataFolder(const PlacedFile& file);

// The text written as ofBufferToFile writes it; a failure gives one error line under the
// module: couldn't write "<path>" (<why>); whatever was there is left as it was.
bool writeFileOrLogError(const std::string& module, const std::string& path, const std::string& text);

// The same for the file `name` of a folder that is open already; the line names it as
// `shownPath`.
bool writeFileOrLogError(const std::string& module, const std::string& shownPath, const TrustedFolder& folder,
                         const std::string& name, const std::string& text);

// Where the 12 digits of a save's temporary name come from; null (the default) for the
// system's random source. Tests put a source of their own here to plant something at the
// very name a save is about to make.
extern std::function<std::string()> temporarySuffixSource;
// Called by a save's clean-up with the name of each leftover it is about to remove, once it
// holds the file locked and has checked it; null by default. Tests act here as another save
// would in that moment.
extern std::function<void(const std::string&)> leftoverRemovalHook;
// Called by a save with the name of its temporary file as soon as it is made and locked, before
// anything is written into it; null by default. Tests look at it here, as another user who
// watches the folder would.
extern std::function<void(const std::string&)> temporaryMadeHook;
} // namespace of::priv
