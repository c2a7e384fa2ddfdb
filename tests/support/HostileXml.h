#pragma once
// XML texts made to get past a depth check that does not read markup the way the parser does.
// Each nests 40 000 elements deep (280 KB of "<a>" and "</a>"), enough to exhaust the stack of
// a recursive parser, or as deep as asked; a reader must refuse them all. Shared by the XML
// layer's tests, the settings file's tests and the seeds of the settings fuzzer.

#include <string>
#include <vector>

namespace test {

inline std::string repeated(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `levels` nested elements "a", closed again.
inline std::string nestedElements(int levels) {
    return repeated("<a>", levels) + repeated("</a>", levels);
}

struct HostileXml {
    std::string what;
    std::string text;
};

inline std::vector<HostileXml> deeplyNestedXml(int levels = 40000) {
    const std::string deep = nestedElements(levels);
    return {
        {"plain nesting", deep},
        // The parser ends "<?x" and "<?xml" at the first '>', not at "?>".
        {"processing instruction", "<?x>" + deep},
        {"declaration", "<?xml >" + deep + "?>"},
        // The parser reads a closing tag before the root as unknown markup: it closes nothing.
        {"closing tags before the root", repeated("</x>", levels * 3 / 2) + deep},
        // "<!-->" opens a comment that the next "-->" ends, hiding the closings between.
        {"closings in a comment opened by <!-->",
         "<r><!-->" + repeated("</r>", levels) + "-->" + deep + "</r>"},
        {"closings in a CDATA section", "<r><![CDATA[" + repeated("</r>", levels) + "]]>" + deep + "</r>"},
        {"closings in attribute values", "<r a='</r>' b=\"></r>\">" + deep + "</r>"},
        {"unknown markup", "<!x>" + deep},
    };
}

} // namespace test
