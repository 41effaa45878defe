#include "XmlGuard.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneStringUtil.h"

namespace Glimmet {

namespace {

const char kTooLarge[] = "XML text too large: ";
const char kTooDeep[] = "XML elements nested too deep: more than ";
const char kBytesAtMost[] = " bytes, at most ";
const char kBytesLimit[] = " bytes";
const char kLevelsLimit[] = " levels";

// TinyXML's own lexing routines (protected statics of its base class), so
// that the walk below reads every byte exactly as the parser reads it.
struct Lexer : TiXmlBase {
  using TiXmlBase::IsAlpha;
  using TiXmlBase::ReadName;
  using TiXmlBase::SkipWhiteSpace;
  using TiXmlBase::StringEqual;
};

// What TinyXML makes of the markup at `p` (its node identification).
enum class Markup { None, Declaration, Comment, Cdata, Unknown, Element };

Markup Identify(const char* p, TiXmlEncoding encoding) {
  p = Lexer::SkipWhiteSpace(p, encoding);
  if (!p || !*p || *p != '<') return Markup::None;
  if (Lexer::StringEqual(p, "<?xml", true, encoding)) return Markup::Declaration;
  if (Lexer::StringEqual(p, "<!--", false, encoding)) return Markup::Comment;
  if (Lexer::StringEqual(p, "<![CDATA[", false, encoding)) return Markup::Cdata;
  if (Lexer::StringEqual(p, "<!", false, encoding)) return Markup::Unknown;
  if (Lexer::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') return Markup::Element;
  return Markup::Unknown;
}

// Reads one node that holds no elements with TinyXML's own node parser; the
// node is thrown away. A declaration may switch the document's encoding.
const char* SkipLeaf(Markup markup, const char* p, TiXmlEncoding& encoding, bool topLevel) {
  switch (markup) {
    case Markup::Declaration: {
      TiXmlDeclaration declaration;
      p = declaration.Parse(p, nullptr, encoding);
      if (topLevel && encoding == TIXML_ENCODING_UNKNOWN) {
        const char* name = declaration.Encoding();
        if (*name == 0 || Lexer::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
            Lexer::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN))
          encoding = TIXML_ENCODING_UTF8;
        else
          encoding = TIXML_ENCODING_LEGACY;
      }
      return p;
    }
    case Markup::Comment: {
      TiXmlComment comment;
      return comment.Parse(p, nullptr, encoding);
    }
    case Markup::Cdata: {
      TiXmlText text("");
      text.SetCDATA(true);
      return text.Parse(p, nullptr, encoding);
    }
    default: {
      TiXmlUnknown unknown;
      return unknown.Parse(p, nullptr, encoding);
    }
  }
}

// Whether byte c reads as itself wherever TinyXML reads text (attribute
// values, element text): not the end of the text, not the start of an
// entity and not part of a multi-byte character, whose length TinyXML takes
// from its first byte.
inline bool IsPlainByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u != 0 && u != '&' && u < 0x80u;
}

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// TinyXML's white-space skipping: ASCII white space here (where every
// locale agrees with TinyXML's test), anything from a byte above 0x7F on
// (byte-order marks, other locales' spaces) through TinyXML itself.
inline const char* SkipSpace(const char* p, TiXmlEncoding encoding) {
  if (!p) return nullptr;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  return static_cast<unsigned char>(*p) < 0x7Fu ? p : Lexer::SkipWhiteSpace(p, encoding);
}

// A name as TinyXML reads it (a letter or '_', then letters, digits, '_',
// '-', '.' and ':'); a name with bytes above 0x7F (all letters to TinyXML)
// through TinyXML's own reader. The end of the name, which starts at `p`;
// null where no name starts.
const char* SkipName(const char* p, TiXmlEncoding encoding, std::string& scratch) {
  if (!IsAsciiLetter(*p) && *p != '_') return Lexer::ReadName(p, &scratch, encoding);
  const char* q = p + 1;
  while (IsAsciiLetter(*q) || (*q >= '0' && *q <= '9') || *q == '_' || *q == '-' || *q == '.' || *q == ':') ++q;
  return static_cast<unsigned char>(*q) < 0x7Fu ? q : Lexer::ReadName(p, &scratch, encoding);
}

// The common attribute, name="plain text" or name='plain text': the name
// read as above and the value as TinyXML reads plain bytes (each one
// itself, up to the quote). Where the attribute at `p` is that, the
// position after it, with the end of its name in `nameEnd`; null for any
// other attribute, which TinyXML's own attribute parser must then read.
const char* SkipPlainAttribute(const char* p, const char*& nameEnd, TiXmlEncoding encoding, std::string& scratch) {
  p = SkipName(p, encoding, scratch);
  if (!p || !*p) return nullptr;
  nameEnd = p;
  p = SkipSpace(p, encoding);
  if (!p || *p != '=') return nullptr;
  p = SkipSpace(p + 1, encoding);
  if (!p || (*p != '"' && *p != '\'')) return nullptr;
  const char quote = *p++;
  while (*p != quote) {
    if (!IsPlainByte(*p)) return nullptr;
    ++p;
  }
  return p + 1;
}

// Element text of plain bytes up to the next '<' (where TinyXML's text node
// ends, however it treats white space): that '<'; null for any other text.
const char* SkipPlainText(const char* p) {
  while (*p != '<') {
    if (!IsPlainByte(*p)) return nullptr;
    ++p;
  }
  return p;
}

// A stretch of the text (a name); the walk keeps these instead of copies.
struct Span {
  const char* begin;
  size_t size;
  bool operator==(const Span& other) const {
    return size == other.size && std::memcmp(begin, other.begin, size) == 0;
  }
};

// Walks one element and everything inside it, as TinyXML's element parser
// and its content reader do, with an explicit stack of the open elements'
// names instead of recursion. Null where TinyXML stops with an error (it
// then reads nothing more of the document), or once the nesting passes
// `stopAbove`. Plain attributes, plain text and ASCII names are stepped
// over without TinyXML's readers (which build what the walk throws away);
// anything else goes through them.
const char* WalkElement(const char* p, TiXmlEncoding encoding, size_t& deepest, size_t stopAbove) {
  const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
  std::vector<Span> open;  // names of the elements whose content is being read
  // Names of the element's attributes so far; compared like the parser
  // compares its own list.
  std::vector<Span> attributes;
  std::string scratch;
  TiXmlAttribute attribute;
  TiXmlText text("");
  for (;;) {
    // An element starts at p.
    deepest = std::max(deepest, open.size() + 1);
    if (deepest > stopAbove) return nullptr;
    p = SkipSpace(p, encoding);
    if (!p || !*p || *p != '<') return nullptr;
    p = SkipSpace(p + 1, encoding);
    const char* nameStart = p;
    p = SkipName(p, encoding, scratch);
    if (!p || !*p) return nullptr;
    const Span name{nameStart, size_t(p - nameStart)};
    attributes.clear();
    bool hasContent = false;
    for (;;) {
      p = SkipSpace(p, encoding);
      if (!p || !*p) return nullptr;
      if (*p == '/') {
        ++p;
        if (*p != '>') return nullptr;
        ++p;
        break;
      }
      if (*p == '>') {
        ++p;
        hasContent = true;
        break;
      }
      const char* attributeStart = p;
      const char* nameEnd = nullptr;
      if (const char* next = SkipPlainAttribute(p, nameEnd, encoding, scratch)) {
        p = next;
      } else {
        p = attribute.Parse(p, nullptr, encoding);
        nameEnd = attributeStart + attribute.NameTStr().size();
      }
      if (!p || !*p) return nullptr;
      // TinyXML refuses an attribute name given twice.
      const Span attributeName{attributeStart, size_t(nameEnd - attributeStart)};
      if (std::find(attributes.begin(), attributes.end(), attributeName) != attributes.end()) return nullptr;
      attributes.push_back(attributeName);
    }
    if (hasContent) open.push_back(name);

    // Content of the innermost open element, until a child element starts
    // (the outer loop takes it) or the end tag closes it.
    bool childStarts = false;
    while (!open.empty() && !childStarts) {
      const char* withWhiteSpace = p;
      p = SkipSpace(p, encoding);
      while (p && *p) {
        if (*p != '<') {
          const char* start = condensed ? p : withWhiteSpace;
          const char* next = SkipPlainText(start);
          p = next ? next : text.Parse(start, nullptr, encoding);
        } else if (p[1] == '/') {
          break;
        } else {
          const Markup markup = Identify(p, encoding);
          if (markup == Markup::None) return nullptr;
          if (markup == Markup::Element) {
            childStarts = true;
            break;
          }
          p = SkipLeaf(markup, p, encoding, false);
        }
        withWhiteSpace = p;
        p = SkipSpace(p, encoding);
      }
      if (childStarts) break;
      if (!p || !*p) return nullptr;
      // The end tag: "</" and the name, compared byte by byte up to the
      // text's end.
      const Span& endName = open.back();
      if (std::strncmp(p + 2, endName.begin, endName.size) != 0) return nullptr;
      p = SkipSpace(p + 2 + endName.size, encoding);
      if (!p || *p != '>') return nullptr;
      ++p;
      open.pop_back();
    }
    if (!childStarts) return p;  // the outermost element is closed
  }
}

size_t WalkDocument(const char* p, size_t stopAbove, TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN) {
  if (!p || !*p) return 0;
  if (Corvane::StringUtil::ByteOrderMarkLength(p, strnlen(p, 3)) != 0) encoding = TIXML_ENCODING_UTF8;
  size_t deepest = 0;
  p = Lexer::SkipWhiteSpace(p, encoding);
  while (p && *p) {
    const Markup markup = Identify(p, encoding);
    if (markup == Markup::None) break;
    if (markup == Markup::Element) {
      p = WalkElement(p, encoding, deepest, stopAbove);
    } else {
      p = SkipLeaf(markup, p, encoding, true);
    }
    p = Lexer::SkipWhiteSpace(p, encoding);
  }
  return deepest;
}

// TinyXML steps over a UTF-8 sequence by the length its lead byte names,
// even when the text ends inside it, and reads on from there: past the end
// of the caller's buffer. A text where that can happen (a lead byte among
// its last three bytes, or a 0 byte inside it, after which the parse would
// otherwise end) is parsed from a copy cut at the first 0 byte and followed
// by zeros, so that such a step lands on one.
constexpr size_t kPadding = 8;

bool NeedsPadding(const char* text, size_t size) {
  if (std::memchr(text, 0, size)) return true;
  for (size_t i = size > 3 ? size - 3 : 0; i < size; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0xC0u) return true;
  return false;
}

// The text the parse reads: `text` itself, or a padded copy in `copy`.
const char* SafeText(const char* text, size_t size, std::string& copy) {
  if (!NeedsPadding(text, size)) return text;
  const void* stop = std::memchr(text, 0, size);
  copy.assign(text, stop ? static_cast<const char*>(stop) - text : size);
  copy.append(kPadding, '\0');
  return copy.c_str();
}

}  // namespace

