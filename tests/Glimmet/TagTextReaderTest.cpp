// The one-pass tag-text reader against TinyXML: on texts made to part them
// (white space, entities, quotes, skipped and self-closed elements, UTF-8,
// comments, deep nesting, malformed ends), the reader either declines or
// gives exactly the nodes TinyXML's document gives, in both of TinyXML's
// white-space settings; what it declines still reads through TinyXML with
// the engine's limits and reasons.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "TagTextReader.h"

using namespace Glimmet;

namespace {

XmlLimits TagLimits() {
  XmlLimits limits;
  limits.m_Utf8 = true;
  return limits;
}

std::string Nested(size_t depth) {
  std::string xml;
  for (size_t i = 0; i < depth; ++i) xml += "<f>";
  xml += "x";
  for (size_t i = 0; i < depth; ++i) xml += "</f>";
  return xml;
}

// Many entities and attributes: every text and value lands in the reader's
// store, which must not move under the ones read before.
std::string ManyStored() {
  std::string xml = "<r>";
  for (int i = 0; i < 300; ++i) xml += "<c value='&lt;" + std::to_string(i) + "&gt;'>a &amp;  b</c>";
  return xml + "</r>";
}

// The outline of the nodes TinyXML's document gives for the text.
std::string TinyXmlOutline(const std::string& text) {
  TiXmlDocument document;
  TagTextReader slow;
  std::string error;
  EXPECT_TRUE(slow.Parse(document, text, TagLimits(), error)) << text << ": " << error;
  return slow.Outline();
}

}  // namespace

TEST(TagTextReader, ReadsItsSubsetExactlyAsTinyXmlAndDeclinesTheRest) {
  struct Case {
    std::string text;
    bool read;  // whether the reader takes it itself
  } const cases[] = {
      {"", true},
      {"   \n ", true},
      {"<r/>", true},
      {"<chat><color value='0xffff0000'>the quick brown </color>fox</chat>", true},
      // White space: runs, both ends, every kind, only white space.
      {"<r>  a \t\n b  \r\n c\v\fd </r>", true},
      {"<r> a</r>", true},
      {"<r>a </r>", true},
      {"<r>  \r\n\t </r>", true},
      {"<r> <b/> x <c/> </r>", true},
      // Entities, in text and in values, next to white space.
      {"<r>&lt;b&gt; &amp;  &quot;q&quot; &apos;</r>", true},
      {"<r><text value=' &amp;&lt;  x&gt; '/>&amp;</r>", true},
      // Skipped elements nested, empty values, both quotes.
      {"<r><u><v>x</v><w a='1'/></u>y<u/></r>", true},
      {"<r><color value=''>a</color><text value=\"\"/></r>", true},
      {"<r a='x\"y' b=\"x'y\" c='<b>'/>", true},
      // Self-closing with and without space, no space between attributes,
      // space around '=' and before an end tag's '>'.
      {"<r><br /><br/><br\tvalue='20'\n/></r>", true},
      {"<r a='1'b='2'/>", true},
      {"<r a = '1'\n>x</r \n>", true},
      {"<a:b.c-d_e>x</a:b.c-d_e>", true},
      // UTF-8 in text and values, a four-byte character, a no-break space.
      {"<r>\xe4\xbd\xa0\xe5\xa5\xbd \xe4\xb8\x96\xe7\x95\x8c<text value='\xf0\x9f\x98\x80'/>\xc2\xa0x\xc2\xa0</r>", true},
      // Comments inside and around, text and more elements after the root.
      {"<!-- a --><r>a<!-- <b> -->b <!---->c</r><!-- z -->", true},
      {"<r>a</r> tail <s>", true},
      {"<r>a</r><s>b</s>", true},
      {"text before <r>a</r>", true},
      {"<r>" + Nested(255) + "</r>", true},
      {ManyStored(), true},
      // Markup the reader leaves to TinyXML.
      {"\xEF\xBB\xBF<r>a</r>", false},
      {"<?xml version='1.0'?><r>a</r>", false},
      {"<!DOCTYPE r><r>a</r>", false},
      {"<r><![CDATA[ <b> ]]></r>", false},
      {"<r>&#65;&#x42;</r>", false},
      {"<r>&nbsp;</r>", false},
      {"<r>a & b</r>", false},
      {"<r a=1/>", false},
      {"<r>a\xef\xbb\xbf b</r>", false},
      {"<r\xc3\xa9>a</r\xc3\xa9>", false},
      {"<r>a<?pi x?>b</r>", false},
      {"<r>a</r><!DOCTYPE>", false},
      // Malformed: cut, unclosed, crossed, repeated, bad UTF-8, deep.
      {"<r>a</r", false},
      {"<r>a", false},
      {"<r", false},
      {"<r><b></r>", false},
      {"<r>a</rr>", false},
      {"<r a='1' a='2'/>", false},
      {"<r a='1/>", false},
      {"<r><!-- x</r>", false},
      {"<r>\xC3</r>", false},
      {"<r>\xE0\x80\xAF</r>", false},
      {std::string("<r>a\0</r>", 9), false},
      {"<r>" + Nested(256) + "</r>", false},
  };
  for (const bool condense : {true, false}) {
    TiXmlBase::SetCondenseWhiteSpace(condense);
    for (const Case& c : cases) {
      TagTextReader fast;
      ASSERT_EQ(fast.Read(c.text.c_str(), c.text.size(), TagLimits()), c.read) << c.text;
      if (!c.read) {
        EXPECT_TRUE(fast.Nodes().empty()) << c.text;
        continue;
      }
      TiXmlDocument document;
      TagTextReader slow;
      std::string error;
      ASSERT_TRUE(slow.Parse(document, c.text, TagLimits(), error)) << c.text << ": " << error;
      EXPECT_EQ(fast.Outline(), slow.Outline()) << c.text << (condense ? " (condensed)" : " (kept)");
    }
  }
  TiXmlBase::SetCondenseWhiteSpace(true);
}

