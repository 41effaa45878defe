// Font definitions ("Fonts" with "FreeTypeFont" and "ArtFont"), the font
// registry's shared files, and art fonts over the user interface's images.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "CorvaneConverter.h"
#include "CorvaneWarning.h"
#include "GlimmetArtFont.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptClass.h"
#include "TestSupport.h"

using namespace Glimmet;
using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;

namespace {

// The tests need a real font at this path. If the file were absent, a font would still be made,
// but it would share the default font's family, and the family counts further down would no longer
// hold.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const QuadColor kBlack(Color(0xFF000000u));

// The "Fonts" element of a document text.
class FontsDocument {
 public:
  // Parse builds the document's own nodes, so the joined text may be a temporary. The wrapper
  // element lets a test pass several sibling definitions, comments or unknown elements at once.
  explicit FontsDocument(const std::string& children) {
    m_Document.Parse(("<Fonts>" + children + "</Fonts>").c_str());
  }
  // The element belongs to m_Document, so the FontsDocument must stay alive until LoadFromXml has
  // returned.
  const TiXmlElement* Fonts() const { return m_Document.RootElement(); }

 private:
  TiXmlDocument m_Document;
};

// The attributes go in as raw XML, quotes included; an empty text leaves just Name and File. The
// name is fixed to "f", so two of these elements cannot both be loaded into one font group.
std::string FreeTypeFontElement(const std::string& attributes) {
  return std::string("<FreeTypeFont Name=\"f\" File=\"") + kDejaVu + "\" " + attributes + "/>";
}

// Prints with TinyXML's default layout, four spaces of indent and a line break after each element,
// which the expected text of the saving test spells out. EXPECT_TRUE is used because gtest's
// ASSERT macros need a function that returns void.
std::string Save(const FontManager& manager) {
  TiXmlDocument document;
  EXPECT_TRUE(manager.SaveToXml(&document));
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.Str();
}

// Font definitions without a user interface around them. Each test gets a new manager, so no font
// or family count carries over from the test before.
class FontManagerTest : public testing::Test {
 protected:
  void SetUp() override { m_Manager = std::make_unique<FontManager>(); }

  // Empties the group first, because the name "f" must be free again. This destroys the font an
  // earlier call returned, so that pointer must not be used afterwards. The cast is unchecked and
  // relies on the element being a FreeTypeFont; a missing font comes back as null, which callers
  // assert on.
  FreeTypeFont* LoadOne(const std::string& attributes) {
    m_Manager->GetFontGroup()->DestroyAllResource();
    FontsDocument document(FreeTypeFontElement(attributes));
    EXPECT_TRUE(m_Manager->LoadFromXml(document.Fonts()));
    return static_cast<FreeTypeFont*>(m_Manager->GetFont("f"));
  }

