#include "GlimmetUIControl.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "CorvaneConverter.h"
#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetControlManager.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetRenderCache.h"
#include "GlimmetRenderer.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControlProperty.h"
#include "GlimmetUISystem.h"
#include "GlimmetVisualProperty.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Transform2;
using Corvane::Vector2;

CORVANE_IMPLEMENT_CLASS_TYPE(UIControl, "UIControl", Visual::GetStaticClassType());

namespace {

// UIControl's events in the catalogue's order, which is also the order of
// the event methods.
enum ControlEvent : int {
  kPreviewGotKeyboardFocus,
  kPreviewLostKeyboardFocus,
  kPreviewKeyDown,
  kPreviewKeyUp,
  kPreviewKeyChar,
  kPreviewMouseDown,
  kPreviewMouseUp,
  kPreviewMouseWheel,
  kGotFocus,
  kLostFocus,
  kGotKeyboardFocus,
  kLostKeyboardFocus,
  kGotMouseCapture,
  kLostMouseCapture,
  kKeyDown,
  kKeyUp,
  kKeyChar,
  kMouseEnter,
  kMouseLeave,
  kMouseDown,
  kMouseUp,
  kMouseClick,
  kMouseDoubleClick,
  kMouseMove,
  kMouseWheel,
  kDragEnter,
  kDragLeave,
  kToolTipOpening,
  kToolTipClosing,
  kRenderSizeChanged,
  kLayout,
  kControlEventCount,
};

const char* const kControlEventNames[kControlEventCount] = {
    "UIControl::PreviewGotKeyboardFocusEvent",
    "UIControl::PreviewLostKeyboardFocusEvent",
    "UIControl::PreviewKeyDownEvent",
    "UIControl::PreviewKeyUpEvent",
    "UIControl::PreviewKeyCharEvent",
    "UIControl::PreviewMouseDownEvent",
    "UIControl::PreviewMouseUpEvent",
    "UIControl::PreviewMouseWheelEvent",
    "UIControl::GotFocusEvent",
    "UIControl::LostFocusEvent",
    "UIControl::GotKeyboardFocusEvent",
    "UIControl::LostKeyboardFocusEvent",
    "UIControl::GotMouseCaptureEvent",
    "UIControl::LostMouseCaptureEvent",
    "UIControl::KeyDownEvent",
    "UIControl::KeyUpEvent",
    "UIControl::KeyCharEvent",
    "UIControl::MouseEnterEvent",
    "UIControl::MouseLeaveEvent",
    "UIControl::MouseDownEvent",
    "UIControl::MouseUpEvent",
    "UIControl::MouseClickEvent",
    "UIControl::MouseDoubleClickEvent",
    "UIControl::MouseMoveEvent",
    "UIControl::MouseWheelEvent",
    "UIControl::DragEnterEvent",
    "UIControl::DragLeaveEvent",
    "UIControl::ToolTipOpeningEvent",
    "UIControl::ToolTipClosingEvent",
    "UIControl::RenderSizeChangedEvent",
    "UIControl::LayoutEvent",
};

const UIEvent& EventOf(int event) {
  // Every row is in the catalogue: a miss is a build fault.
  static const UIEvent* const* const events = [] {
    static const UIEvent* resolved[kControlEventCount];
    for (int i = 0; i < kControlEventCount; ++i) resolved[i] = UIEventCatalogue::Find(kControlEventNames[i]);
    return resolved;
  }();
  return *events[event];
}

// Opacities at or below this draw nothing.
constexpr float kVisibleOpacity = 0.000001f;
// The tooltip text's code page.
constexpr int kUtf8CodePage = 65001;

const uint64_t kLayerDirtyBits[RenderCache::LayerCount] = {UIControl::FLAG_BACKGROUND_DIRTY,
                                                            UIControl::FLAG_CONTENT_DIRTY,
                                                            UIControl::FLAG_OVERLAY_DIRTY};

// Halves away from zero.
float Nearest(float v) { return v > 0.0f ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f); }

bool IsSingular(const Transform2& t) {
  const float determinant = t.a * t.d - t.b * t.c;
  return determinant == 0.0f || !std::isfinite(determinant);
}

// The box two corners span, whichever way the transform turned them.
Rect Spanned(const Vector2& p, const Vector2& q) {
  return Rect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
}

// The control children of a visual, each held: walks that call out (layout
// events, recursive setters) use it, since a handler may change the list or
// drop a child.
std::vector<RefPointer<UIControl>> HeldControlChildren(Visual* visual) {
  std::vector<RefPointer<UIControl>> held;
  held.reserve(size_t(visual->GetVisualChildrenCount()));
  for (auto it = visual->GetVisualChildrenBegin(); it != visual->GetVisualChildrenEnd(); ++it)
    if (UIControl* control = UIControl::CastIfKindOf(it->Get())) held.emplace_back(control);
  return held;
}

}  // namespace

