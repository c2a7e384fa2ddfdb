#pragma once
// Control-point files ("corners.xml") with a coordinate that holds no usable number, with the
// words that name it: the front end refuses each whole and keeps its points, and the
// touch-quality tool, which reads the same files, refuses to measure against them. The lists
// themselves are of a count the front end takes.

#include <string>
#include <vector>

namespace test {

struct BadCorners {
    std::string what;
    std::string file;
    // How the readers name the coordinate and its fault.
    std::string problem;
};

// `count` points on a square's corners and between them, with one X or Y text replaced.
inline std::string cornersWith(int count, const std::string& list, int index, const std::string& axis,
                               const std::string& text) {
    auto listOf = [&](const std::string& name) {
        std::string out = "<" + name + ">";
        for (int i = 0; i < count; ++i) {
            std::string x = std::to_string(100 + 200 * ((i / 2) % 2)),
                        y = std::to_string(100 + 200 * (((i + 1) / 2) % 2));
            if (name == list && i == index)
                (axis == "X" ? x : y) = text;
            out += "<PT><X>" + x + "</X><Y>" + y + "</Y></PT>";
        }
        return out + "</" + name + ">";
    };
    return "<CORNERS>" + listOf("SRC") + listOf("DST") + "</CORNERS>";
}

inline std::vector<BadCorners> badCoordinateFiles() {
    std::string nans = "<CORNERS>";
    for (const char* list : {"SRC", "DST"}) {
        nans += std::string("<") + list + ">";
        for (int i = 0; i < 1000; ++i)
            nans += "<PT><X>nan</X><Y>nan</Y></PT>";
        nans += std::string("</") + list + ">";
    }
    nans += "</CORNERS>";
    return {
        {"a word", cornersWith(4, "SRC", 1, "X", "junk"),
         "the X of point 2 in SRC holds \"junk\", not a number"},
        {"a word in DST", cornersWith(4, "DST", 3, "Y", "left"),
         "the Y of point 4 in DST holds \"left\", not a number"},
        {"1000 NaN points", nans, "the X of point 1 in SRC holds \"nan\", not a number"},
        {"infinity", cornersWith(5, "SRC", 4, "Y", "inf"),
         "the Y of point 5 in SRC holds \"inf\", not a number"},
        {"an empty X", cornersWith(4, "SRC", 0, "X", ""), "the X of point 1 in SRC holds \"\", not a number"},
        {"beyond a float", cornersWith(4, "DST", 0, "X", "1e39"),
         "the X of point 1 in DST holds \"1e39\", a number beyond a float's range"},
        {"beyond a double", cornersWith(4, "SRC", 2, "Y", "-1e999"),
         "the Y of point 3 in SRC holds \"-1e999\", a number beyond a float's range"},
        {"an escape sequence", cornersWith(4, "SRC", 0, "Y", "\x1b]0;owned\x07"),
         "the Y of point 1 in SRC holds \"\\x1B]0;owned\\x07\", not a number"},
    };
}

} // namespace test