  std::unique_ptr<FontManager> m_Manager;
};

TEST_F(FontManagerTest, DefinitionsWithOnlyNameAndFileTakeTheDefaults) {
  FreeTypeFont* font = LoadOne("");
  ASSERT_NE(font, nullptr);
  // No call to Load comes before this: reading the definition already loads the font.
  EXPECT_TRUE(font->IsLoaded());
  EXPECT_EQ(font->GetFontSize(), 16);
  EXPECT_EQ(font->GetBoldStrength(), 30);
  EXPECT_EQ(font->GetStyle(), FontStyle::STROKE);
  EXPECT_EQ(font->GetStrokeColor(), kBlack);
  EXPECT_EQ(font->GetShadowColor(), kBlack);
  EXPECT_EQ(font->GetStrokeStrength(), 1);
  EXPECT_EQ(font->GetShadowStrength(), 1);
  EXPECT_TRUE(font->GetAntiAliased());
  EXPECT_FALSE(font->GetRealStroke());
}

TEST_F(FontManagerTest, AttributesReadAsTheirTextFormsSay) {
  struct Case {
    const char* attributes;
    int style, size, boldStrength, strokeStrength, shadowStrength;
  };
  // The style column is a sum of flags. Bold alone gives 1 and the default Stroke alone gives 8;
  // the last row adds Italic, UnderLine and Shadow to that Stroke and reaches 30. Size and
  // BoldStrength accept 0, while the stroke and shadow strengths fall back to their default of 1.
  const Case cases[] = {
      {"StrokeStrength=\"0\" ShadowStrength=\"-3\"", 8, 16, 30, 1, 1},  // not above 0: kept
      {"BoldStrength=\"0\" Size=\"abc\"", 8, 0, 0, 1, 1},               // no number reads 0
      {"Bold=\"True\" Stroke=\"false\"", 1, 16, 30, 1, 1},
      {"Bold=\"1\" Italic=\"TRUE\" Stroke=\"x\"", 0, 16, 30, 1, 1},     // only true and True are true
      {"Italic=\"true\" UnderLine=\"true\" Shadow=\"true\" StrokeStrength=\"3\"", 30, 16, 30, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    FreeTypeFont* font = LoadOne(c.attributes);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetStyle(), c.style);
    EXPECT_EQ(font->GetFontSize(), c.size);
    EXPECT_EQ(font->GetBoldStrength(), c.boldStrength);
    EXPECT_EQ(font->GetStrokeStrength(), c.strokeStrength);
    EXPECT_EQ(font->GetShadowStrength(), c.shadowStrength);
  }
}

TEST_F(FontManagerTest, MissingNamesAndFilesThrowAndKeepTheFontsReadBefore) {
  struct Case {
    const char* element;
    const char* error;
  };
  // Each case breaks one rule of the format. The unknown child 'Cod' is close enough to a known
  // name to get a suggestion, 'Glyph' is not. The ArtFont cases named "g" fail only after their
  // name was read, so they also show that a half-read font is not left in the group.
  const Case cases[] = {
      {"<FreeTypeFont File=\"x.ttf\"/>", "FreeTypeFont has no attribute Name"},
      {"<FreeTypeFont Name=\"g\"/>", "FreeTypeFont has no attribute File"},
      {"<ArtFont/>", "ArtFont has no attribute Name"},
      {"<ArtFont Name=\"g\"><Glyph/></ArtFont>", "a child element ArtFont does not know: 'Glyph'"},
      {"<ArtFont Name=\"g\"><Cod/></ArtFont>", "a child element ArtFont does not know: 'Cod' (did you mean 'Code'?)"},
      {"<ArtFont Name=\"g\"><Code Image=\"i\"/></ArtFont>", "ArtFont.Code has no attribute CodePoint"},
      {"<ArtFont Name=\"g\"><Code CodePoint=\"48\"/></ArtFont>", "ArtFont.Code has no attribute Image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    m_Manager->GetFontGroup()->DestroyAllResource();
    // A good font comes first, then an unknown element and a comment, which the loader passes
    // over, and the faulty element last. The count of 1 below is therefore the font "f" alone; the
    // manager's default font is not counted in the group.
    FontsDocument document(FreeTypeFontElement("") + "<Other/><!-- note -->" + c.element);
    EXPECT_EQ(EngineTest::ThrownDescription([&] { m_Manager->LoadFromXml(document.Fonts()); }), c.error);
    EXPECT_NE(m_Manager->GetFont("f"), nullptr);
    EXPECT_EQ(m_Manager->GetFont("g"), nullptr);
    EXPECT_EQ(m_Manager->GetFontGroup()->GetResourceCount(), 1);
  }
  // A name already taken is the group's error; the second font is not kept.
  FontsDocument twice(FreeTypeFontElement("Size=\"20\""));
  // The loop empties the group only at the start of a case, so the "f" of the last case is still
  // there and this one collides with it. Only the fact of an error is checked, not its text. The
  // size of 16 below shows that the first font was not overwritten by the second, which asks for
  // 20.
  EXPECT_NE(EngineTest::ThrownDescription([&] { m_Manager->LoadFromXml(twice.Fonts()); }), "");
  EXPECT_EQ(m_Manager->GetFont("f")->GetFontSize(), 16);
}

// A font whose file is not there, or is no font, is named in a warning and
// draws with the default font's face at its own size and style, sharing the
// default font's family; its definition keeps the file it named.
TEST_F(FontManagerTest, FontsWhoseFilesDoNotLoadSaySoAndDrawWithTheDefaultFace) {
  EngineTest::TempDir dir;
  dir.Write("broken.ttf", "not a font at all");
  FreeTypeFontFamily* standIn = m_Manager->GetDefaultFont()->GetFamily();
  ASSERT_NE(standIn, nullptr);
  const size_t families = m_Manager->GetFontFamilyCount();  // the default font's
  const std::string consequence = "; the default font's face stands in, at the font's own size and style\n";
  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {dir.File("missing.ttf"), "warning: no font file '" + dir.File("missing.ttf") + "'" + consequence},
      {dir.File("broken.ttf"), "warning: font file '" + dir.File("broken.ttf") + "' is no font FreeType reads" + consequence},
      {"relative.ttf", "warning: no font file 'relative.ttf'" + consequence},
  };
  // The width of "abc" in the default font is the yardstick. The cases use the same face at size
  // 32, so a greater width shows that their own size counts; this needs a default font smaller
  // than 32.
  const float plain = m_Manager->GetDefaultFont()->GetTextExtent(std::string("abc"), 1.0f);
  ASSERT_GT(plain, 0.0f);
  Corvane::Warnings::Forget();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The capture surrounds the creation alone, so the warning has to appear there and not at the
    // later Load or at the first glyph.
    testing::internal::CaptureStderr();
    // The file doubles as the font's name, which keeps the names in the group distinct.
    FreeTypeFont* font = m_Manager->CreateFreeTypeFont(c.file, c.file, FontStyle::NONE, true, 32);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFamily(), standIn);
    EXPECT_EQ(font->GetFileName(), c.file);
    EXPECT_TRUE(font->Load());
    EXPECT_NE(font->GetGlyph('a'), nullptr);
    EXPECT_GT(font->GetTextExtent(std::string("abc"), 1.0f), plain);
  }
  // Three fonts were added but no family, since all of them share the default font's.
  EXPECT_EQ(m_Manager->GetFontFamilyCount(), families);
  EXPECT_NE(Save(*m_Manager).find("File=\"relative.ttf\""), std::string::npos);
  // They go, and the default font keeps its face.
  m_Manager->GetFontGroup()->DestroyAllResource();
  EXPECT_EQ(m_Manager->GetFontFamilyCount(), families);
  EXPECT_EQ(m_Manager->GetDefaultFont()->GetFamily(), standIn);
  EXPECT_NE(m_Manager->GetDefaultFont()->GetGlyph('q'), nullptr);
  // A folder where a font file should be is an error of the definition.
  EXPECT_EQ(EngineTest::ThrownDescription(
                [&] { m_Manager->CreateFreeTypeFont("dir", dir.Path(), FontStyle::NONE, true, 16); }),
            "the font file " + dir.Path() + " is no file");
  // The error leaves no font behind under the name it was given.
  EXPECT_EQ(m_Manager->GetFont("dir"), nullptr);
}

