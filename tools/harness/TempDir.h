#pragma once
// A fresh folder under the temporary folder, removed with everything in it when the object
// goes. mkdtemp makes it exclusively (mode 0700), so no other user's file or link can be
// waiting in it.
//
// The temporary folder is $TMPDIR only when no other user can change what is in it: it belongs
// to the running user or root and has no group or other write bit, sticky or not, and every
// folder above it belongs to one of them too and is either written by them alone or sticky
// (where no one can rename another's entry). Otherwise another user could swap the folder made
// in it for one of links, and what a test or a tool writes into its own folder would go where
// they like. Such a TMPDIR is said once on standard error and /tmp is used, the system's own
// folder for this; a TMPDIR that is no folder at all is refused (the constructor throws).
// scripts/temp-folder.sh follows the same rule for the scripts.
//
//   test::TempDir dir;
//   dir.write("settings.xml", "<ofxImGuiParameter/>");
//   options.folder = dir.path();  // for a ChildProcess

#include <string>

namespace test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    // path() joined with a relative name.
    std::string file(const std::string& name) const;
    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;

private:
    std::string dir;
};

} // namespace test
