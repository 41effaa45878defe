// Tag text (the rich-text markup of chat lines: a root element holding text
// and a few short tags with attributes) as a flat list of nodes in document
// order, read in one pass over the text without TinyXML.
//
// Chat text arrives many times a frame; TinyXML builds a node object, a
// string for each name and value and an attribute list per tag, and the
// guard walks the text once more before it to measure the nesting. The
// reader here takes the common well-formed subset itself (ASCII names,
// attributes in either quote, text, the five named entities), measures the
// nesting as it goes, and gives the same list TinyXML's document gives:
// texts with their white space condensed and trimmed (or kept) as TinyXML's
// setting says, entities read, UTF-8 passed through. For anything it is not
// sure of (a byte-order mark, a declaration, DOCTYPE, CDATA, a character
// reference, an unknown entity, a malformed or cut text, a text nested
// deeper or longer than the limits) it declines, and the caller parses with
// ParseXml and takes the document's nodes, which keeps every result and
// every error message the same. The fuzzing harness for tag text checks on
// every input that an accepted text gives the list TinyXML's document gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XmlGuard.h"

class TiXmlDocument;

namespace Glimmet {

struct TagNode {
  enum Kind : uint8_t { kOpen, kClose, kText };
  Kind kind = kText;
  // kOpen: the element's name; kText: the text as TinyXML's text node holds it.
  std::string_view text;
  // kOpen: its attributes are Attributes()[firstAttribute, firstAttribute + attributeCount),
  // and Nodes()[close] is its kClose.
  uint32_t firstAttribute = 0;
  uint32_t attributeCount = 0;
  uint32_t close = 0;
};

struct TagAttribute {
  std::string_view name;
  const char* value;  // 0-terminated
};

class TagTextReader {
 public:
  // How texts keep their white space: as TinyXML's setting says, or every
  // byte kept, a text of white space alone between two tags included
  // (TinyXML keeps that one in neither setting). With `AllKept` the nodes
  // are TinyXML's with white space kept, plus those blank texts.
  enum class WhiteSpace { AsTinyXml, AllKept };

  // Reads the `size` bytes at `text` (`text[size]` must be 0) when they lie
  // in the subset this reader is sure of, and TinyXML, given the same text
  // through ParseXml with `limits`, reads it without error (or finds it
  // empty). False, with no nodes, otherwise: the caller then parses with
  // ParseXml and calls Take. Declines any text unless `limits.m_Utf8`.
  // Texts point into `text` or into the reader; the nodes last while both
  // stay unchanged.
  bool Read(const char* text, size_t size, const XmlLimits& limits, WhiteSpace space = WhiteSpace::AsTinyXml);

  // The road for every other text: malformed UTF-8 made U+FFFD (when
  // `limits.m_Utf8`), ParseXml into `document`, and its nodes taken. False
  // when ParseXml refuses the text or TinyXML finds a fault, with the
  // reason (a fault's description, row and column) in `error`; a text
  // without any node holds nothing, which is no fault.
  bool Parse(TiXmlDocument& document, const std::string& text, const XmlLimits& limits, std::string& error);

  // The nodes of a document TinyXML built: its elements and texts (CDATA
  // included) in document order; comments, declarations and unknown markup
  // are left out. Texts point into the document, which must outlive their use.
  void Take(const TiXmlDocument& document);

  const std::vector<TagNode>& Nodes() const { return m_Nodes; }
  const std::vector<TagAttribute>& Attributes() const { return m_Attributes; }

  // The value of the attribute `name` of an element's kOpen node; null when
  // it has none.
  const char* Attribute(const TagNode& open, std::string_view name) const;

  // The nodes written out, one a line, with every text, name and value
  // quoted: what a test or the fuzzing harness compares and shows.
  std::string Outline() const;

 private:
  friend class TagTextScan;
  void Clear();
  // Ends the element whose kOpen is Nodes()[open] with a kClose.
  void Close(uint32_t open);

  std::vector<TagNode> m_Nodes;
  std::vector<TagAttribute> m_Attributes;
  // Texts that differ from their bytes (entities read, white space
  // condensed inside) and every attribute value, 0-terminated. Never longer
  // than the text read, so reserved once and never moved.
  std::string m_Store;
};

}  // namespace Glimmet
