#pragma once
// How deep TinyXML's recursive parser will nest when it reads a text, found without recursion,
// so that a hostile text can be refused before the parser spends its stack on it.
//
// The walk reads the text the way TinyXML does, with TinyXML's own pieces: its decision of what
// stands at a '<', its readers of comments, declarations, CDATA sections, unknown markup, text
// and attributes, and its name, white-space and string tests. Only the element, the construct
// TinyXML reads by recursion, is followed here, in the order TinyXML reads it (start tag,
// content, end tag). So the walk and the parser cannot disagree on where a construct ends: a
// processing instruction "<?x>", a "<!-->" or an unquoted attribute end where TinyXML ends
// them, and a closing tag before the root is unknown markup to both. A text that TinyXML
// refuses is followed up to the point where TinyXML stops reading it, since nothing after
// that point is ever parsed.

#include <tinyxml.h>

namespace of::priv {

// The deepest element level (the root element is level 1, a child of it level 2) that TinyXML
// reaches parsing the text in that encoding, or the first level above `limit`, where the walk
// stops. Every element counts, self-closing ones included: each is one more call deep in the
// parser. Linear in the length of the text; holds at most `limit` + 1 element names.
int xmlNestingDepth(const char* text, TiXmlEncoding encoding, int limit);

} // namespace of::priv