// --- the placement rule -------------------------------------------------------------------

namespace {

// One axis of the placement rule. Both axes list their values in the same
// order, each twice the one before: start edge, end edge, centre, stretch.
void PlaceOnAxis(int alignment, int startEdge, float room, float nearMargin, float farMargin, float desired,
                 float& position, float& extent) {
  if (alignment == startEdge) {
    extent = desired;
    position = nearMargin;
  } else if (alignment == startEdge * 2) {
    extent = desired;
    position = (room - farMargin) - desired;
  } else if (alignment == startEdge * 4) {
    // The near margin moves a centred control back, the far one on.
    extent = desired;
    position = Nearest((room - desired) * 0.5f) - nearMargin + farMargin;
  } else if (alignment == startEdge * 8) {
    extent = room - farMargin - nearMargin;
    position = nearMargin;
  }
}

}  // namespace

void ComputeLayoutRect(const Rect& margin, int horizontal, int vertical, const Rect& available, float width,
                       float height, Vector2& position, Size& size) {
  static_assert(ControlLayout::H_RIGHT == 2 * ControlLayout::H_LEFT &&
                    ControlLayout::H_CENTER == 4 * ControlLayout::H_LEFT &&
                    ControlLayout::H_STRETCH == 8 * ControlLayout::H_LEFT &&
                    ControlLayout::V_BOTTOM == 2 * ControlLayout::V_TOP &&
                    ControlLayout::V_CENTER == 4 * ControlLayout::V_TOP &&
                    ControlLayout::V_STRETCH == 8 * ControlLayout::V_TOP,
                "each axis lists start, end, centre and stretch, doubling");
  PlaceOnAxis(horizontal, ControlLayout::H_LEFT, available.right - available.left, margin.left, margin.right, width,
              position.x, size.width);
  PlaceOnAxis(vertical, ControlLayout::V_TOP, available.bottom - available.top, margin.top, margin.bottom, height,
              position.y, size.height);
  position.x += available.left;
  position.y += available.top;
}

void UIControl::ComputeLayoutRect(const UIControl* control, const Rect& available, float width, float height,
                                  Vector2& position, Size& size) {
  if (!control) return;
  Glimmet::ComputeLayoutRect(control->m_Data.margin, control->m_Data.horizontal, control->m_Data.vertical,
                             available, width, height, position, size);
}

// --- life -------------------------------------------------------------------------------------

UIControl::UIControlData::UIControlData() = default;
UIControl::UIControlData::~UIControlData() = default;
UIControl::UIControlDataEx::UIControlDataEx() = default;
UIControl::UIControlDataEx::~UIControlDataEx() = default;

UIControl::UIControl() : m_pRenderCache(new RenderCache) {
  Flags() |= FLAG_ENABLE | FLAG_NEEDS_LAYOUT | FLAG_AUTO_LAYOUT | FLAG_LAYERS_DIRTY;
}

UIControl::~UIControl() {
  // The style instance watches this control: it must go first.
  if (StyleInstance* instance = m_DataEx.styleInstance) {
    m_DataEx.styleInstance = nullptr;
    if (StyleInstanceManager* styles = StyleInstanceManager::Instance()) styles->CancelStyle(instance);
  }
  // The id registry must not hand out a destroyed control.
  if (!m_Data.uid.empty())
    if (UIControlManager* manager = UIControlManager::Instance())
      if (manager->FindControl(m_Data.uid) == this) manager->ChangeControlUID(std::string(), this, m_Data.uid);
  RemoveAllChildren();
  delete m_pRenderCache;
  m_pRenderCache = nullptr;
}

void UIControl::RegisterProperties(UIPropertyTable* table) {
  if (table) UIControlManager::RegisterProperties(GetStaticClassType()->GetTypeName(), table);
}

void UIControl::RegisterEvents(UIEventTable* table) {
  if (table) UIControlManager::RegisterEvents(GetStaticClassType()->GetTypeName(), table);
}

// --- the logic tree -----------------------------------------------------------------------------

void UIControl::AddLogicChild(UIControl* child, UIControl* parent, bool front) {
  if (!child || !parent) return;
  // A control is in one logic list at most.
  if (UIControl* old = child->m_DataEx.logicParent; old && old != parent) RemoveLogicChild(child, old);
  LogicChildList& list = parent->m_DataEx.logicChildren;
  // The same order as the visual children.
  const size_t at = OrderedInsertionPoint(list, child, front);
  list.insert(list.begin() + ptrdiff_t(at), RefPointer<UIControl>(child));
  child->m_DataEx.logicParent = parent;
  InvalidateUpdate(parent);
}