size_t XmlElementDepth(const char* text, size_t size, size_t stopAbove) {
  std::string copy;
  return WalkDocument(SafeText(text, size, copy), stopAbove);
}

size_t XmlDocumentDepth(const TiXmlDocument& document) {
  size_t deepest = 0;
  std::vector<std::pair<const TiXmlNode*, size_t>> stack{{&document, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      if (!child->ToElement()) continue;
      deepest = std::max(deepest, depth + 1);
      stack.emplace_back(child, depth + 1);
    }
  }
  return deepest;
}

XmlParseStatus ParseXml(TiXmlDocument& document, const char* text, size_t size, const XmlLimits& limits,
                        std::string* error) {
  document.Clear();
  document.ClearError();
  if (size > limits.m_MaxBytes) {
    if (error) *error = kTooLarge + std::to_string(size) + kBytesAtMost + std::to_string(limits.m_MaxBytes) + kBytesLimit;
    return XmlParseStatus::TooLarge;
  }
  std::string copy;
  const char* safe = SafeText(text, size, copy);
  const TiXmlEncoding encoding = limits.m_Utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN;
  if (WalkDocument(safe, limits.m_MaxDepth, encoding) > limits.m_MaxDepth) {
    if (error) *error = kTooDeep + std::to_string(limits.m_MaxDepth) + kLevelsLimit;
    return XmlParseStatus::TooDeep;
  }
  // TinyXML finds every node's row and column by stepping over each byte
  // again, a large share of its parse; unless the caller names places, only
  // an error's place is ever read. So the text is parsed without places,
  // and again with them, to the same document, only when it turns out to be
  // malformed.
  const int tabSize = document.TabSize();
  if (tabSize > 0 && !limits.m_Places) {
    document.SetTabSize(0);
    document.Parse(safe, nullptr, encoding);
    document.SetTabSize(tabSize);
    if (!document.Error()) return XmlParseStatus::Parsed;
    document.Clear();
    document.ClearError();
  }
  document.Parse(safe, nullptr, encoding);
  return XmlParseStatus::Parsed;
}

}  // namespace Glimmet