// Texts and values longer than the reader takes in one step, with each
// kind of break (white space of every kind and length, entities, UTF-8,
// markup, quotes, control bytes) at every place of such a step and across
// into the next, and the text's end near and far: read, and read as
// TinyXML reads them.
TEST(TagTextReader, LongTextsReadAsTinyXmlWhereverTheirBreaksFall) {
  const std::string textBreaks[] = {" ",     "  ",    " \t",       "\n",          "\r\n",     "&amp;",      "&lt; ",
                                    " &gt;", "\xc3\xa9", "\xe4\xbd\xa0 ", " <b/>", "<b>c</b> ", " </r><r>", "'\"\x01\x7f"};
  const std::string valueBreaks[] = {" ", "  \t", "\r\n", "<", "&amp;", "&lt;&quot;", "\xc3\xa9", "\"", "\x01\x7f"};
  for (const bool condense : {true, false}) {
    TiXmlBase::SetCondenseWhiteSpace(condense);
    for (size_t before = 0; before < 40; ++before) {
      const std::string x(before, 'x');
      const std::string w(before % 19, 'w');
      std::vector<std::string> texts;
      for (const std::string& mark : textBreaks) texts.push_back("<r>" + x + mark + "yz y" + w + " </r>");
      for (const std::string& mark : valueBreaks) texts.push_back("<r v='" + x + mark + "yz y" + w + "'/>");
      for (const std::string& text : texts) {
        TagTextReader fast;
        ASSERT_TRUE(fast.Read(text.c_str(), text.size(), TagLimits())) << text;
        EXPECT_EQ(fast.Outline(), TinyXmlOutline(text)) << text << (condense ? " (condensed)" : " (kept)");
      }
    }
  }
  TiXmlBase::SetCondenseWhiteSpace(true);
}

// With white space kept whole, the texts are TinyXML's kept texts, and a
// text of white space alone between two tags is one too.
TEST(TagTextReader, KeptWholeABlankBetweenTwoTagsIsATextToo) {
  const std::string text = "<r> <a/>\t<b> x </b>\n<!-- c --> </r>";
  for (const bool condense : {true, false}) {
    TiXmlBase::SetCondenseWhiteSpace(condense);
    TagTextReader reader;
    ASSERT_TRUE(reader.Read(text.c_str(), text.size(), TagLimits(), TagTextReader::WhiteSpace::AllKept));
    std::vector<std::string> texts;
    for (const Glimmet::TagNode& node : reader.Nodes())
      if (node.kind == Glimmet::TagNode::kText) texts.emplace_back(node.text);
    EXPECT_EQ(texts, (std::vector<std::string>{" ", "\t", " x ", "\n", " "})) << condense;
  }
  TiXmlBase::SetCondenseWhiteSpace(true);
}

// The nodes of the common case, as the rich-text box walks them.
TEST(TagTextReader, TheNodesOfAChatLine) {
  const std::string text = "<chat>hi <color value='red'>a &lt;b&gt;  c </color><br/></chat>";
  TagTextReader reader;
  ASSERT_TRUE(reader.Read(text.c_str(), text.size(), TagLimits()));
  EXPECT_EQ(reader.Outline(),
            "<chat> ends at 7\n"
            "2\"hi\"\n"
            "<color> ends at 4\n"
            "  value=3\"red\"\n"
            "7\"a <b> c\"\n"
            "</>\n"
            "<br> ends at 6\n"
            "</>\n"
            "</>\n");
  const TagNode& colour = reader.Nodes()[2];
  EXPECT_STREQ(reader.Attribute(colour, "value"), "red");
  EXPECT_EQ(reader.Attribute(colour, "width"), nullptr);
}

// What the reader declines keeps TinyXML's outcome and the guard's limits:
// the reason of a fault or a refusal, nothing read, no recursion however
// deep the text.
TEST(TagTextReader, DeclinedTextsKeepTheirReasons) {
  struct Case {
    std::string text;
    XmlLimits limits;
    bool parsed;
    std::string error;
  };
  XmlLimits small = TagLimits();
  small.m_MaxBytes = 10;
  const Case cases[] = {
      {Nested(100000), TagLimits(), false, "XML elements nested too deep: more than 256 levels"},
      {"<r>" + std::string(20, 'x') + "</r>", small, false, "XML text too large: 27 bytes, at most 10 bytes"},
      {"<r>\n  <b>a</c>\n</r>", TagLimits(), false, "Error reading end tag. (row 2, column 7)"},
      // Malformed UTF-8 is made U+FFFD first, so the markup after it stays.
      {"<r>\xC3</r>", TagLimits(), true, ""},
  };
  for (const Case& c : cases) {
    TagTextReader reader;
    EXPECT_FALSE(reader.Read(c.text.c_str(), c.text.size(), c.limits)) << c.text.substr(0, 40);
    TiXmlDocument document;
    std::string error;
    EXPECT_EQ(reader.Parse(document, c.text, c.limits, error), c.parsed) << c.text.substr(0, 40);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
  }
  const std::string bad = "<r>\xC3</r>";
  TagTextReader reader;
  TiXmlDocument document;
  std::string error;
  ASSERT_TRUE(reader.Parse(document, bad, TagLimits(), error));
  EXPECT_EQ(reader.Outline(), "<r> ends at 2\n3\"\xEF\xBF\xBD\"\n</>\n");
}