void UIControl::RemoveLogicChild(UIControl* child, UIControl* parent) {
  if (!child || !parent) return;
  if (child->m_DataEx.logicParent == parent) child->m_DataEx.logicParent = nullptr;
  LogicChildList& list = parent->m_DataEx.logicChildren;
  auto found = std::find(list.begin(), list.end(), child);
  if (found == list.end()) return;
  // Out of the list before the reference goes: the release may delete it.
  RefPointer<UIControl> released = std::move(*found);
  list.erase(found);
}

void UIControl::InsertChild(Visual* child, bool front) {
  if (UIControl* control = CastIfKindOf(child)) AddLogicChild(control, this, front);
  InsertChildAt(this, child, front);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void UIControl::DetachChild(Visual* child) {
  if (UIControl* control = CastIfKindOf(child)) RemoveLogicChild(control, this);
  RemoveChildAt(this, child);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void UIControl::AddChild(Visual* child, bool front) {
  if (!child || child == this) return;
  UIControl* control = CastIfKindOf(child);
  // An ancestor as child would close a loop in either tree.
  if (child->IsVisualChildRecursive(this) || (control && control->IsLogicChildRecursive(this))) return;
  const RefPointer<Visual> hold(child);
  // A logic parent that is not the visual parent lets go first; the visual
  // parent (for a control parent, both links) goes in Visual's adoption.
  UIControl* logicParent = control ? control->m_DataEx.logicParent : nullptr;
  if (logicParent && logicParent != child->GetVisualParent()) logicParent->RemoveChild(child);
  Visual::AddChild(child, front);
}

void UIControl::RemoveAllChildren() {
  const LogicChildList children = m_DataEx.logicChildren;
  for (const RefPointer<UIControl>& child : children) RemoveChild(child.Get());
}

bool UIControl::BringToFront() {
  if (GetRefCount() == 0) return true;
  const RefPointer<UIControl> self(this);
  if (UIControl* parent = m_DataEx.logicParent) {
    RemoveLogicChild(this, parent);
    AddLogicChild(this, parent, true);
  }
  if (Visual* parent = GetVisualParent()) {
    RemoveChildAt(parent, this);
    InsertChildAt(parent, this, true);
  }
  return true;
}

bool UIControl::BringToBack() {
  if (GetRefCount() == 0) return true;
  const RefPointer<UIControl> self(this);
  if (UIControl* parent = m_DataEx.logicParent) {
    RemoveLogicChild(this, parent);
    AddLogicChild(this, parent, false);
  }
  if (Visual* parent = GetVisualParent()) {
    RemoveChildAt(parent, this);
    InsertChildAt(parent, this, false);
  }
  return true;
}

bool UIControl::IsLogicChild(const Visual* visual) const {
  const UIControl* control = CastIfKindOf(visual);
  return control && control->m_DataEx.logicParent == this;
}

bool UIControl::IsLogicChildRecursive(const Visual* visual) const {
  const UIControl* control = CastIfKindOf(visual);
  for (const UIControl* c = control ? control->m_DataEx.logicParent : nullptr; c; c = c->m_DataEx.logicParent)
    if (c == this) return true;
  return false;
}

UIControl* UIControl::GetLogicChild(int index) const {
  const LogicChildList& children = m_DataEx.logicChildren;
  if (index < 0 || size_t(index) >= children.size()) return nullptr;
  return children[size_t(index)].Get();
}

UIControl* UIControl::GetLogicChildByName(const std::string& name) const {
  for (const RefPointer<UIControl>& child : m_DataEx.logicChildren)
    if (child->GetName() == name) return child.Get();
  return nullptr;
}

UIControl* UIControl::GetLogicChildRecursive(const std::string& name) const {
  if (UIControl* found = GetLogicChildByName(name)) return found;
  for (const RefPointer<UIControl>& child : m_DataEx.logicChildren)
    if (UIControl* found = child->GetLogicChildRecursive(name)) return found;
  return nullptr;
}

int UIControl::GetLogicChildIndex(const Visual* visual) const {
  if (!visual) return -1;
  const LogicChildList& children = m_DataEx.logicChildren;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].Get() == visual) return int(i);
  return -1;
}

void UIControl::RecursiveSetMuteChildren(bool mute) {
  SetEventMuteFlag(mute);
  for (const RefPointer<UIControl>& child : m_DataEx.logicChildren) child->RecursiveSetMuteChildren(mute);
}

void UIControl::ResetDeviceRecursive() {
  const KeepAlive alive(*this);
  OnResetDevice();
  for (const RefPointer<UIControl>& child : HeldControlChildren(this)) child->ResetDeviceRecursive();
}

// --- position queries -------------------------------------------------------------------------------

bool UIControl::HitTest(const Vector2& point) {
  const Size& size = m_DataEx.renderSize;
  const bool inside = point.x >= 0.0f && point.x < size.width && point.y >= 0.0f && point.y < size.height;
  if (inside && GetAlphaHit()) return AlphaHitTest(point);
  return inside;
}

