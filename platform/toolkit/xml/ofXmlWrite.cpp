#include "ofXmlWrite.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

std::string escape(const std::string& text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += attribute ? "&apos;" : "'";
            break;
        default:
            if (c < 32) {
                // Control characters (line breaks in a text among them) as references, so
                // that reading back gives the same bytes whatever the reader does with
                // white space.
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%02X;", c);
                out += ref;
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

// The parser drops a text that is nothing but white space (it takes it for indentation), so
// such a text is written as a CDATA section, which it keeps byte for byte.
bool onlyWhiteSpace(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool hasOwnText(const TiXmlElement& e) {
    for (const TiXmlNode* n = e.FirstChild(); n; n = n->NextSibling())
        if (n->ToText())
            return true;
    return false;
}

void writeNode(const TiXmlNode& node, int depth, bool inlined, std::string& out);

void writeStartTag(const TiXmlElement& e, std::string& out) {
    out += '<';
    out += e.ValueStr();
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
        out += ' ';
        out += a->NameTStr();
        out += "=\"";
        out += escape(a->ValueStr(), true);
        out += '"';
    }
}

void writeElement(const TiXmlElement& e, int depth, bool inlined, std::string& out) {
    writeStartTag(e, out);
    if (!e.FirstChild()) {
        out += " />";
        return;
    }
    out += '>';
    // Text is content: an element that holds any keeps all of its content on one line, so
    // no indentation creeps into its text.
    bool inlineChildren = inlined || hasOwnText(e);
    if (!inlineChildren)
        out += '\n';
    for (const TiXmlNode* n = e.FirstChild(); n; n = n->NextSibling())
        writeNode(*n, depth + 1, inlineChildren, out);
    if (!inlineChildren)
        out.append(size_t(depth) * 4, ' ');
    out += "</" + e.ValueStr() + ">";
}

void writeDeclaration(const TiXmlDeclaration& d, std::string& out) {
    out += "<?xml";
    auto attribute = [&](const char* name, const char* value) {
        if (value && *value)
            out += std::string(" ") + name + "=\"" + escape(value, true) + "\"";
    };
    attribute("version", d.Version());
    attribute("encoding", d.Encoding());
    attribute("standalone", d.Standalone());
    out += "?>";
}

void writeNode(const TiXmlNode& node, int depth, bool inlined, std::string& out) {
    if (!inlined)
        out.append(size_t(depth) * 4, ' ');
    if (const TiXmlElement* e = node.ToElement()) {
        writeElement(*e, depth, inlined, out);
    } else if (const TiXmlText* t = node.ToText()) {
        bool section = t->CDATA() || onlyWhiteSpace(t->ValueStr());
        out += section ? "<![CDATA[" + t->ValueStr() + "]]>" : escape(t->ValueStr(), false);
    } else if (const TiXmlComment* c = node.ToComment()) {
        out += "<!--" + c->ValueStr() + "-->";
    } else if (const TiXmlDeclaration* d = node.ToDeclaration()) {
        writeDeclaration(*d, out);
    } else if (const TiXmlUnknown* u = node.ToUnknown()) {
        out += "<" + u->ValueStr() + ">";
    }
    if (!inlined)
        out += '\n';
}

} // namespace

std::string ofXmlWrite(const TiXmlDocument& doc) {
    std::string out;
    for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling())
        writeNode(*n, 0, false, out);
    return out;
}
