#include "TagTextReader.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CorvaneConverter.h"
#include "CorvaneStringUtil.h"

namespace Glimmet {

namespace {

const char kRowAt[] = " (row ";
const char kColumnAt[] = ", column ";
const char kPlaceEnd[] = ")";

// Byte classes of the scan. Plain bytes read as themselves wherever TinyXML
// reads text: everything below 0x80 but the end of the text, white space,
// '<' and '&'.
enum : uint8_t { kPlain = 1, kSpace = 2, kNameStart = 4, kName = 8 };

constexpr uint8_t ClassOf(unsigned c) {
  uint8_t bits = 0;
  // TinyXML's white space (isspace), the same in every locale below 0x80.
  const bool space = c == ' ' || (c >= '\t' && c <= '\r');
  if (space) bits |= kSpace;
  if (c != 0 && c < 0x80 && !space && c != '<' && c != '&') bits |= kPlain;
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter || c == '_') bits |= kNameStart;
  if (letter || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':') bits |= kName;
  return bits;
}

struct ByteClasses {
  uint8_t bits[256] = {};
  constexpr ByteClasses() {
    for (unsigned c = 0; c < 256; ++c) bits[c] = ClassOf(c);
  }
};
constexpr ByteClasses kClasses;

inline bool Is(char c, uint8_t bit) { return (kClasses.bits[static_cast<unsigned char>(c)] & bit) != 0; }

#if defined(__SSE2__)
// The byte classes of sixteen bytes at once, one bit a byte.
struct Bytes16 {
  explicit Bytes16(const char* p) : v(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) {}
  unsigned Equal(char c) const { return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))); }
  // kSpace: ' ' and '\t' to '\r'.
  unsigned Space() const {
    const __m128i fromTab = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8('\r' - '\t')), fromTab);
    return unsigned(_mm_movemask_epi8(control)) | Equal(' ');
  }
  // kPlain: 1 to 0x7F, neither white space nor '<' nor '&'.
  unsigned Plain() const {
    const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_setzero_si128())));
    return ascii & ~(Space() | Equal('<') | Equal('&'));
  }
  __m128i v;
};
#endif

// One of the five entities TinyXML reads by name at `p` (an '&'): its
// character, with its length in `length`; 0 for anything else (character
// references and unknown names, which TinyXML reads its own way).
char NamedEntity(const char* p, size_t& length) {
  struct Entity {
    const char* text;
    size_t length;
    char character;
  };
  static constexpr Entity kEntities[] = {
      {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
  };
  for (const Entity& entity : kEntities) {
    // strncmp stops at the text's end.
    if (std::strncmp(p, entity.text, entity.length) == 0) {
      length = entity.length;
      return entity.character;
    }
  }
  return 0;
}

}  // namespace

// One pass over the text, as TinyXML's document, element, attribute and text
// parsers read it, with an explicit stack of the open elements. Every step
// answers false where the text leaves the subset (or ends too soon).
class TagTextScan {
 public:
  TagTextScan(TagTextReader& out, const char* text, size_t size, size_t maxDepth, bool allKept)
      : m_Out(out),
        m_P(text),
        m_End(text + size),
        m_Size(size),
        m_MaxDepth(maxDepth),
        m_Condense(!allKept && TiXmlBase::IsWhiteSpaceCondensed()),
        m_KeepBlank(allKept) {}

  // TinyXML's document: markup after white space, until the text ends or
  // anything else starts (which TinyXML leaves unread).
  bool Document() {
    if (!SkipSpace()) return false;
    while (*m_P == '<') {
      if (IsComment(m_P)) {
        if (!SkipComment()) return false;
      } else if (Is(m_P[1], kNameStart)) {
        if (!Elements()) return false;
      } else {
        return false;
      }
      if (!SkipSpace()) return false;
    }
    return true;
  }

 private:
  static bool IsComment(const char* p) { return p[1] == '!' && p[2] == '-' && p[3] == '-'; }