bool UIControl::AlphaHitTest(const Vector2& point) {
  Brush* brush = m_Data.background.Get();
  if (!brush) return false;
  const Size& size = m_DataEx.renderSize;
  return brush->AlphaHitTest(Rect(0.0f, 0.0f, size.width, size.height), point);
}

Visual* UIControl::GetVisualChildAtPositionRecursive(const Vector2& point) {
  UpdateTransform();
  // A collapsed transform (a scale of 0) covers nothing.
  const Transform2& local = DataEx().localTransform;
  if (IsSingular(local)) return nullptr;
  const Vector2 p = TransformPointToLocal(local, point);
  const bool hit = HitTest(p);
  if (GetClip() && !hit) return nullptr;
  const ChildList& children = DataEx().children;
  for (size_t i = children.size(); i-- > 0;) {
    if (i >= children.size()) continue;
    Visual* child = children[i].Get();
    if (!child->IsVisible()) continue;
    if (Visual* found = child->GetVisualChildAtPositionRecursive(p)) return found;
  }
  return hit && GetPick() ? this : nullptr;
}

UIControl* UIControl::GetLogicChildAtPositionRecursive(const Vector2& point) {
  UpdateTransform();
  const Transform2& local = DataEx().localTransform;
  if (IsSingular(local)) return nullptr;
  const Vector2 p = TransformPointToLocal(local, point);
  const bool hit = HitTest(p);
  if (GetClip() && !hit) return nullptr;
  const LogicChildList& children = m_DataEx.logicChildren;
  for (size_t i = children.size(); i-- > 0;) {
    if (i >= children.size()) continue;
    UIControl* child = children[i].Get();
    if (!child->IsVisible()) continue;
    if (UIControl* found = child->GetLogicChildAtPositionRecursive(p)) return found;
  }
  return hit ? this : nullptr;
}

// --- cloning and XML ---------------------------------------------------------------------------------

void UIControl::SaveSubscribersAndChildrenXML(TiXmlElement* element) {
  // Property subscribers read from a file are written back too.
  SavePropertySubscribersXML(element);
  SaveEventSubscribersXML(element);
  for (const RefPointer<UIControl>& child : m_DataEx.logicChildren) child->SaveXML(element, true);
}

void UIControl::CopyPropertiesTo(Visual* from, Visual* to) {
  if (!from || !to) return;
  const UIPropertyTable* table = from->GetPropertyTable();
  if (!table) return;
  const UIProperty* uid = &UIControlProperty::UID::Descriptor();
  for (const auto& entry : table->Entries()) {
    if (entry.second == uid) continue;
    const std::string text = entry.second->Get(from);
    if (!text.empty()) entry.second->Set(to, text);
  }
}

void UIControl::CloneChildrenTo(Visual* to) {
  if (!to) return;
  const LogicChildList children = m_DataEx.logicChildren;
  for (const RefPointer<UIControl>& child : children) to->AddChildDefault(child->Clone());
}

// --- state ---------------------------------------------------------------------------------------------

template <typename T>
void UIControl::StoreLayoutValue(T& stored, const T& value, UIProperty& descriptor) {
  const KeepAlive alive(*this);
  stored = value;
  NotifyPropertyObservers(descriptor);
  Flags() |= FLAG_NEEDS_LAYOUT;
  InvalidateUpdate(this);
}

void UIControl::SetVisibility(Visibility::TYPE visibility) {
  if (visibility == GetVisibility()) return;
  StoreLayoutValue(Data().visibility, visibility, UIVisualProperty::Visibility::Descriptor());
}

void UIControl::SetSizeValue(const Size& size) {
  if (HasFlag(FLAG_SIZE_LOCK) || size == GetSize()) return;
  StoreLayoutValue(Data().size, size, UIVisualProperty::Size::Descriptor());
}

void UIControl::SetEnable(bool enable, bool recursive) {
  if (enable == GetEnable()) return;
  const KeepAlive alive(*this);
  SetFlag(FLAG_ENABLE, enable);
  NotifyPropertyObservers(UIControlProperty::Enable::Descriptor());
  SetShaderType(enable ? IRenderer::UI_NormalShader : IRenderer::UI_GrayShader);
  if (!recursive) return;
  for (const RefPointer<UIControl>& child : HeldControlChildren(this)) child->SetEnable(enable, true);
}

void UIControl::SetClip(bool clip) {
  if (clip == GetClip()) return;
  SetFlag(FLAG_CLIP, clip);
  NotifyPropertyObservers(UIControlProperty::Clip::Descriptor());
}

void UIControl::SetUID(const std::string& uid) {
  if (uid == m_Data.uid) return;
  // The registry moves first: a refusal leaves the old text.
  if (UIControlManager* manager = UIControlManager::Instance()) manager->ChangeControlUID(uid, this, m_Data.uid);
  m_Data.uid = uid;
  NotifyPropertyObservers(UIControlProperty::UID::Descriptor());
}

