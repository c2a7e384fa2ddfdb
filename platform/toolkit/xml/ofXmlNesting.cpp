#include "ofXmlNesting.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace of::priv {

namespace {

// A document only in name: deriving from TinyXML's node classes gives access to the pieces
// its parser is made of (Identify and the static name, white-space and string tests). Nodes
// that Identify makes are parented to it, so their readers report errors here, unseen.
class NestingWalk : public TiXmlDocument {
public:
    NestingWalk(TiXmlEncoding encoding, int limit) : encoding(encoding), limit(limit) {}

    int run(const char* text) {
        const char* p = SkipWhiteSpace(text, encoding);
        while (p && *p && deepest <= limit) {
            if (open.empty()) {
                // The document level: one node after another, white space between them.
                p = readNode(p);
                if (p && open.empty())
                    p = SkipWhiteSpace(p, encoding);
            } else {
                p = readContent(p);
            }
        }
        return deepest;
    }

private:
    // Each reader returns where TinyXML goes on reading, or null where it stops (nothing that
    // it can read, or an error).

    // One step of an element's content: text, the element's end tag, or a node.
    const char* readContent(const char* p) {
        const char* text = p; // white space is kept: the text starts here
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p)
            return nullptr;
        if (*p != '<') {
            TiXmlText node("");
            return node.Parse(text, nullptr, encoding);
        }
        if (StringEqual(p, "</", false, encoding))
            return readEndTag(p);
        return readNode(p);
    }

    const char* readNode(const char* p) {
        std::unique_ptr<TiXmlNode> node(Identify(p, encoding));
        if (!node)
            return nullptr;
        if (!node->ToElement())
            return node->Parse(p, nullptr, encoding);
        return readStartTag(p);
    }

    // An element's name and attributes. The element is one level deeper from here on, whether
    // its tag turns out to be well-formed or not.
    const char* readStartTag(const char* p) {
        deepest = std::max(deepest, int(open.size()) + 1);
        p = SkipWhiteSpace(p, encoding);
        if (!p || *p != '<')
            return nullptr;
        std::string name;
        p = ReadName(SkipWhiteSpace(p + 1, encoding), &name, encoding);
        while (p && *p) {
            p = SkipWhiteSpace(p, encoding);
            if (!p || !*p)
                return nullptr;
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                open.push_back(name);
                return p + 1;
            }
            TiXmlAttribute attribute;
            p = attribute.Parse(p, nullptr, encoding);
        }
        return nullptr;
    }

    // "</name", white space, '>': anything else ends TinyXML's reading with an error.
    const char* readEndTag(const char* p) {
        const std::string endTag = "</" + open.back();
        if (!StringEqual(p, endTag.c_str(), false, encoding))
            return nullptr;
        p = SkipWhiteSpace(p + endTag.size(), encoding);
        if (!p || *p != '>')
            return nullptr;
        open.pop_back();
        return p + 1;
    }

    TiXmlEncoding encoding;
    int limit;
    int deepest = 0;
    // The names of the elements whose content is being read, outermost first.
    std::vector<std::string> open;
};

} // namespace

int xmlNestingDepth(const char* text, TiXmlEncoding encoding, int limit) {
    return NestingWalk(encoding, limit).run(text);
}

} // namespace of::priv