  // TinyXML keeps a comment's bytes as they are up to the first "-->".
  bool SkipComment() {
    const char* end = std::strstr(m_P + 4, "-->");
    if (!end) return false;
    m_P = end + 3;
    return true;
  }

  // TinyXML's white-space skipping. Past ASCII white space, it would also
  // step over three characters (U+FEFF, U+FFFE, U+FFFF) and whatever the
  // locale counts as space above 0x7F; the scan leaves such texts.
  bool SkipSpace() {
    while (Is(*m_P, kSpace)) ++m_P;
    return static_cast<unsigned char>(*m_P) < 0x80u || Utf8Length(m_P) != 0;
  }

  // The length of the UTF-8 character at `p` (a byte above 0x7F) when it is
  // well-formed (as Corvane::StringUtil::IsValidUtf8 wants it, so the
  // caller's repair of malformed text leaves it alone), TinyXML steps over
  // it by that length, and no white-space test of TinyXML's takes it; 0
  // otherwise. Reads no further than the first byte that does not fit.
  size_t Utf8Length(const char* at) {
    if (!HighBytesAreNoSpace()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    const unsigned lead = p[0];
    size_t length;
    unsigned low = 0x80u, high = 0xBFu;
    if (lead < 0xC2u) return 0;
    if (lead < 0xE0u) {
      length = 2;
    } else if (lead < 0xF0u) {
      length = 3;
      if (lead == 0xE0u) low = 0xA0u;   // overlong
      if (lead == 0xEDu) high = 0x9Fu;  // surrogates
    } else if (lead < 0xF5u) {
      length = 4;
      if (lead == 0xF0u) low = 0x90u;   // overlong
      if (lead == 0xF4u) high = 0x8Fu;  // beyond U+10FFFF
    } else {
      return 0;
    }
    if (p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
      if ((p[i] & 0xC0u) != 0x80u) return 0;
    if (TiXmlBase::utf8ByteTable[lead] != int(length)) return 0;
    // U+FEFF, U+FFFE and U+FFFF: TinyXML's white-space skipping takes them.
    if (lead == 0xEFu && ((p[1] == 0xBBu && p[2] == 0xBFu) || (p[1] == 0xBFu && p[2] >= 0xBEu))) return 0;
    return length;
  }

  // TinyXML tests white space with isspace, which a locale may answer yes
  // for a byte above 0x7F; asked once per text, at its first such byte.
  bool HighBytesAreNoSpace() {
    if (!m_HighBytesChecked) {
      m_HighBytesChecked = true;
      for (int c = 0x80; c < 0x100; ++c)
        if (std::isspace(c)) m_HighBytesSpace = true;
    }
    return !m_HighBytesSpace;
  }

  // A name as TinyXML reads it, from a letter or '_' at the current byte.
  // TinyXML takes every byte from 0x7F up as a letter: the scan leaves such
  // names.
  bool Name(std::string_view& name) {
    const char* start = m_P;
    if (!Is(*m_P, kNameStart)) return false;
    ++m_P;
    while (Is(*m_P, kName)) ++m_P;
    if (static_cast<unsigned char>(*m_P) >= 0x7Fu) return false;
    name = std::string_view(start, size_t(m_P - start));
    return true;
  }

  // The elements from the one at the current '<' to its end: TinyXML's
  // element parser and its content reader, the open elements on a stack
  // instead of recursion.
  bool Elements() {
    std::vector<TagNode>& nodes = m_Out.m_Nodes;
    for (;;) {
      // An element starts at the '<'.
      if (m_Open.size() + 1 > m_MaxDepth) return false;
      ++m_P;
      TagNode open;
      open.kind = TagNode::kOpen;
      if (!Name(open.text)) return false;
      open.firstAttribute = uint32_t(m_Out.m_Attributes.size());
      bool hasContent = false;
      for (;;) {
        if (!SkipSpace()) return false;
        if (*m_P == '/') {
          if (m_P[1] != '>') return false;
          m_P += 2;
          break;
        }
        if (*m_P == '>') {
          ++m_P;
          hasContent = true;
          break;
        }
        if (!Attribute(open.firstAttribute)) return false;
      }
      open.attributeCount = uint32_t(m_Out.m_Attributes.size() - open.firstAttribute);
      nodes.push_back(open);
      if (hasContent)
        m_Open.push_back(uint32_t(nodes.size() - 1));
      else
        m_Out.Close(uint32_t(nodes.size() - 1));

      // The content of the innermost open element, until a child element
      // starts or the outermost one ends.
      for (;;) {
        if (m_Open.empty()) return true;
        const char* withSpace = m_P;
        if (!SkipSpace()) return false;
        if (*m_P != '<') {
          if (!Text(m_Condense ? m_P : withSpace)) return false;
          continue;
        }
        if (m_KeepBlank && m_P != withSpace) {
          TagNode blank;
          blank.text = std::string_view(withSpace, size_t(m_P - withSpace));
          m_Out.m_Nodes.push_back(blank);
        }
        if (m_P[1] == '/') {
          if (!EndTag()) return false;
        } else if (IsComment(m_P)) {
          if (!SkipComment()) return false;
        } else if (Is(m_P[1], kNameStart)) {
          break;
        } else {
          return false;
        }
      }
    }
  }

  // "</", the innermost open element's name, white space and '>'.
  bool EndTag() {
    const std::string_view name = m_Out.m_Nodes[m_Open.back()].text;
    if (std::strncmp(m_P + 2, name.data(), name.size()) != 0) return false;
    m_P += 2 + name.size();
    if (!SkipSpace() || *m_P != '>') return false;
    ++m_P;
    m_Out.Close(m_Open.back());
    m_Open.pop_back();
    return true;
  }

  // A text or value being read: its bytes where they stand until an
  // entity or a condensed run of white space makes it differ; from then
  // on in the store from `storeStart`, with the bytes from `stretch` on
  // still to be appended.
  struct Reading {
    std::string* store = nullptr;
    size_t storeStart = 0;
    const char* stretch;
  };

  // The bytes up to `upTo` and then `character` in the store, the bytes
  // from `resume` on still to come.
  void Replace(Reading& reading, const char* upTo, char character, const char* resume) {
    if (!reading.store) {
      reading.store = &Store();
      reading.storeStart = reading.store->size();
    }
    reading.store->append(reading.stretch, size_t(upTo - reading.stretch));
    *reading.store += character;
    reading.stretch = resume;
  }

  // Steps over the entity (read into the store) or the UTF-8 character at
  // the current byte; false for anything else, the text's end among them.
  bool EntityOrCharacter(Reading& reading) {
    if (*m_P == '&') {
      size_t length = 0;
      const char character = NamedEntity(m_P, length);
      if (!character) return false;
      Replace(reading, m_P, character, m_P + length);
      m_P += length;
      return true;
    }
    if (*m_P == 0) return false;
    const size_t length = Utf8Length(m_P);
    m_P += length;
    return length != 0;
  }

  // name="value" or name='value', the name new to the element: the value
  // into the store with its entities read, 0-terminated.
  bool Attribute(uint32_t firstOfElement) {
    TagAttribute attribute;
    if (!Name(attribute.name)) return false;
    if (!SkipSpace() || *m_P != '=') return false;
    ++m_P;
    if (!SkipSpace()) return false;
    const char quote = *m_P;
    if (quote != '"' && quote != '\'') return false;
    ++m_P;
    Reading reading;
    reading.stretch = m_P;
    for (;;) {
      m_P = SkipValueRun(m_P, quote);
      if (*m_P == quote) break;
      if (!EntityOrCharacter(reading)) return false;
    }
    Replace(reading, m_P, '\0', m_P + 1);
    ++m_P;
    attribute.value = reading.store->data() + reading.storeStart;
    std::vector<TagAttribute>& attributes = m_Out.m_Attributes;
    // TinyXML refuses a name given twice.
    for (size_t i = firstOfElement; i < attributes.size(); ++i)
      if (attributes[i].name == attribute.name) return false;
    attributes.push_back(attribute);
    return true;
  }

  // From `p` on, the bytes a text's loop steps over one at a time with
  // nothing else to do: plain bytes, and white space when it is kept, or a
  // lone space before a plain byte when it is condensed. Sixteen at a time
  // while they lie before the text's end.
  const char* SkipRun(const char* p) const {
#if defined(__SSE2__)
    while (m_End - p >= 16) {
      const Bytes16 bytes(p);
      // Sixteen more bytes from p + 1: their last is at most the end's 0.
      const unsigned run = m_Condense ? bytes.Plain() | (bytes.Equal(' ') & Bytes16(p + 1).Plain())
                                      : bytes.Plain() | bytes.Space();
      if (run != 0xFFFFu) return p + __builtin_ctz(~run);
      p += 16;
    }
#endif
    for (;; ++p) {
      if (Is(*p, kPlain)) continue;
      if (m_Condense ? *p == ' ' && Is(p[1], kPlain) : Is(*p, kSpace)) continue;
      return p;
    }
  }

  // From `p` on, the bytes of a value in `quote`s that stand for
  // themselves: a value keeps its white space, and '<' is no markup in it.
  // Sixteen at a time while they lie before the text's end.
  const char* SkipValueRun(const char* p, char quote) const {
#if defined(__SSE2__)
    while (m_End - p >= 16) {
      const Bytes16 bytes(p);
      const unsigned run = (bytes.Plain() | bytes.Space() | bytes.Equal('<')) & ~bytes.Equal(quote);
      if (run != 0xFFFFu) return p + __builtin_ctz(~run);
      p += 16;
    }
#endif
    while (*p != quote && (Is(*p, kPlain | kSpace) || *p == '<')) ++p;
    return p;
  }

  // A text up to the next '<', from `start`: with white space condensed
  // (runs as one space, none at either end; the scan starts past the
  // leading run) or kept, as TinyXML's setting says, and entities read.
  bool Text(const char* start) {
    Reading reading;
    reading.stretch = start;
    const char* end;  // the end of the text's bytes
    m_P = start;
    for (;;) {
      m_P = SkipRun(m_P);
      const char c = *m_P;
      if (c == '<') {
        end = m_P;
        break;
      } else if (!Is(c, kSpace)) {
        if (!EntityOrCharacter(reading)) return false;
      } else if (!m_Condense) {
        ++m_P;
      } else {
        const char* run = m_P;
        while (Is(*m_P, kSpace)) ++m_P;
        if (*m_P == '<') {
          end = run;
          break;
        }
        if (m_P - run > 1 || c != ' ') Replace(reading, run, ' ', m_P);
      }
    }
    TagNode text;
    if (reading.store) {
      reading.store->append(reading.stretch, size_t(end - reading.stretch));
      text.text = std::string_view(reading.store->data() + reading.storeStart, reading.store->size() - reading.storeStart);
    } else {
      text.text = std::string_view(start, size_t(end - start));
    }
    m_Out.m_Nodes.push_back(text);
    return true;
  }

  // Reserved at its first use for the whole text, which nothing stored
  // outgrows (quotes and entities take more bytes than they store, a run
  // of white space at least the one space): texts and values keep their
  // places.
  std::string& Store() {
    std::string& store = m_Out.m_Store;
    if (store.capacity() < m_Size + 1) store.reserve(m_Size + 1);
    return store;
  }

  TagTextReader& m_Out;
  const char* m_P;
  // The text's closing 0.
  const char* const m_End;
  const size_t m_Size;
  const size_t m_MaxDepth;
  const bool m_Condense;
  // Texts of white space alone between tags become nodes too.
  const bool m_KeepBlank;
  bool m_HighBytesChecked = false;
  bool m_HighBytesSpace = false;
  std::vector<uint32_t> m_Open;  // the open elements' kOpen nodes, the innermost last
};

void TagTextReader::Close(uint32_t open) {
  m_Nodes[open].close = uint32_t(m_Nodes.size());
  TagNode close;
  close.kind = TagNode::kClose;
  m_Nodes.push_back(close);
}

void TagTextReader::Clear() {
  m_Nodes.clear();
  m_Attributes.clear();
  m_Store.clear();
}

bool TagTextReader::Read(const char* text, size_t size, const XmlLimits& limits, WhiteSpace space) {
  Clear();
  if (!limits.m_Utf8 || size > limits.m_MaxBytes) return false;
  TagTextScan scan(*this, text, size, limits.m_MaxDepth, space == WhiteSpace::AllKept);
  if (scan.Document()) return true;
  Clear();
  return false;
}

bool TagTextReader::Parse(TiXmlDocument& document, const std::string& text, const XmlLimits& limits,
                          std::string& error) {
  Clear();
  // Bytes that are no UTF-8 would swallow the markup after them.
  std::string repaired;
  if (limits.m_Utf8 && !Corvane::StringUtil::IsValidUtf8(text)) repaired = Corvane::StringUtil::RepairUtf8(text);
  const std::string& utf8 = repaired.empty() ? text : repaired;
  if (ParseXml(document, utf8.c_str(), utf8.size(), limits, &error) != XmlParseStatus::Parsed) return false;
  // A text without any node holds nothing, which is no fault.
  if (document.Error() && document.ErrorId() != TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
    error = document.ErrorDesc() + (kRowAt + Corvane::Converter::Int2String(document.ErrorRow())) + kColumnAt +
            Corvane::Converter::Int2String(document.ErrorCol()) + kPlaceEnd;
    return false;
  }
  Take(document);
  return true;
}

void TagTextReader::Take(const TiXmlDocument& document) {
  Clear();
  std::vector<uint32_t> open;
  const TiXmlNode* node = document.FirstChild();
  while (node) {
    if (const TiXmlText* text = node->ToText()) {
      TagNode item;
      item.text = text->ValueStr();
      m_Nodes.push_back(item);
    } else if (const TiXmlElement* element = node->ToElement()) {
      TagNode item;
      item.kind = TagNode::kOpen;
      item.text = element->ValueStr();
      item.firstAttribute = uint32_t(m_Attributes.size());
      for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        m_Attributes.push_back(TagAttribute{attribute->NameTStr(), attribute->Value()});
      item.attributeCount = uint32_t(m_Attributes.size() - item.firstAttribute);
      m_Nodes.push_back(item);
      if (element->FirstChild()) {
        open.push_back(uint32_t(m_Nodes.size() - 1));
        node = element->FirstChild();
        continue;
      }
      Close(uint32_t(m_Nodes.size() - 1));
    }
    // On to the next sibling, closing each element whose last child this was.
    while (!node->NextSibling() && !open.empty()) {
      node = node->Parent();
      Close(open.back());
      open.pop_back();
    }
    node = node->NextSibling();
  }
}

const char* TagTextReader::Attribute(const TagNode& open, std::string_view name) const {
  for (uint32_t i = open.firstAttribute; i < open.firstAttribute + open.attributeCount; ++i)
    if (m_Attributes[i].name == name) return m_Attributes[i].value;
  return nullptr;
}

std::string TagTextReader::Outline() const {
  std::string out;
  const auto quoted = [&out](std::string_view text) {
    out += std::to_string(text.size());
    out += '"';
    out += text;
    out += '"';
  };
  for (const TagNode& node : m_Nodes) {
    switch (node.kind) {
      case TagNode::kOpen:
        out += '<';
        out += node.text;
        out += "> ends at " + std::to_string(node.close) + "\n";
        for (uint32_t i = node.firstAttribute; i < node.firstAttribute + node.attributeCount; ++i) {
          out += "  ";
          out += m_Attributes[i].name;
          out += '=';
          quoted(m_Attributes[i].value);
          out += '\n';
        }
        break;
      case TagNode::kClose:
        out += "</>\n";
        break;
      case TagNode::kText:
        quoted(node.text);
        out += '\n';
        break;
    }
  }
  return out;
}

}  // namespace Glimmet