void UIControl::SetMargin(const Rect& margin) {
  if (HasFlag(FLAG_SIZE_LOCK) || margin == m_Data.margin) return;
  StoreLayoutValue(m_Data.margin, margin, UIControlProperty::Margin::Descriptor());
}

void UIControl::SetHorizontal(int horizontal) {
  if (horizontal == m_Data.horizontal) return;
  StoreLayoutValue(m_Data.horizontal, horizontal, UIControlProperty::HorizontalLayout::Descriptor());
}

void UIControl::SetVertical(int vertical) {
  if (vertical == m_Data.vertical) return;
  StoreLayoutValue(m_Data.vertical, vertical, UIControlProperty::VerticalLayout::Descriptor());
}

void UIControl::SetBackgroundBrush(Brush* brush) {
  if (brush == m_Data.background.Get()) return;
  m_Data.background = brush;
  NotifyPropertyObservers(UIControlProperty::Background::Descriptor());
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

void UIControl::SetBackground(const std::string& name, const std::string& group) {
  UISystem* ui = UISystem::Instance();
  Corvane::ResourceGroup* found = ui ? ui->GetResourceGroup(group) : nullptr;
  Corvane::IResource* resource = found ? found->GetResource(name) : nullptr;
  // Only a brush draws a background: another resource of that name does not.
  if (resource && resource->IsKindOf(Brush::GetStaticType())) SetBackgroundBrush(static_cast<Brush*>(resource));
}

void UIControl::DrawBackground() {
  Brush* brush = m_Data.background.Get();
  if (!brush) return;
  const Size& size = m_DataEx.renderSize;
  brush->Draw(Rect(0.0f, 0.0f, size.width, size.height), GetVertexColor(),
              m_pRenderCache->GetElementList(RenderCache::Background));
}

void UIControl::SetFocusable(bool focusable) {
  if (focusable == GetFocusable()) return;
  SetFlag(FLAG_FOCUSABLE, focusable);
  NotifyPropertyObservers(UIControlProperty::Focusable::Descriptor());
}

void UIControl::SetAllowDrag(bool allow) {
  if (allow == GetAllowDrag()) return;
  SetFlag(FLAG_ALLOW_DRAG, allow);
  NotifyPropertyObservers(UIControlProperty::AllowDrag::Descriptor());
}

void UIControl::SetAllowDrop(bool allow) {
  if (allow == GetAllowDrop()) return;
  SetFlag(FLAG_ALLOW_DROP, allow);
  NotifyPropertyObservers(UIControlProperty::AllowDrop::Descriptor());
}

void UIControl::SetStyle(const std::string& name) {
  if (name == m_Data.style) return;
  const KeepAlive alive(*this);
  StyleInstanceManager* styles = StyleInstanceManager::Instance();
  // Forgotten before the manager deletes it: should applying the new style
  // throw, the control keeps no instance rather than a deleted one.
  if (StyleInstance* old = m_DataEx.styleInstance) {
    m_DataEx.styleInstance = nullptr;
    if (styles) styles->CancelStyle(old);
  }
  m_DataEx.styleInstance = styles ? styles->ApplyStyle(this, name) : nullptr;
  m_Data.style = name;
  NotifyPropertyObservers(UIControlProperty::Style::Descriptor());
}

void UIControl::SetToolTip(const std::string& uid) {
  if (uid == m_Data.toolTip) return;
  m_Data.toolTip = uid;
  NotifyPropertyObservers(UIControlProperty::Tooltip::Descriptor());
}

const std::string& UIControl::GetToolTipText() {
  if (HasFlag(FLAG_TOOLTIP_TEXT_STALE)) {
    m_Data.toolTipTextUtf8 = Corvane::Converter::WString2String(m_Data.toolTipText, kUtf8CodePage);
    SetFlag(FLAG_TOOLTIP_TEXT_STALE, false);
  }
  return m_Data.toolTipTextUtf8;
}

void UIControl::SetToolTipText(const std::string& utf8) { SetWideToolTipText(Corvane::StringUtil::Utf8ToUtf16(utf8)); }

void UIControl::SetWideToolTipText(const Corvane::WString& text) {
  if (text == m_Data.toolTipText) return;
  m_Data.toolTipText = text;
  Flags() |= FLAG_TOOLTIP_TEXT_STALE;
  NotifyPropertyObservers(UIControlProperty::TooltipText::Descriptor());
}

float UIControl::GetDepth() const { return m_pRenderCache->GetDepth(); }

void UIControl::SetDepth(float depth) { m_pRenderCache->SetDepth(depth); }

// --- the event methods --------------------------------------------------------------------------------------

void UIControl::Raise(int event, UIEventArgs& args) { RaiseEvent(EventOf(event), &args); }

void UIControl::OnPreviewGotKeyboardFocus(UIControlEventArgs& args) { Raise(kPreviewGotKeyboardFocus, args); }
void UIControl::OnPreviewLostKeyboardFocus(UIControlEventArgs& args) { Raise(kPreviewLostKeyboardFocus, args); }
void UIControl::OnPreviewKeyDown(UIKeyEventArgs& args) { Raise(kPreviewKeyDown, args); }
void UIControl::OnPreviewKeyUp(UIKeyEventArgs& args) { Raise(kPreviewKeyUp, args); }
void UIControl::OnPreviewKeyChar(UIKeyEventArgs& args) { Raise(kPreviewKeyChar, args); }
void UIControl::OnPreviewMouseDown(UIMouseButtonEventArgs& args) { Raise(kPreviewMouseDown, args); }
void UIControl::OnPreviewMouseUp(UIMouseButtonEventArgs& args) { Raise(kPreviewMouseUp, args); }
void UIControl::OnPreviewMouseWheel(UIMouseButtonEventArgs& args) { Raise(kPreviewMouseWheel, args); }
void UIControl::OnGotFocus(UIControlEventArgs& args) { Raise(kGotFocus, args); }
void UIControl::OnLostFocus(UIControlEventArgs& args) { Raise(kLostFocus, args); }

void UIControl::OnGotKeyboardFocus(UIControlEventArgs& args) {
  Flags() |= FLAG_KEYBOARD_FOCUSED;
  Raise(kGotKeyboardFocus, args);
}

void UIControl::OnLostKeyboardFocus(UIControlEventArgs& args) {
  Flags() &= ~uint64_t(FLAG_KEYBOARD_FOCUSED);
  Raise(kLostKeyboardFocus, args);
}

void UIControl::OnGotMouseCapture(UIControlEventArgs& args) {
  Flags() |= FLAG_MOUSE_CAPTURED;
  Raise(kGotMouseCapture, args);
}

void UIControl::OnLostMouseCapture(UIControlEventArgs& args) {
  Flags() &= ~uint64_t(FLAG_MOUSE_CAPTURED);
  Raise(kLostMouseCapture, args);
}

void UIControl::OnKeyDown(UIKeyEventArgs& args) { Raise(kKeyDown, args); }
void UIControl::OnKeyUp(UIKeyEventArgs& args) { Raise(kKeyUp, args); }
void UIControl::OnKeyChar(UIKeyEventArgs& args) { Raise(kKeyChar, args); }

void UIControl::OnMouseEnter(UIMouseEventArgs& args) {
  Flags() |= FLAG_MOUSE_OVER;
  args.m_bHandled = true;
  Raise(kMouseEnter, args);
}

void UIControl::OnMouseLeave(UIMouseEventArgs& args) {
  Flags() &= ~uint64_t(FLAG_MOUSE_OVER);
  args.m_bHandled = true;
  Raise(kMouseLeave, args);
}

void UIControl::OnMouseDown(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton && args.m_pOriginalControl == this) Flags() |= FLAG_MOUSE_CAPTURED;
  Raise(kMouseDown, args);
}

