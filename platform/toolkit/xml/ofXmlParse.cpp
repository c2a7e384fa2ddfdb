#include "ofXmlParse.h"

#include <tinyxml.h>

namespace {

const std::string utf8Bom = "\xEF\xBB\xBF";

// Walks the markup without building anything and tells whether elements nest deeper than
// the limit. Comments, CDATA sections, declarations and quoted attribute values are skipped
// so that their contents do not count.
bool nestsDeeperThan(const std::string& text, int limit) {
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](const char* terminator) {
        size_t end = text.find(terminator, i);
        i = end == std::string::npos ? text.size() : end + std::char_traits<char>::length(terminator);
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            skipPast("?>");
        } else if (text.compare(i, 2, "<!") == 0) {
            skipPast(">");
        } else if (text.compare(i, 2, "</") == 0) {
            --depth;
            skipPast(">");
        } else {
            char quote = 0;
            char previous = 0;
            for (++i; i < text.size(); ++i) {
                char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                previous = c;
            }
            ++i;
            if (previous != '/' && ++depth > limit)
                return true;
        }
    }
    return false;
}

} // namespace

std::string ofXmlParseGuarded(const std::string& input, TiXmlDocument& doc) {
    std::string text = input.compare(0, utf8Bom.size(), utf8Bom) == 0 ? input.substr(utf8Bom.size()) : input;
    if (text.find('\0') != std::string::npos)
        return "not well-formed: the text holds a zero byte";
    if (nestsDeeperThan(text, ofXmlMaxDepth))
        return "not well-formed or too deep: elements nest deeper than " + std::to_string(ofXmlMaxDepth) +
               " levels";

    bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    const char* end = doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlBase::SetCondenseWhiteSpace(condensed);

    if (doc.Error())
        return "not well-formed: " + std::string(doc.ErrorDesc()) + " at line " +
               std::to_string(doc.ErrorRow()) + ", column " + std::to_string(doc.ErrorCol());
    if (end && text.find_first_not_of(" \t\r\n", size_t(end - text.c_str())) != std::string::npos)
        return "not well-formed: text after the root element";
    return "";
}
