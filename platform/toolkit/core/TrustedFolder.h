#pragma once
// A folder the program trusts, opened once, and the files in it: the one place that decides
// what a file is, whose files are taken and whether a link is followed, for every reader and
// writer of the program's files (the data folder's, ImGui's record, the shaders, the test
// video, the ground truth) and for the segments of the texture-sharing layer.
//
//   TrustedFolder data("/home/op/data");
//   if (!data.isTrusted()) ...data.refusal() says why, data.remedy() how to put it right...
//   ofFileContents settings = data.read("settings.xml", ofXml::maxFileBytes);
//   data.replace("settings.xml", ofBuffer(text), &why);
//
// The folder is opened once and judged on the open descriptor. A link on its path is followed
// when it belongs to the running user or root (the operator's choice) and has no other name,
// never when it belongs to another user, who could point it at any folder, also one only the
// running user may enter. Every later open, rename and removal happens relative to that
// descriptor (openat and its kin), so neither a folder swapped in above it nor another folder
// put at its path changes what is read or written.
//
// A private folder (the default) is trusted when it belongs to the running user or to root
// and no one else, neither its group nor other users, can write into it: the rule programs
// apply to the folders of their keys and configuration. A link in it is followed, by the same
// rule as on the folder's path, when a file is read; of its files only regular files of the
// running user or root are read.
// A shared folder is one that every user may write into and that is sticky, as the shared
// memory's is: no user can remove or rename another user's entries there, but anyone can put
// anything beside them. In it only the running user's own regular files are taken, and a link
// is never followed.
// In either, a file that its group or others may write is not taken, as a folder that they may
// write into is not: they could give it any content. An access control list grants nothing
// beyond these bits, since the group's bits of a file that has one show the list's mask.
//
// A folder below a trusted one is opened through that one's descriptor, a name at a time, and
// each folder on the way is judged as the first was (wherever a link the rule follows leads);
// below a folder that is not trusted, nothing is.
//
// A file is opened first, without waiting (O_NONBLOCK) and without becoming the controlling
// terminal (O_NOCTTY), and only then asked what it is (fstat): a name that is looked up and
// then opened could be swapped in between. Nothing is ever written through a link.
//
// Names are single names in the folder: one with a '/', "." or ".." is refused.
//
// Cost: an open and an fstat per file, the folder's descriptor held for the object's life.
// Nothing here logs: every refusal comes back in words for the caller's message.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "ofFileUtils.h"

class TrustedFolder {
public:
    enum class Sharing { Private, Shared };

    // What a name holds, opened for reading.
    struct Entry {
        enum class Found {
            Nothing,    // no entry under the name (also a link to nothing, where links are followed)
            Taken,      // a regular file that may be read: `fd` is open, read-only and non-blocking
            OtherUsers, // an entry of another user: a file, a link or anything else
            Unusable,   // an entry of the running user (or root) that is no regular file, a
                        // link where none is followed, or one that cannot be opened (`error`)
        };
        Found found = Found::Nothing;
        int fd = -1;
        // Of the descriptor; when nothing could be opened, of the entry itself, looked up only
        // to describe it.
        struct stat info {};
        int error = 0; // why the open failed; 0 when it did not

        Entry() = default;
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        ~Entry();
        // Hands the descriptor over to the caller, who closes it.
        int release();
    };

    // Not opened: trusts nothing.
    TrustedFolder() = default;
    explicit TrustedFolder(const std::string& path, Sharing sharing = Sharing::Private);
    // The folder at `below` (a relative path) of the folder `above`, opened through its
    // descriptor: trusted when `above` is and so is each folder on the way. Its path() is
    // "<above>/<below>".
    TrustedFolder(const TrustedFolder& above, const std::string& below);
    TrustedFolder(TrustedFolder&& other) noexcept;
    TrustedFolder& operator=(TrustedFolder&& other) noexcept;
    TrustedFolder(const TrustedFolder&) = delete;
    TrustedFolder& operator=(const TrustedFolder&) = delete;
    ~TrustedFolder();

    const std::string& path() const { return folderPath; }
    bool isTrusted() const { return trusted; }
    // Nothing is at the path, or something that is no folder.
    bool isMissing() const { return missing; }
    // Why it is not trusted: "it belongs to another user (daemon, uid 1)", "others can write
    // into it (mode 0777)", "there is no such folder", "its path leads through "/d/videos", and
    // others can write into it (mode 0777)", ...; empty when it is. Paths in it are as they
    // are: a console line shows it through ofPrintableText, as every reason given here.
    const std::string& refusal() const { return why; }
    // The commands that make it trusted, for a folder refused for its owner or its mode:
    // chown root "/tmp/q" && chmod go-w "/tmp/q" (of the folder on the way that was refused).
    // Empty for one whose path leads through a link of another user, where no command on a
    // folder makes that path safe, and for one below a folder that is not trusted.
    std::string remedy() const;
    // The open folder, -1 when it could not be opened.
    int descriptor() const { return fd; }
    // Whether `name` is one name in a folder: not empty, no '/', neither "." nor "..".
    static bool isName(const std::string& name);