void UIControl::OnMouseUp(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton && args.m_pOriginalControl == this)
    Flags() &= ~uint64_t(FLAG_MOUSE_CAPTURED);
  Raise(kMouseUp, args);
}

void UIControl::OnMouseClick(UIMouseButtonEventArgs& args) { Raise(kMouseClick, args); }
void UIControl::OnMouseDoubleClick(UIMouseButtonEventArgs& args) { Raise(kMouseDoubleClick, args); }
void UIControl::OnMouseMove(UIMouseEventArgs& args) { Raise(kMouseMove, args); }
void UIControl::OnMouseWheel(UIMouseButtonEventArgs& args) { Raise(kMouseWheel, args); }
void UIControl::OnDragEnter(UIDragDopEventArgs& args) { Raise(kDragEnter, args); }
void UIControl::OnDragLeave(UIDragDopEventArgs& args) { Raise(kDragLeave, args); }
void UIControl::OnToolTipOpening(UITooltipEventArgs& args) { Raise(kToolTipOpening, args); }
void UIControl::OnToolTipClosing(UITooltipEventArgs& args) { Raise(kToolTipClosing, args); }

void UIControl::OnRenderSizeChanged(UIControlEventArgs& args) {
  InvalidateTransform();
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
  MarkRenderLayersDirty();
  Raise(kRenderSizeChanged, args);
}

void UIControl::OnLayout(UIControlEventArgs& args) { Raise(kLayout, args); }

// --- layout ----------------------------------------------------------------------------------------------------

void UIControl::CalculateChildLayout(const Rect& available, Vector2& position, Size& size) {
  const Size& desired = GetSize();
  ComputeLayoutRect(this, available, desired.width, desired.height, position, size);
}

