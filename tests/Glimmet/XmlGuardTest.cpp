// The guarded XML parse: its depth walk agrees with the document TinyXML
// builds, on texts made to put a simpler scan out of step, and its limits
// refuse with a clear reason.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "XmlGuard.h"

using namespace Glimmet;

namespace {

std::string Nested(size_t depth, const std::string& open = "<a>", const std::string& close = "</a>") {
  std::string xml;
  for (size_t i = 0; i < depth; ++i) xml += open;
  for (size_t i = 0; i < depth; ++i) xml += close;
  return xml;
}

}  // namespace

TEST(XmlGuard, DepthWalkAgreesWithTheBuiltDocument) {
  const std::string deep = Nested(40, "<b>", "");
  const std::string cases[] = {
      "",
      "<e/>",
      "<a><b><c/></b><b/></a>",
      // Markup the parser reads as something other than elements.
      "<a t=\"x>y\" u='<b><b>'><!-- <b><b> --><![CDATA[<b><b>]]><!DOCTYPE <b>><?pi <b>?><c/></a>",
      // A '>' and a CDATA opening inside the declaration's quotes.
      "<?xml version=\">" + std::string("<![CDATA[\" ?><a>") + deep,
      // A byte-order mark switches to UTF-8, where 0xF0 starts a four-byte
      // character that takes the closing quote with it.
      "\xEF\xBB\xBF<a x=\"\xF0\"xx\">" + deep,
      "<a x=\"\xF0\"xx\">" + deep,
      // A declared legacy encoding and an unquoted attribute value.
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=1><b/></a>",
      // The parser gives up at a repeated attribute, a wrong end tag and an
      // unquoted value with a quote in it, and reads nothing after.
      "<a><b x=\"1\" x=\"2\">" + deep,
      "<a><b></c>" + deep,
      "<a><b x=ab\"c>" + deep,
      // Text before the root ends the document.
      "text <a>" + deep,
      // Elements after the root, a truncated UTF-8 sequence at the very end.
      "<a/><b><c><d/></c></b>",
      "<a><b>\xE3",
      "<a><b>\xF0\x9F",
      // Text after a 0 byte is not part of the document.
      std::string("<a/>\0<b><c/></b>", 16),
      // Names, values and text the walk steps over itself, next to those it
      // leaves to the parser: entities whose ';' lies past the quote or the
      // '<', names with bytes above 0x7F (DEL included), white space around
      // '=', a repeated name whose first value holds an entity.
      "<a:b.c-d e:f='1' g\t=\n\"2\"><h/>text<i/></a:b.c-d>",
      "<a x=\"&#1\" y=\"2;\"><b/></a>",
      "<a>&#1<b>;<c/></a>",
      "<a>x &amp; y<b/></a>",
      "<a\xC3\xA9 \xC3\xA9=\"1\"><b/></a\xC3\xA9>",
      "<a\x7F><b/></a\x7F>",
      "<a><b x=\"&amp;\" x=\"1\">" + deep,
      "<a><b x=\"1\" y=2 z=\"3\"><c/></b></a>",
  };
  for (const std::string& text : cases) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXml(document, text.data(), text.size()), XmlParseStatus::Parsed) << text;
    EXPECT_EQ(XmlElementDepth(text.data(), text.size()), XmlDocumentDepth(document)) << text;
  }
  // The white-space setting changes how text before markup is read.
  TiXmlBase::SetCondenseWhiteSpace(false);
  for (const std::string& text : cases) {
    TiXmlDocument document;
    ASSERT_EQ(ParseXml(document, text.data(), text.size()), XmlParseStatus::Parsed) << text;
    EXPECT_EQ(XmlElementDepth(text.data(), text.size()), XmlDocumentDepth(document)) << text;
  }
  TiXmlBase::SetCondenseWhiteSpace(true);
}

TEST(XmlGuard, LimitsRefuseWithAReasonAndLeaveTheDocumentEmpty) {
  XmlLimits limits;
  limits.m_MaxDepth = 10;
  limits.m_MaxBytes = 100;
  TiXmlDocument document;
  std::string error;
  const std::string ten = Nested(10);
  ASSERT_EQ(ParseXml(document, ten.data(), ten.size(), limits, &error), XmlParseStatus::Parsed);
  EXPECT_EQ(XmlDocumentDepth(document), 10u);
  EXPECT_FALSE(document.Error());

  const std::string eleven = Nested(11);
  EXPECT_EQ(ParseXml(document, eleven.data(), eleven.size(), limits, &error), XmlParseStatus::TooDeep);
  EXPECT_EQ(error, "XML elements nested too deep: more than 10 levels");
  EXPECT_EQ(document.FirstChild(), nullptr);

  const std::string long_ = "<a>" + std::string(100, 'x') + "</a>";
  EXPECT_EQ(ParseXml(document, long_.data(), long_.size(), limits, &error), XmlParseStatus::TooLarge);
  EXPECT_EQ(error, "XML text too large: 107 bytes, at most 100 bytes");
  EXPECT_EQ(document.FirstChild(), nullptr);

  // A malformed text is parsed as far as it goes; the document says so.
  const std::string broken = "<a><b>kept</b><c";
  ASSERT_EQ(ParseXml(document, broken.data(), broken.size(), limits), XmlParseStatus::Parsed);
  EXPECT_TRUE(document.Error());
  EXPECT_STREQ(document.FirstChildElement("a")->FirstChildElement("b")->GetText(), "kept");

  // The default depth serves every engine loader.
  const std::string deepest = Nested(kXmlDefaultMaxDepth);
  const std::string deeper = Nested(kXmlDefaultMaxDepth + 1);
  EXPECT_EQ(ParseXml(document, deepest.data(), deepest.size()), XmlParseStatus::Parsed);
  EXPECT_EQ(ParseXml(document, deeper.data(), deeper.size()), XmlParseStatus::TooDeep);
}

// A malformed text's fault is placed (row and column, tabs counted as
// TinyXML counts them) where TinyXML alone places it, whatever document
// parsed before; a well-formed one leaves no error behind.
TEST(XmlGuard, AFaultIsPlacedAsTinyXmlPlacesIt) {
  const std::string cases[] = {
      "<a>\n  <b>text</b>\n\t<c></a>",
      "<a x='1'\n   y='2' x='3'/>",
      "\xEF\xBB\xBF<a>\r\n<\xC3\xA9l\xC3\xA9ment>\n\t\t<b",
      "<?xml version='1.0'?>\n<!-- note -->\n<a>&bogus;</b>",
      "",
      "<a/>",
  };
  TiXmlDocument guarded;
  for (const std::string& text : cases) {
    TiXmlDocument alone;
    alone.Parse(text.c_str());
    // A document that held an earlier fault first.
    const std::string earlier = "<x>\n<y>";
    ASSERT_EQ(ParseXml(guarded, earlier.data(), earlier.size()), XmlParseStatus::Parsed);
    ASSERT_EQ(ParseXml(guarded, text.data(), text.size()), XmlParseStatus::Parsed) << text;
    EXPECT_EQ(guarded.Error(), alone.Error()) << text;
    EXPECT_EQ(guarded.ErrorId(), alone.ErrorId()) << text;
    EXPECT_EQ(guarded.ErrorRow(), alone.ErrorRow()) << text;
    EXPECT_EQ(guarded.ErrorCol(), alone.ErrorCol()) << text;
    EXPECT_EQ(guarded.TabSize(), alone.TabSize()) << text;
  }
}
