// Tag text read two ways on any input: the one-pass reader, and TinyXML
// (through ParseXml, as the rich-text box reads whatever the reader
// declines), in both of TinyXML's white-space settings and under a small
// nesting limit. The reader may decline any text; a text it reads must be
// one TinyXML reads without fault, to the same nodes, attributes and texts.
// The process aborts on any difference.
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "TagTextReader.h"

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
  TiXmlBase::SetCondenseWhiteSpace(true);
  return 0;
}
