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

// What reading a whole file found. Files are read from their folder by the rules of
// TrustedFolder.h: only regular files of the running user or root that no one else may write,
// in a folder that no one else can write (a link is followed to such a file); a folder, a
// FIFO, a device, a socket, a file of another user or one that its group or others may write
// is refused without being read, and a FIFO is never waited on; so is
// a file bigger than the limit its reader gives, which no real file of its kind reaches. A
// missing file (also a link to nothing) is told from a refused one, since most readers pass
// over a missing file without a word.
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

// Replaces the file at `path` with the buffer, as a whole or not at all, in a folder that is
// trusted (TrustedFolder.h):
// - the bytes go to a new file beside it, "<name>.tmp-" and 12 random hexadecimal digits,
//   made exclusively (never through a link, never over anything that is there), flushed to
//   the disk and renamed over the target; so a write that fails (a full disk, a file-size
//   limit, a read-only folder) or is cut short (a crash, a power cut) leaves the old file
//   whole;
// - what earlier saves of the same file left when they were cut short ("<name>.tmp" and a
//   process number, or a name of the form above that no running save holds) is removed
//   first, when it is a regular file of the running user; nothing else is;
// - a link at `path` is replaced by the new file, never written through: the file it points
//   to is left as it was. A folder, FIFO, device or socket there is not replaced: the write
//   fails;
// - the new file is the running user's and keeps the permission bits of the file it replaces
//   (of the one a link there points to), asked of a descriptor of that file, when that is a
//   regular file of the running user or root, less the write bits of its group and others:
//   what the program writes is writable by its owner alone, as a file that others may write
//   is not read. Else it gets 0644 less the umask (newFileMode);
// - the new file is readable and writable by its owner alone (0600) until it is written and
//   flushed: no other user can open it, and so none can hold it locked, whatever the umask. It
//   gets its final bits just before the rename.
// Returns whether it succeeded; on failure `why`, when given, names the step and the reason,
// as in "cannot write: File too large".
bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, std::string* why = nullptr);
// The same, for a copy of what was read (a backup): the new file takes the permission bits of
// the descriptor `copied` was read from, so that a copy is never readable by more users than
// the original.
bool ofBufferToFile(const std::string& path, const ofFileContents& copied, std::string* why);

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
