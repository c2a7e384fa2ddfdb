#include "ofXmlParse.h"

#include <tinyxml.h>

#include "ofLog.h"
#include "ofXmlNesting.h"

namespace {

const std::string utf8Bom = "\xEF\xBB\xBF";

// The depth check reads in the same encoding as the parser.
constexpr TiXmlEncoding parseEncoding = TIXML_ENCODING_LEGACY;

// TinyXML calls every text that does not begin with markup "document empty"; this says which
// it is, and how the text begins when it is not empty. "" when it does begin with markup.
std::string withoutMarkup(const std::string& text) {
    if (text.empty())
        return "not well-formed: it is empty";
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return "not well-formed: it holds nothing but white space";
    if (text[start] == '<')
        return "";
    return "not well-formed: it begins with \"" + of::priv::logExcerpt(text.substr(start)) +
           "\", where XML begins with \"<\"";
}

} // namespace

std::string ofXmlParseGuarded(const std::string& input, TiXmlDocument& doc) {
    std::string text = input.compare(0, utf8Bom.size(), utf8Bom) == 0 ? input.substr(utf8Bom.size()) : input;
    if (text.find('\0') != std::string::npos)
        return "not well-formed: the text holds a zero byte";

    bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    bool tooDeep = of::priv::xmlNestingDepth(text.c_str(), parseEncoding, ofXmlMaxDepth) > ofXmlMaxDepth;
    const char* end = tooDeep ? nullptr : doc.Parse(text.c_str(), nullptr, parseEncoding);
    TiXmlBase::SetCondenseWhiteSpace(condensed);

    if (tooDeep)
        return "not well-formed or too deep: elements nest deeper than " + std::to_string(ofXmlMaxDepth) +
               " levels";
    if (doc.Error()) {
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
            if (std::string problem = withoutMarkup(text); !problem.empty())
                return problem;
        return "not well-formed: " + std::string(doc.ErrorDesc()) + " at line " +
               std::to_string(doc.ErrorRow()) + ", column " + std::to_string(doc.ErrorCol());
    }
    if (end && text.find_first_not_of(" \t\r\n", size_t(end - text.c_str())) != std::string::npos)
        return "not well-formed: text after the root element";
    return "";
}
