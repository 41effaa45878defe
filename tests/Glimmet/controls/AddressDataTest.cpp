// The elements that show a live value: when they refresh (one refresh per
// update, the remainder kept, paused time not gathered), how a value in
// memory or a script value becomes text under each data-exchange type, and
// what a script value of the wrong kind or of a closed state does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CorvaneLog.h"
#include "CorvaneRect.h"
#include "GlimmetAddressData.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

using Corvane::RefPointer;
using Glimmet::DDXTYPE;
using Glimmet::MemoryAddressData;
using Glimmet::ScriptAddressData;
using Glimmet::Script::ScriptObject;

class AddressData : public ::testing::Test {
 protected:
  template <class Element>
  RefPointer<Element> Make(const char* type) {
    RefPointer<Element> element(dynamic_cast<Element*>(ui.CreateControl(type)));
    EXPECT_NE(element.Get(), nullptr) << type;
    return element;
  }
  // The script value an expression gives, held by reference.
  ScriptObject Value(const std::string& expression) {
    lua_State* L = ui.GetLuaState();
    EXPECT_EQ(RunChunk(L, "__value = " + expression), "") << expression;
    lua_getglobal(L, "__value");
    ScriptObject value(L, -1);
    lua_pop(L, 1);
    return value;
  }

  Glimmet::UISystem ui;
};

std::vector<std::string> g_LogLines;
void KeepLine(const std::string& line) { g_LogLines.push_back(line); }

TEST_F(AddressData, OneRefreshPerUpdateWithTheRemainderKept) {
  const RefPointer<MemoryAddressData> shown = Make<MemoryAddressData>("MemoryAddressData");
  int32_t value = 0;
  shown->SetAddress(&value);
  // Frames of a quarter second under an Interval of 1.
  std::vector<int> refreshedAt;
  for (int update = 1; update <= 12; ++update) {
    value = update;
    shown->Update(0.25f);
    if (shown->GetText() == std::to_string(update)) refreshedAt.push_back(update);
  }
  EXPECT_EQ(refreshedAt, (std::vector<int>{4, 8, 12}));

  // One frame of 3.5 s refreshes once and keeps 2.5 s: the next two updates
  // refresh too, the third finds half an Interval.
  const RefPointer<MemoryAddressData> late = Make<MemoryAddressData>("MemoryAddressData");
  late->SetAddress(&value);
  std::vector<std::string> texts;
  const float frames[] = {3.5f, 0.0f, 0.0f, 0.0f};
  for (float dt : frames) {
    ++value;
    late->Update(dt);
    texts.push_back(late->GetText());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"13", "14", "15", "15"}));

  // Paused time is not gathered, and what was gathered stays.
  const RefPointer<MemoryAddressData> paused = Make<MemoryAddressData>("MemoryAddressData");
  paused->SetAddress(&value);
  paused->Update(0.5f);
  paused->SetPause(true);
  value = 100;
  paused->Update(5.0f);
  EXPECT_EQ(paused->GetText(), "");
  paused->SetPause(false);
  paused->Update(0.5f);
  EXPECT_EQ(paused->GetText(), "100");

  // An Interval of 0 or less refreshes at every update and piles up no
  // time for a later Interval to pay out.
  const RefPointer<MemoryAddressData> eager = Make<MemoryAddressData>("MemoryAddressData");
  eager->SetAddress(&value);
  eager->SetInterval(-1.0f);
  value = 200;
  eager->Update(5.0f);
  EXPECT_EQ(eager->GetText(), "200");
  value = 201;
  eager->Update(0.0f);
  EXPECT_EQ(eager->GetText(), "201");
  eager->SetInterval(1.0f);
  value = 202;
  eager->Update(0.5f);
  EXPECT_EQ(eager->GetText(), "201");

  // Without an address the text is whatever it was given.
  const RefPointer<MemoryAddressData> none = Make<MemoryAddressData>("MemoryAddressData");
  none->SetText("given");
  none->Update(5.0f);
  EXPECT_EQ(none->GetText(), "given");
}

