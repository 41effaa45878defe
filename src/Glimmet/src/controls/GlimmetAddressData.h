// Text elements that show a live value and refresh it by themselves: a
// MemoryAddressData reads a value in the program's own memory, a
// ScriptAddressData a script value it holds a reference to. Every Interval
// seconds of updates the value is written as text by its data-exchange type
// and set as the element's text.
//
// Time is gathered only while not paused and while a source is set; at most
// one refresh happens per update and the remainder carries over, so the
// first refresh comes one Interval after the source is set. An Interval of
// 0 or less refreshes at every update. While not paused the element keeps
// asking for the next frame's update.
#pragma once

#include <string>

#include "GlimmetTextElement.h"
#include "GlimmetUIEnums.h"
#include "ScriptObject.h"

namespace Glimmet {

// The refresh clock both elements share: their Interval, Pause, type and
// gathered time.
struct AddressRefresh {
  float interval = 1.0f;
  float elapsed = 0.0f;
  DDXTYPE::TYPE type = DDXTYPE::DDX_INT;
  bool pause = false;

  // Gathers dt; true when a refresh is due (the Interval is then taken off
  // the gathered time, which an Interval of 0 or less empties).
  bool Due(float dt);
};

class MemoryAddressData : public TextElement {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(TextElement)

 public:
  MemoryAddressData();
  ~MemoryAddressData() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // The refresh (with an address set), then the control's update.
  void Update(float dt) override;

  // Setters store a changed value and tell its observers; switching Pause
  // off asks for the next update. None refreshes the text at once.
  float GetInterval() const { return m_Refresh.interval; }
  void SetInterval(float seconds);
  DDXTYPE::TYPE GetDDXType() const { return m_Refresh.type; }
  // Values outside the table are kept and show empty text.
  void SetDDXType(DDXTYPE::TYPE type);
  bool GetPause() const { return m_Refresh.pause; }
  void SetPause(bool pause);
  // The shown value's address, null for none: a live value of the kind the
  // type names (int8_t, int16_t, int32_t, a one-byte bool, std::string,
  // float, Size), kept alive by its owner while set. Plain get and set.
  void* GetAddress() const { return m_Address; }
  void SetAddress(void* address) { m_Address = address; }

  // The value at the address as text by the type; empty for a type
  // outside the table or without an address.
  std::string FormatValue() const;

 private:
  AddressRefresh m_Refresh;
  void* m_Address = nullptr;
};

class ScriptAddressData : public TextElement {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(TextElement)

 public:
  ScriptAddressData();
  ~ScriptAddressData() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // The refresh (while the held value's state is open), then the control's
  // update. A value that does not convert to the type is reported as a
  // script error on the log; the text stays and updates go on.
  void Update(float dt) override;

  float GetInterval() const { return m_Refresh.interval; }
  void SetInterval(float seconds);
  DDXTYPE::TYPE GetDDXType() const { return m_Refresh.type; }
  void SetDDXType(DDXTYPE::TYPE type);
  bool GetPause() const { return m_Refresh.pause; }
  void SetPause(bool pause);
  // A new reference to the held value (empty when none); setting takes a
  // reference to the new value and drops the old one. The reference
  // belongs to its state: once that state is closed it reads as empty and
  // is dropped without touching it.
  Script::ScriptObject GetAddress() const { return m_Address; }
  void SetAddress(const Script::ScriptObject& value) { m_Address = value; }

  // The held value as text by the type: empty for none or nil, for false
  // under any type but DDX_BOOL (which shows "false"), and for a type
  // outside the table. Throws Script::CastError when the value does not
  // convert to the type.
  std::string FormatValue() const;

 private:
  AddressRefresh m_Refresh;
  Script::ScriptObject m_Address;
};

// The rows of the two classes, the same three each.
struct MemoryAddressDataProperty {
  static UIValueProperty<UIValue::Real, &MemoryAddressData::GetInterval, &MemoryAddressData::SetInterval> Interval;
  static UIValueProperty<UIValue::DDXType, &MemoryAddressData::GetDDXType, &MemoryAddressData::SetDDXType> DDXType;
  static UIValueProperty<UIValue::Bool, &MemoryAddressData::GetPause, &MemoryAddressData::SetPause> Pause;
};

struct ScriptAddressDataProperty {
  static UIValueProperty<UIValue::Real, &ScriptAddressData::GetInterval, &ScriptAddressData::SetInterval> Interval;
  static UIValueProperty<UIValue::DDXType, &ScriptAddressData::GetDDXType, &ScriptAddressData::SetDDXType> DDXType;
  static UIValueProperty<UIValue::Bool, &ScriptAddressData::GetPause, &ScriptAddressData::SetPause> Pause;
};

}  // namespace Glimmet