    Entry open(const std::string& name) const;
    // Why an entry was not taken, for the operator: "no such file", "a file of another user
    // (daemon, uid 1)", "a file that others can write (mode 0666)", "a FIFO, not a regular
    // file" (`wanted` names what it must be), "no permission to read it", or why the folder is
    // not used.
    std::string whyNotTaken(const Entry& entry, const std::string& wanted = "a regular file") const;

    // The whole of a regular file, at most maxBytes, with the permission bits of the descriptor
    // it was read from. Only regular files are read: a folder, a FIFO, a device, a socket, a
    // file of another user, one that its group or others may write, or a link where none is
    // followed is refused without being read; so is a file bigger than the limit. A missing file, and every
    // file of a folder that is not there, is told apart from a refused one.
    ofFileContents read(const std::string& name, size_t maxBytes) const;

    // Replaces the file `name` with the buffer, as a whole or not at all (see ofBufferToFile).
    bool replace(const std::string& name, const ofBuffer& buffer, std::string* why) const;
    // The same with a copy of what was read (a backup): its bytes, and the permission bits of
    // the descriptor they were read from, so that the copy is never readable by more users
    // than the original.
    bool replace(const std::string& name, const ofFileContents& copied, std::string* why) const;

    // Opens `name` to write a stream of lines to, never through a link and never waiting (a
    // FIFO that no process reads is refused at once). Taken are: a regular file of the running
    // user with no other name, emptied first (made when missing, newFileMode()); a FIFO
    // of the running user; a character device (/dev/null, /dev/full, a terminal), which holds
    // no one's file. Its descriptor (write-only, non-blocking), or -1 with `why`.
    int openOutput(const std::string& name, std::string& why) const;

private:
    bool followsLinks() const { return sharing == Sharing::Private; }
    bool ownerTaken(uid_t owner) const;
    // Why nothing can be done in the folder: "the folder "/tmp/q" is not used: ...".
    std::string unusable() const;
    // The permission bits a save takes from what is at the name, if any; `problem` says why the
    // name cannot be replaced at all.
    bool modeToKeep(const std::string& name, mode_t& mode, std::string& problem) const;
    bool replaceWith(const std::string& name, const ofBuffer& buffer, const mode_t* mode,
                     std::string* why) const;

    // Keeps the folder open at `opened` when `refused` is empty, else closes it.
    void take(int opened, std::string refused);
    // Says why the folder could not be opened, from openat's error and the link it stopped at.
    void cannotOpen(int error, const struct stat& link);

    std::string folderPath;
    Sharing sharing = Sharing::Private;
    int fd = -1;
    bool trusted = false;
    bool missing = true;
    bool reachedThroughALink = false;
    // The folder whose owner or mode refused it; empty when no command on a folder helps.
    std::string remedyPath;
    std::string why = "no folder was opened";
};

// A path as its folder and the name in it: "data/settings.xml" is "data" and "settings.xml",
// "settings.xml" is "." and "settings.xml", "/w2c.txt" is "/" and "w2c.txt".
struct FolderAndName {
    std::string folder;
    std::string name;
};
FolderAndName splitFolderAndName(const std::string& path);

// What makeFolderPath came to.
struct FolderPathMaking {
    enum class Outcome {
        Reached,       // a folder is at the path: found there, or made
        NotAFolder,    // something that is no folder is at the path
        UntrustedLink, // the walk stopped at a link that is not followed
        Failed,        // a folder on the way could not be made or opened
    };
    Outcome outcome = Outcome::Failed;
    // The folder itself was made.
    bool made = false;
    // Unless reached: why not, as "its path leads through a link of another user (daemon,
    // uid 1), which is not followed", or as strerror says it.
    std::string why;
};

// Makes the folder at `path` and each missing folder above it, 0755 less the umask, walking the
// path as TrustedFolder does: nothing is made where a link that is not followed leads. Whether
// a folder that was reached may be used is TrustedFolder's to say.
FolderPathMaking makeFolderPath(const std::string& path);

// Why a file that its group or others may write is not taken: "a file that others can write
// (mode 0666)", "a file that its group can write (mode 0664)"; "" for one that only its owner
// may write. The group's bits of a file with an access control list are the list's mask.
std::string othersMayWrite(const struct stat& file);

// The permission bits a file made anew gets: 0644 less the umask, so that, like a folder made
// anew, it is writable by its owner alone whatever the umask would allow.
mode_t newFileMode();

// "daemon, uid 1", or "uid 1234" for a user the user database does not know.
std::string describeUser(uid_t uid);

// Why a link is not followed, for messages: "a link of another user (daemon, uid 1)", or "a
// link that has other names too (hard links)" for a link of the running user's or root's that
// another user may have given a second name.
std::string describeUntrustedLink(const struct stat& link);

// What an entry of this mode (st_mode) is, for messages: "a file", "a link", "a folder",
// "a FIFO", "a socket", "a device".
const char* entryKind(mode_t mode);
