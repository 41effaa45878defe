#include "GlimmetAddressData.h"

#include "CorvaneLog.h"
#include "CorvaneRect.h"
#include "GlimmetConverter.h"
#include "GlimmetDDXManager.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "ScriptValue.h"

namespace Glimmet {

using Corvane::Size;

namespace {

constexpr int kFloatDecimals = 2;
const char kScriptValueFailed[] = "ScriptAddressData: the held value does not show as its DDXType: ";

}  // namespace

bool AddressRefresh::Due(float dt) {
  elapsed += dt;
  if (!(elapsed >= interval)) return false;
  // A negative Interval taken off would let the gathered time grow without
  // end, to be paid out one refresh per frame once a real Interval is set.
  if (interval > 0.0f) elapsed -= interval;
  else elapsed = 0.0f;
  return true;
}

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(MemoryAddressData);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScriptAddressData);

UIDeclaration MemoryAddressData::ms_Declaration{"MemoryAddressData"};
decltype(MemoryAddressDataProperty::Interval) MemoryAddressDataProperty::Interval{
    MemoryAddressData::ms_Declaration, "Interval"};
decltype(MemoryAddressDataProperty::DDXType) MemoryAddressDataProperty::DDXType{
    MemoryAddressData::ms_Declaration, "DDXType"};
decltype(MemoryAddressDataProperty::Pause) MemoryAddressDataProperty::Pause{MemoryAddressData::ms_Declaration, "Pause"};

UIDeclaration ScriptAddressData::ms_Declaration{"ScriptAddressData"};
decltype(ScriptAddressDataProperty::Interval) ScriptAddressDataProperty::Interval{
    ScriptAddressData::ms_Declaration, "Interval"};
decltype(ScriptAddressDataProperty::DDXType) ScriptAddressDataProperty::DDXType{
    ScriptAddressData::ms_Declaration, "DDXType"};
decltype(ScriptAddressDataProperty::Pause) ScriptAddressDataProperty::Pause{ScriptAddressData::ms_Declaration, "Pause"};

// The three setters of both classes: store, tell the row's observers, and
// for Pause switched off ask for the next update.
#define GLIMMET_ADDRESS_DATA_SETTERS(Class)                            \
  void Class::SetInterval(float seconds) {                             \
    if (seconds == m_Refresh.interval) return;                         \
    const KeepAlive alive(*this);                                      \
    m_Refresh.interval = seconds;                                      \
    NotifyPropertyObservers(Class##Property::Interval);                \
  }                                                                    \
  void Class::SetDDXType(DDXTYPE::TYPE type) {                         \
    if (type == m_Refresh.type) return;                                \
    const KeepAlive alive(*this);                                      \
    m_Refresh.type = type;                                             \
    NotifyPropertyObservers(Class##Property::DDXType);                 \
  }                                                                    \
  void Class::SetPause(bool pause) {                                   \
    if (pause == m_Refresh.pause) return;                              \
    const KeepAlive alive(*this);                                      \
    const Script::FailureHold failures;                                \
    m_Refresh.pause = pause;                                           \
    NotifyPropertyObservers(Class##Property::Pause);                   \
    if (!pause) InvalidateUpdate(this);                                \
  }

GLIMMET_ADDRESS_DATA_SETTERS(MemoryAddressData)
GLIMMET_ADDRESS_DATA_SETTERS(ScriptAddressData)

#undef GLIMMET_ADDRESS_DATA_SETTERS

// --- MemoryAddressData -----------------------------------------------------------------------------------------

MemoryAddressData::MemoryAddressData() { InvalidateUpdate(this); }

MemoryAddressData::~MemoryAddressData() = default;

void MemoryAddressData::Update(float dt) {
  const KeepAlive alive(*this);
  if (!m_Refresh.pause && m_Address && m_Refresh.Due(dt)) SetText(FormatValue());
  TextElement::Update(dt);
  if (!m_Refresh.pause) InvalidateUpdate(this);
}

std::string MemoryAddressData::FormatValue() const {
  if (!m_Address) return std::string();
  // The engine's byte strings are std::string objects.
  if (m_Refresh.type == DDXTYPE::DDX_STRING) return *static_cast<const std::string*>(m_Address);
  return DDXFixedValueText(m_Refresh.type, m_Address);
}

// --- ScriptAddressData -----------------------------------------------------------------------------------------

ScriptAddressData::ScriptAddressData() { InvalidateUpdate(this); }

ScriptAddressData::~ScriptAddressData() = default;

void ScriptAddressData::Update(float dt) {
  const KeepAlive alive(*this);
  if (!m_Refresh.pause && m_Address.IsValid() && m_Refresh.Due(dt)) {
    // A script's mistake is no reason to stop the frame: it is reported
    // like an error of a timer's handler, and the old text stays.
    try {
      SetText(FormatValue());
    } catch (const Script::CastError& error) {
      Corvane::LogFront::Write(kScriptValueFailed + std::string(error.what()));
    }
  }
  TextElement::Update(dt);
  if (!m_Refresh.pause) InvalidateUpdate(this);
}

std::string ScriptAddressData::FormatValue() const {
  const int type = m_Address.Type();
  // No value shows nothing. A flag shown as one reads "false" when off,
  // where a line gone blank would say nothing; under any other type false
  // stands for no value.
  if (type == LUA_TNONE || type == LUA_TNIL) return std::string();
  if (type == LUA_TBOOLEAN && !m_Address.As<bool>() && m_Refresh.type != DDXTYPE::DDX_BOOL) return std::string();
  switch (m_Refresh.type) {
    case DDXTYPE::DDX_CHAR:
    case DDXTYPE::DDX_SHORT:
    case DDXTYPE::DDX_INT:
      return Converter::Int2String(m_Address.As<int>());
    case DDXTYPE::DDX_BOOL:
      return Converter::Bool2String(m_Address.As<bool>());
    case DDXTYPE::DDX_STRING:
      return m_Address.As<std::string>();
    case DDXTYPE::DDX_FLOAT:
      return Converter::Real2String(m_Address.As<float>(), kFloatDecimals);
    case DDXTYPE::DDX_SIZE:
      return Converter::Size2String(m_Address.As<Size>());
  }
  return std::string();
}

}  // namespace Glimmet