bool UIControl::PlaceChild(UIControl* child, const Rect& available) {
  Vector2 position;
  Size size;
  child->CalculateChildLayout(available, position, size);
  UIControlDataEx& ex = child->m_DataEx;
  child->Flags() &= ~uint64_t(FLAG_NEEDS_LAYOUT);
  if (position != ex.layoutPoint) {
    ex.layoutPoint = position;
    child->InvalidateTransform();
  }
  if (size == ex.renderSize) return false;
  ex.renderSize = size;
  child->InvalidateTransform();
  return true;
}

void UIControl::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size& own = m_DataEx.renderSize;
  const Rect available(0.0f, 0.0f, own.width, own.height);
  const ChildList& children = DataEx().children;
  // The children are walked in place until one must be told of its new
  // size: from then on over a held copy of the rest, since its handlers may
  // change the list or drop a child.
  std::vector<RefPointer<UIControl>> rest;
  for (size_t i = 0; i < children.size(); ++i) {
    UIControl* child = CastIfKindOf(children[i].Get());
    if (!child) continue;
    if (!child->HasFlag(FLAG_NEEDS_LAYOUT) && child->GetVisibility() == Visibility::Hidden) continue;
    if (!PlaceChild(child, available)) continue;
    const RefPointer<UIControl> held(child);
    for (size_t k = i + 1; k < children.size(); ++k)
      if (UIControl* next = CastIfKindOf(children[k].Get())) rest.emplace_back(next);
    UIControlEventArgs args(child);
    child->OnRenderSizeChanged(args);
    break;
  }
  for (const RefPointer<UIControl>& child : rest) {
    // One that an earlier handler took away is no longer ours to place.
    if (child->GetVisualParent() != this) continue;
    if (!child->HasFlag(FLAG_NEEDS_LAYOUT) && child->GetVisibility() == Visibility::Hidden) continue;
    if (!PlaceChild(child.Get(), available)) continue;
    UIControlEventArgs args(child.Get());
    child->OnRenderSizeChanged(args);
  }
}

void UIControl::ArrangeChild(UIControl* child) {
  if (!child) return;
  const KeepAlive alive(*this);
  const Size& own = m_DataEx.renderSize;
  const Rect available(0.0f, 0.0f, own.width, own.height);
  Vector2 position;
  Size size;
  child->CalculateChildLayout(available, position, size);
  child->Flags() &= ~uint64_t(FLAG_NEEDS_LAYOUT);
  child->SetLayoutPoint(position);
  child->SetRenderSize(size);
}

void UIControl::PlaceSelf() {
  if (UIControl* parent = CastIfKindOf(GetVisualParent())) {
    const RefPointer<UIControl> held(parent);
    parent->ArrangeChild(this);
    UIControlEventArgs args(parent);
    parent->OnLayout(args);
  } else {
    LayoutAsRoot(this);
  }
}

void UIControl::Update(float dt) {
  const KeepAlive alive(*this);
  if (HasFlag(FLAG_AUTO_LAYOUT)) {
    if (HasFlag(FLAG_NEEDS_LAYOUT)) PlaceSelf();
    if (HasFlag(FLAG_CHILDREN_CHANGED)) arrange();
  }
  Visual::Update(dt);
}

void UIControl::ForceLayout() {
  const KeepAlive alive(*this);
  Flags() |= FLAG_NEEDS_LAYOUT;
  InvalidateUpdate(this);
  PlaceSelf();
  if (HasFlag(FLAG_CHILDREN_CHANGED)) arrange();
}

void UIControl::arrange() {
  const KeepAlive alive(*this);
  if (HasFlag(FLAG_NEEDS_LAYOUT)) {
    if (UIControl* parent = CastIfKindOf(GetVisualParent())) {
      const RefPointer<UIControl> held(parent);
      parent->arrange();
    } else {
      LayoutAsRoot(this);
    }
  }
  Flags() &= ~uint64_t(FLAG_CHILDREN_CHANGED);
  ArrangeChildren();
  UIControlEventArgs args(this);
  OnLayout(args);
}

void UIControl::LayoutAsRoot(UIControl* control) {
  if (!control) return;
  const KeepAlive alive(*control);
  control->SetLayoutPoint(Vector2(0.0f, 0.0f));
  control->SetRenderSize(control->GetSize());
  control->Flags() &= ~uint64_t(FLAG_NEEDS_LAYOUT);
}

void UIControl::SetLayoutPoint(const Vector2& point) {
  if (point == m_DataEx.layoutPoint) return;
  m_DataEx.layoutPoint = point;
  InvalidateTransform();
}

void UIControl::SetRenderSize(const Size& size) {
  if (size == m_DataEx.renderSize) return;
  m_DataEx.renderSize = size;
  InvalidateTransform();
  UIControlEventArgs args(this);
  OnRenderSizeChanged(args);
}

