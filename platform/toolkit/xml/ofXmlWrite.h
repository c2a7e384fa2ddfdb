#pragma once
// The text of a TinyXML document as every XML file of the program is written, whichever
// interface (ofXml, ofxXmlSettings) holds the document.
//
// One node per line, indented by four spaces per level, without an XML declaration of its
// own (one the document holds is written again); an empty element as "<name />".
// An element with text of its own keeps its whole content on its line, so that no
// indentation joins the text and it reads back unchanged; a text of white space alone is
// written as a CDATA section, which the parser keeps instead of taking it for indentation.
// Markup characters, and in attributes the quotes, become entity references, control
// characters numeric ones; attribute values stand in double quotes.
//
// TinyXML's own printer (TiXmlPrinter) lays out elements and their texts the same; it is not
// used because it parts from these rules where they matter: it writes a text beside other
// nodes on a line of its own, indented, and a text of white space alone bare, which both read
// back as another text; and it writes quotes in a text as references, an attribute value
// holding a double quote in single quotes and a blank before the "?>" of a declaration, so a
// file read and written again would change where nothing did.

#include <string>

class TiXmlDocument;

std::string ofXmlWrite(const TiXmlDocument& doc);
