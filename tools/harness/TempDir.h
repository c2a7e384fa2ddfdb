#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. mkdtemp makes it exclusively (mode 0700), so no other user's file or link can
// be waiting in it.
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
