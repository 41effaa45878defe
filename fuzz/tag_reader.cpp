// Tag text read two ways on any input: the one-pass reader, and TinyXML
// (through ParseXml, as the rich-text box reads whatever the reader
// declines), in both of TinyXML's white-space settings and under a small
// nesting limit. The reader may decline any text; a text it reads must be
// one TinyXML reads without fault, to the same nodes, attributes and texts.
// With white space kept whole the reader's nodes are TinyXML's kept ones
// and the texts of white space alone between tags. The process aborts on
// any difference.
#include <tinyxml.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TagTextReader.h"

namespace {

bool Blank(const Glimmet::TagNode& node) {
  if (node.kind != Glimmet::TagNode::kText) return false;
  for (const char c : node.text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// The nodes of the reader that keeps white space whole are TinyXML's kept
// ones, with texts of white space alone between them.
void CheckKeptWhole(const char* text, size_t size, const std::string& copy, const Glimmet::XmlLimits& limits) {
  using Glimmet::TagNode;
  using Glimmet::TagTextReader;
  TagTextReader whole;
  if (!whole.Read(text, size, limits, TagTextReader::WhiteSpace::AllKept)) return;
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument document;
  TagTextReader slow;
  std::string error;
  if (!slow.Parse(document, copy, limits, error)) std::abort();
  const std::vector<TagNode>& a = whole.Nodes();
  const std::vector<TagNode>& b = slow.Nodes();
  size_t j = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Blank(a[i]) && (j == b.size() || b[j].kind != TagNode::kText || b[j].text != a[i].text)) continue;
    if (j == b.size() || a[i].kind != b[j].kind || a[i].text != b[j].text ||
        a[i].attributeCount != b[j].attributeCount) {
      std::fprintf(stderr, "Kept whole, the reader's node %zu is not TinyXML's %zu.\nRead:\n%s\nTinyXML:\n%s\n", i, j,
                   whole.Outline().c_str(), slow.Outline().c_str());
      std::abort();
    }
    ++j;
  }
  if (j != b.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the bytes and the 0 after them, so that a read past the end
  // shows.
  const std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = 0;
  const std::string copy(text.get(), size);
  Glimmet::XmlLimits limits;
  limits.m_MaxDepth = 6;
  limits.m_Utf8 = true;
  for (const bool condense : {true, false}) {
    TiXmlBase::SetCondenseWhiteSpace(condense);
    Glimmet::TagTextReader fast;
    if (!fast.Read(text.get(), size, limits)) continue;
    TiXmlDocument document;
    Glimmet::TagTextReader slow;
    std::string error;
    if (!slow.Parse(document, copy, limits, error)) {
      std::fprintf(stderr, "The reader read a text TinyXML refuses: %s\n", error.c_str());
      std::abort();
    }
    const std::string read = fast.Outline();
    const std::string parsed = slow.Outline();
    if (read != parsed) {
      std::fprintf(stderr, "The reader and TinyXML differ (white space %s).\nRead:\n%s\nTinyXML:\n%s\n",
                   condense ? "condensed" : "kept", read.c_str(), parsed.c_str());
      std::abort();
    }
  }
  CheckKeptWhole(text.get(), size, copy, limits);
  TiXmlBase::SetCondenseWhiteSpace(true);
  return 0;
}
