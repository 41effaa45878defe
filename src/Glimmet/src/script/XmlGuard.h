// The one way the engine parses an XML text from outside (script data, scene,
// armature, tile-map and interface files): TinyXML, behind a stated maximum
// size and element depth.
//
// TinyXML's parser, its destructor and every loader that walks a document
// recurse once per element level, so a deep enough document exhausts the
// thread's stack. ParseXml measures the depth first by walking the text
// exactly as TinyXML will (its own lexing routines for names, white space,
// attributes, text, comments, declarations and CDATA, the same encoding
// switch after a byte-order mark or declaration, the same place to stop at
// the first fault) without recursion, and only then lets TinyXML build the
// document. The fuzzing harness for XML checks on every input that the
// measured depth is the depth of the document TinyXML built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlDocument;

namespace Glimmet {

// Defaults for engine loaders: far above any real layout or scene file, far
// below what a pool thread's stack holds.
constexpr size_t kXmlDefaultMaxDepth = 256;
constexpr size_t kXmlDefaultMaxBytes = size_t(64) << 20;

struct XmlLimits {
  // Deepest element nesting accepted; the root element is at depth 1.
  size_t m_MaxDepth = kXmlDefaultMaxDepth;
  // Longest text accepted, in bytes.
  size_t m_MaxBytes = kXmlDefaultMaxBytes;
  // The text is UTF-8 whatever it declares (the caller made it so): read
  // character references and multi-byte characters as UTF-8.
  bool m_Utf8 = false;
  // Every node keeps its row and column, for a loader that names where a
  // node stands (a layout's warnings); the parse takes longer.
  bool m_Places = false;
};

enum class XmlParseStatus {
  Parsed,    // TinyXML read the text (a malformed one sets document.Error())
  TooLarge,  // refused: longer than m_MaxBytes
  TooDeep,   // refused: elements nest deeper than m_MaxDepth
};

// Parses the `size` bytes at `text` into `document` (emptied first) with
// TinyXML's default encoding detection (or as UTF-8, see XmlLimits). `text[size]` must be 0, as after
// std::string::data() and Lua strings; like TinyXML, the parse ends at the
// first 0 byte, and it never reads past `text[size]`. Parsed: the document holds what TinyXML read; a malformed
// text keeps the nodes before the fault and document.Error() is set, with
// the fault's row and column; the nodes of a well-formed text carry none
// unless the limits ask for places.
// TooLarge, TooDeep: the document stays empty and `error` (when given) says
// why. Never throws except std::bad_alloc.
XmlParseStatus ParseXml(TiXmlDocument& document, const char* text, size_t size, const XmlLimits& limits = XmlLimits(),
                        std::string* error = nullptr);

// The deepest element nesting ParseXml's TinyXML parse builds from the
// `size` bytes at `text` (`text[size]` must be 0; 0 for no element),
// measured without recursion.
// Stops, and returns a value above `stopAbove`, as soon as the nesting
// passes `stopAbove`.
size_t XmlElementDepth(const char* text, size_t size, size_t stopAbove = SIZE_MAX);

// The deepest element nesting of a built document, without recursion.
size_t XmlDocumentDepth(const TiXmlDocument& document);

}  // namespace Glimmet