TEST_F(AddressData, AValueInMemoryShowsByItsType) {
  alignas(16) unsigned char bytes[16] = {};
  std::string text = "héllo";
  struct Case {
    int type;
    std::vector<unsigned char> stored;
    const char* shows;
  };
  const float half = 2.5f;
  unsigned char halfBytes[4];
  std::memcpy(halfBytes, &half, 4);
  const Corvane::Size size(3.0f, 4.0f);
  unsigned char sizeBytes[8];
  std::memcpy(sizeBytes, &size, 8);
  const std::vector<Case> cases = {
      {DDXTYPE::DDX_CHAR, {0xFB}, "-5"},
      // Both bytes, not the low one alone.
      {DDXTYPE::DDX_SHORT, {0xFE, 0xFF}, "-2"},
      {DDXTYPE::DDX_INT, {0x40, 0xE2, 0x01, 0x00}, "123456"},
      {DDXTYPE::DDX_BOOL, {0x02}, "true"},
      {DDXTYPE::DDX_BOOL, {0x00}, "false"},
      {DDXTYPE::DDX_FLOAT, {halfBytes, halfBytes + 4}, "2.50"},
      {DDXTYPE::DDX_SIZE, {sizeBytes, sizeBytes + 8}, "W:3.000000 H:4.000000"},
      // A type outside the table shows the empty text and raises nothing.
      {9, {0x01}, ""},
  };
  const RefPointer<MemoryAddressData> shown = Make<MemoryAddressData>("MemoryAddressData");
  shown->SetAddress(bytes);
  for (const Case& c : cases) {
    std::memset(bytes, 0, sizeof(bytes));
    std::memcpy(bytes, c.stored.data(), c.stored.size());
    shown->SetDDXType(DDXTYPE::TYPE(c.type));
    EXPECT_EQ(shown->FormatValue(), c.shows) << c.type;
  }
  shown->SetAddress(&text);
  shown->SetDDXType(DDXTYPE::DDX_STRING);
  EXPECT_EQ(shown->FormatValue(), "héllo");
}

TEST_F(AddressData, AScriptValueShowsByItsTypeAndFalseAsAFlagOnly) {
  struct Case {
    const char* value;
    int type;
    const char* shows;  // null: the value does not convert
  } const cases[] = {
      {"42", DDXTYPE::DDX_INT, "42"},
      {"-7", DDXTYPE::DDX_SHORT, "-7"},
      {"true", DDXTYPE::DDX_BOOL, "true"},
      {"'hi'", DDXTYPE::DDX_STRING, "hi"},
      {"2.5", DDXTYPE::DDX_FLOAT, "2.50"},
      {"Size(3, 4)", DDXTYPE::DDX_SIZE, "W:3.000000 H:4.000000"},
      {"nil", DDXTYPE::DDX_INT, ""},
      {"nil", DDXTYPE::DDX_BOOL, ""},
      {"false", DDXTYPE::DDX_BOOL, "false"},  // a setting that is off reads so
      {"7", 9, ""},
      {"'5'", DDXTYPE::DDX_INT, nullptr},
      {"1", DDXTYPE::DDX_BOOL, nullptr},
      {"{}", DDXTYPE::DDX_STRING, nullptr},
  };
  const RefPointer<ScriptAddressData> shown = Make<ScriptAddressData>("ScriptAddressData");
  for (const Case& c : cases) {
    shown->SetAddress(Value(c.value));
    shown->SetDDXType(DDXTYPE::TYPE(c.type));
    if (c.shows) EXPECT_EQ(shown->FormatValue(), c.shows) << c.value;
    else EXPECT_THROW(shown->FormatValue(), Glimmet::Script::CastError) << c.value;
  }
  // Under any other type false stands for no value: the empty text.
  shown->SetAddress(Value("false"));
  for (int type = DDXTYPE::DDX_CHAR; type <= DDXTYPE::DDX_SIZE; ++type) {
    shown->SetDDXType(DDXTYPE::TYPE(type));
    EXPECT_EQ(shown->FormatValue(), type == DDXTYPE::DDX_BOOL ? "false" : "") << type;
  }
}

TEST_F(AddressData, AValueOfTheWrongKindIsReportedAndTheTextStays) {
  const Corvane::LogFront::Sink old = Corvane::LogFront::GetSink();
  Corvane::LogFront::SetSink(&KeepLine);
  g_LogLines.clear();
  const RefPointer<ScriptAddressData> shown = Make<ScriptAddressData>("ScriptAddressData");
  shown->SetText("kept");
  shown->SetAddress(Value("{}"));
  EXPECT_NO_THROW(shown->Update(1.0f));
  EXPECT_EQ(shown->GetText(), "kept");
  ASSERT_EQ(g_LogLines.size(), 1u);
  EXPECT_NE(g_LogLines[0].find("ScriptAddressData"), std::string::npos) << g_LogLines[0];
  // The next value that converts is shown at the next Interval.
  shown->SetAddress(Value("8"));
  shown->Update(1.0f);
  EXPECT_EQ(shown->GetText(), "8");
  Corvane::LogFront::SetSink(old);
}

TEST_F(AddressData, AValueOfAClosedStateIsDroppedUntouched) {
  const RefPointer<ScriptAddressData> shown = Make<ScriptAddressData>("ScriptAddressData");
  lua_State* other = Glimmet::CreateLuaState();
  ASSERT_NE(other, nullptr);
  lua_pushinteger(other, 5);
  shown->SetAddress(ScriptObject(other, -1));
  lua_pop(other, 1);
  shown->Update(1.0f);
  EXPECT_EQ(shown->GetText(), "5");
  // The state goes (as at a reset): the element no longer refreshes, and
  // neither its updates nor its end reach into the closed state (ASan
  // watches).
  lua_close(other);
  shown->SetText("after");
  shown->Update(1.0f);
  EXPECT_EQ(shown->GetText(), "after");
  EXPECT_FALSE(shown->GetAddress().IsValid());
}

}  // namespace