void UIControl::SetRenderWidth(float width) {
  if (width == m_DataEx.renderSize.width) return;
  m_DataEx.renderSize.width = width;
  UIControlEventArgs args(this);
  OnRenderSizeChanged(args);
}

void UIControl::SetRenderHeight(float height) {
  if (height == m_DataEx.renderSize.height) return;
  m_DataEx.renderSize.height = height;
  UIControlEventArgs args(this);
  OnRenderSizeChanged(args);
}

void UIControl::UpdateTransform() { BuildLocalTransform(m_DataEx.layoutPoint, m_DataEx.renderSize); }

Rect UIControl::GetBoundingRect(UIControl* control) {
  if (!control) return Rect();
  const Transform2& t = control->GetTransform();
  const Size& s = control->m_DataEx.renderSize;
  const Vector2 corners[4] = {t.TransformPoint(Vector2(0.0f, 0.0f)), t.TransformPoint(Vector2(0.0f, s.height)),
                              t.TransformPoint(Vector2(s.width, 0.0f)),
                              t.TransformPoint(Vector2(s.width, s.height))};
  Rect bounds(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (const Vector2& p : corners) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return bounds;
}

Rect UIControl::GetChildrenBoundingRect(UIControl* control) {
  Rect bounds;
  if (!control) return bounds;
  for (auto it = control->GetVisualChildrenBegin(); it != control->GetVisualChildrenEnd(); ++it) {
    UIControl* child = CastIfKindOf(it->Get());
    if (!child || !child->IsVisible()) continue;
    const Rect r = GetBoundingRect(child);
    if (bounds.GetWidth() == 0.0f && bounds.GetHeight() == 0.0f) bounds = r;
    else bounds = Rect::GetUnion(bounds, r);
  }
  return bounds;
}

// --- drawing --------------------------------------------------------------------------------------------------------

void UIControl::InvalidateRenderCache(bool recursive) {
  Flags() |= FLAG_LAYERS_DIRTY;
  if (recursive) Visual::InvalidateRenderCache(true);
}

void UIControl::RenderClipped(float opacity, const Rect* clip) {
  const VisualDataEx& ex = DataEx();
  const VisualData& data = Data();
  const float own = data.opacity;
  if (data.visibility != Visibility::Visible || !(own > kVisibleOpacity)) return;
  Draw(opacity, clip);
  if (HasFlag(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY)) UpdateAbsTransform();
  Rect ownClip;
  const Rect* childClip = clip;
  IRenderer* renderer = nullptr;
  if (GetClip()) {
    // A mirrored or half-turned control maps its corners the other way
    // round: the rectangle is the box they span.
    const Transform2& t = ex.absTransform;
    const Size& s = m_DataEx.renderSize;
    ownClip = Spanned(t.TransformPoint(Vector2(0.0f, 0.0f)), t.TransformPoint(Vector2(s.width, s.height)));
    childClip = &ownClip;
    renderer = GraphicsContext::GetRenderer();
    if (renderer) renderer->SetClipArea(ownClip);
  }
  const float childOpacity = own * opacity;
  const ChildList& children = ex.children;
  for (size_t i = 0; i < children.size(); ++i) children[i]->RenderClipped(childOpacity, childClip);
  if (renderer) renderer->PopClipArea();
}

void UIControl::Draw(float opacity, const Rect* clip) {
  RenderCache& cache = *m_pRenderCache;
  bool rebuilt[RenderCache::LayerCount] = {false, false, false};
  if (HasFlag(FLAG_LAYERS_DIRTY)) {
    for (int layer = 0; layer < RenderCache::LayerCount; ++layer) {
      if (!HasFlag(kLayerDirtyBits[layer])) continue;
      cache.ClearLayer(layer);
      if (layer == RenderCache::Background) BuildBackgroundLayer();
      else if (layer == RenderCache::Content) BuildContentLayer();
      else BuildOverlayLayer();
      Flags() &= ~kLayerDirtyBits[layer];
      rebuilt[layer] = true;
    }
  }
  // A move since the last update still reaches this frame's items.
  if (HasFlag(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY)) UpdateAbsTransform();
  const float o = GetOpacity() * opacity;
  const int shaderType = GetShaderType();
  if (!HasFlag(FLAG_REDRAW) && !rebuilt[0] && !rebuilt[1] && !rebuilt[2]) {
    // Clean: the kept items go again.
    cache.RenderLayers(o, shaderType, clip);
    return;
  }
  for (int layer = 0; layer < RenderCache::LayerCount; ++layer) {
    if (HasFlag(FLAG_REDRAW) || rebuilt[layer]) cache.RebuildLayer(layer, o, shaderType, clip, DataEx().absTransform);
    else cache.RenderLayer(o, shaderType, layer, clip);
  }
  Flags() &= ~uint64_t(FLAG_REDRAW);
}

}  // namespace Glimmet