TEST_F(FontManagerTest, FontsOfOneFileShareTheirFamilyUntilTheLastGoes) {
  FreeTypeFont* a = m_Manager->CreateFreeTypeFont("a", kDejaVu, FontStyle::NONE, true, 12);
  FreeTypeFont* b = m_Manager->CreateFreeTypeFont("b", kDejaVu, FontStyle::BOLD, true, 20);
  // Creating a font under a taken name returns null here, whereas the same clash in LoadFromXml
  // throws.
  EXPECT_EQ(m_Manager->CreateFreeTypeFont("a", kDejaVu, FontStyle::NONE, true, 12), nullptr);
  ASSERT_NE(a->GetFamily(), nullptr);
  // The family goes with the file: size and style differ between the two fonts and do not split
  // it.
  EXPECT_EQ(a->GetFamily(), b->GetFamily());
  const size_t families = m_Manager->GetFontFamilyCount();  // the default font's file too
  m_Manager->GetFontGroup()->DestroyResource("a");
  EXPECT_EQ(m_Manager->GetFontFamilyCount(), families);
  // With "a" gone, "b" alone keeps the family, and it must still be able to produce glyphs from
  // it.
  EXPECT_TRUE(b->Load());
  EXPECT_NE(b->GetGlyph('x'), nullptr);
  m_Manager->GetFontGroup()->DestroyResource("b");
  // Exactly one family goes with its last font. This also relies on the default font using another
  // file, or its own hold would keep the count unchanged.
  EXPECT_EQ(m_Manager->GetFontFamilyCount(), families - 1);
}

TEST_F(FontManagerTest, SavingWritesEveryAttributeAndASecondSaveIsByteIdentical) {
  FontsDocument document(
      "<FreeTypeFont Name=\"b\" File=\"" + std::string(kDejaVu) +
      "\" Size=\"20\" Bold=\"True\" StrokeColor=\"LT:ff0000ff LB:ff00ff00\" ShadowColor=\"0x80ffffff\"/>"
      "<FreeTypeFont Name=\"a\" File=\"//usr\\share/fonts\\truetype//dejavu/DejaVuSans.ttf\"/>");
  ASSERT_TRUE(m_Manager->LoadFromXml(document.Fonts()));
  const std::string first = Save(*m_Manager);
  // Fonts are written in order of name, although "b" was read first. Backslashes become slashes
  // and doubled slashes shrink to one, except at the very start of the path. A colour with four
  // equal corners is written as one value; otherwise all four are written, with the corners the
  // text left out as 0xffffffff.
  EXPECT_EQ(first,
            "<Fonts>\n"
            "    <FreeTypeFont Name=\"a\" File=\"//usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\" Size=\"16\" "
            "Bold=\"false\" BoldStrength=\"30\" Italic=\"false\" UnderLine=\"false\" RealStroke=\"false\" "
            "Stroke=\"true\" StrokeColor=\"0xff000000\" StrokeStrength=\"1\" Shadow=\"false\" "
            "ShadowColor=\"0xff000000\" ShadowStrength=\"1\" AntiAliased=\"true\" />\n"
            "    <FreeTypeFont Name=\"b\" File=\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\" Size=\"20\" "
            "Bold=\"true\" BoldStrength=\"30\" Italic=\"false\" UnderLine=\"false\" RealStroke=\"false\" "
            "Stroke=\"true\" StrokeColor=\"LT:0xff0000ff LB:0xff00ff00 RT:0xffffffff RB:0xffffffff\" "
            "StrokeStrength=\"1\" Shadow=\"false\" ShadowColor=\"0x80ffffff\" ShadowStrength=\"1\" "
            "AntiAliased=\"true\" />\n"
            "</Fonts>\n");
  EXPECT_EQ(m_Manager->GetFont("b")->GetStrokeColor(),
            QuadColor(Color(0xFF0000FFu), Color(0xFF00FF00u), Color(0xFFFFFFFFu), Color(0xFFFFFFFFu)));

  // The old manager goes before the new one is made. A plain assignment would construct the second
  // while the first still lives, and the check on Instance between the two would not be possible.
  m_Manager.reset();
  EXPECT_EQ(FontManager::Instance(), nullptr);
  m_Manager = std::make_unique<FontManager>();
  TiXmlDocument reread;
  reread.Parse(first.c_str());
  ASSERT_TRUE(m_Manager->LoadFromXml(reread.RootElement()));
  // Equal text means that the tidied path and the completed colours read back to the same values,
  // including the doubled slash at the start.
  EXPECT_EQ(Save(*m_Manager), first);
}

// Art fonts find their images in the user interface's image group.
class ArtFontTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Images = std::make_unique<ImageManager>();
    m_UI = std::make_unique<UISystem>();
    // The sizes are chosen to tell results apart: the widths 20, 12 and 14 are the advances to
    // expect, and digit0 is the tallest at 30.
    AddImage("digit0", 20, 30);
    AddImage("digit1", 12, 18);
    AddImage("digit9", 14, 18);
  }
  // The user interface goes before the image manager, the reverse of SetUp. The members are
  // declared in the same order, so their own destruction would keep to it too.
  void TearDown() override {
    m_UI.reset();
    m_Images.reset();
  }
  void AddImage(const std::string& name, float width, float height) {
    // The group keeps the image without adding to its reference count, which is why a test below
    // can find an image whose count is 0.
    m_UI->GetImageGroup()->AddResource(new FileImage(Rect(0, 0, width, height), name, ""));
  }
  FontManager* Manager() { return m_UI->GetFontManager(); }

  std::unique_ptr<ImageManager> m_Images;
  std::unique_ptr<UISystem> m_UI;
};

TEST_F(ArtFontTest, CodesMapToImagesAndTheFirstImageOfACodeWins) {
  FontsDocument document(
      "<ArtFont Name=\"digits\"><!-- painted -->"
      "<Code CodePoint=\"57\" Image=\"digit9\"/><Code CodePoint=\"48\" Image=\"digit0\"/>"
      "<Code CodePoint=\"49\" Image=\"digit1\"/><Code CodePoint=\"48\" Image=\"digit1\"/></ArtFont>");
  ASSERT_TRUE(Manager()->LoadFromXml(document.Fonts()));
  auto* font = static_cast<ArtFont*>(Manager()->GetFont("digits"));
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->IsLoaded());
  EXPECT_EQ(font->GetCodePoints().at(48), "digit0");
  // 30 is the height of digit0, the tallest of the mapped images, not that of digit1, which was
  // mapped last.
  EXPECT_FLOAT_EQ(font->GetHeight(), 30.0f);
  FontGlyph* zero = font->GetGlyph('0');
  ASSERT_NE(zero, nullptr);
  EXPECT_FLOAT_EQ(zero->GetAdvance(), 20.0f);
  EXPECT_EQ(zero->GetImage(), m_UI->FindImage("digit0"));
  // The one reference is the glyph's own.
  EXPECT_EQ(zero->GetImage()->GetRefCount(), 1);
  // Unmapped code points are skipped.
  EXPECT_FLOAT_EQ(font->CalcTextExtent(u"0x1", 1.0f), 32.0f);
  // An image name that resolves to nothing maps to the empty image.
  EXPECT_TRUE(font->AddCodePoint('7', "nowhere"));
  EXPECT_EQ(font->GetGlyph('7')->GetImage(), m_Images->GetEmptyImage());
  // The code point is taken even though its image was not found, so a later, valid name is
  // refused. The save below accordingly writes code 55 with "nowhere", the name as given.
  EXPECT_FALSE(font->AddCodePoint('7', "digit1"));

  TiXmlDocument saved;
  ASSERT_TRUE(Manager()->SaveToXml(&saved));
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  saved.Accept(&printer);
  // The codes come out in ascending order, not in that of the document, and the refused second
  // mapping of 48 is absent.
  EXPECT_EQ(std::string(printer.CStr()),
            "<Fonts><ArtFont Name=\"digits\"><Code CodePoint=\"48\" Image=\"digit0\" />"
            "<Code CodePoint=\"49\" Image=\"digit1\" /><Code CodePoint=\"55\" Image=\"nowhere\" />"
            "<Code CodePoint=\"57\" Image=\"digit9\" /></ArtFont></Fonts>");

  font->RemoveAllCodePoint();
  EXPECT_EQ(font->GetGlyph('0'), nullptr);
  // Removing the code points gives back the glyph's reference, while the image itself stays in the
  // group. The height below is not recalculated and remains 30.
  EXPECT_EQ(m_UI->FindImage("digit0")->GetRefCount(), 0);
  EXPECT_FLOAT_EQ(font->GetHeight(), 30.0f);
  // Resetting the glyph pages leaves art glyphs alone.
  font->AddCodePoint('1', "digit1");
  Manager()->ResetFont();
  EXPECT_NE(font->GetGlyph('1'), nullptr);
}

// What only the binding shows: the two GetTextExtent forms, the most
// derived class of a font handed out, and GetKerning's reference results.
TEST_F(ArtFontTest, ScriptsMeasureWithEitherTextFormAndSeeArtFontsAsSuch) {
  ArtFont* digits = Manager()->CreateArtFont("digits");
  lua_State* L = m_UI->GetLuaState();
  // The function returns what GetFont returns, a pointer to the general font class, so the class
  // name checked below has to come from the object itself. The plus sign turns the lambda into a
  // plain function pointer.
  Script::Function(L, "FindFont", +[](const std::string& name) { return FontManager::Instance()->GetFont(name); });
  Script::Function(L, "Wide", +[](const std::string& text) { return Corvane::Converter::String2WString(text, 65001); });
  // '00' at scale 1.5 is 2 * 20 * 1.5 = 60. The wide '0x0' at scale 1 is 20 + 20 = 40, as 'x' is
  // unmapped. Setting FontSize to 20 is stored but leaves these widths at those of the images.
  EXPECT_EQ(ResultOf(L, "local f = FindFont('digits')\n"
                        "assert(f:AddCodePoint(48, 'digit0'))\n"
                        "assert(not f:AddCodePoint(48, 'digit1'))\n"
                        "f.FontSize = 20\n"
                        "__result = f:GetTextExtent('00', 1.5) .. ' ' .. "
                        "f:GetTextExtent(Wide('0x0'), 1) .. ' ' .. f.FontSize"),
            "60 40 20");
  EXPECT_EQ(digits->GetFontSize(), 20);
  EXPECT_EQ(ResultOf(L, "__result = class_info(FindFont('digits')).name"), "ArtFont");
  // Lua passes numbers by value, so x and y cannot serve as reference results. The call finds no
  // overload, and the test looks for that message in the text ResultOf returns.
  const std::string kerning = ResultOf(L, "local x, y = 0, 0\nFindFont('digits'):GetKerning(48, 48, x, y)");
  EXPECT_NE(kerning.find("No matching overload found"), std::string::npos) << kerning;
}

}  // namespace
