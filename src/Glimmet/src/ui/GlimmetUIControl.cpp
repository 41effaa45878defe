#include "GlimmetUIControl.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneHotPath.h"
#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetRenderCache.h"
#include "GlimmetRenderer.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUIServices.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Transform2;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(UIControl);

// --- the declaration: UIControl's catalogue rows and events --------------------------------------

UIDeclaration UIControl::ms_Declaration{"UIControl"};
UIEventHandle UIControl::PreviewGotKeyboardFocusEvent{ms_Declaration, "UIControl::PreviewGotKeyboardFocusEvent"};
UIEventHandle UIControl::PreviewLostKeyboardFocusEvent{ms_Declaration, "UIControl::PreviewLostKeyboardFocusEvent"};
UIEventHandle UIControl::PreviewKeyDownEvent{ms_Declaration, "UIControl::PreviewKeyDownEvent"};
UIEventHandle UIControl::PreviewKeyUpEvent{ms_Declaration, "UIControl::PreviewKeyUpEvent"};
UIEventHandle UIControl::PreviewKeyCharEvent{ms_Declaration, "UIControl::PreviewKeyCharEvent"};
UIEventHandle UIControl::PreviewMouseDownEvent{ms_Declaration, "UIControl::PreviewMouseDownEvent"};
UIEventHandle UIControl::PreviewMouseUpEvent{ms_Declaration, "UIControl::PreviewMouseUpEvent"};
UIEventHandle UIControl::PreviewMouseWheelEvent{ms_Declaration, "UIControl::PreviewMouseWheelEvent"};
UIEventHandle UIControl::GotFocusEvent{ms_Declaration, "UIControl::GotFocusEvent"};
UIEventHandle UIControl::LostFocusEvent{ms_Declaration, "UIControl::LostFocusEvent"};
UIEventHandle UIControl::GotKeyboardFocusEvent{ms_Declaration, "UIControl::GotKeyboardFocusEvent"};
UIEventHandle UIControl::LostKeyboardFocusEvent{ms_Declaration, "UIControl::LostKeyboardFocusEvent"};
UIEventHandle UIControl::GotMouseCaptureEvent{ms_Declaration, "UIControl::GotMouseCaptureEvent"};
UIEventHandle UIControl::LostMouseCaptureEvent{ms_Declaration, "UIControl::LostMouseCaptureEvent"};
UIEventHandle UIControl::KeyDownEvent{ms_Declaration, "UIControl::KeyDownEvent"};
UIEventHandle UIControl::KeyUpEvent{ms_Declaration, "UIControl::KeyUpEvent"};
UIEventHandle UIControl::KeyCharEvent{ms_Declaration, "UIControl::KeyCharEvent"};
UIEventHandle UIControl::MouseEnterEvent{ms_Declaration, "UIControl::MouseEnterEvent"};
UIEventHandle UIControl::MouseLeaveEvent{ms_Declaration, "UIControl::MouseLeaveEvent"};
UIEventHandle UIControl::MouseDownEvent{ms_Declaration, "UIControl::MouseDownEvent"};
UIEventHandle UIControl::MouseUpEvent{ms_Declaration, "UIControl::MouseUpEvent"};
UIEventHandle UIControl::MouseClickEvent{ms_Declaration, "UIControl::MouseClickEvent"};
UIEventHandle UIControl::MouseDoubleClickEvent{ms_Declaration, "UIControl::MouseDoubleClickEvent"};
UIEventHandle UIControl::MouseMoveEvent{ms_Declaration, "UIControl::MouseMoveEvent"};
UIEventHandle UIControl::MouseWheelEvent{ms_Declaration, "UIControl::MouseWheelEvent"};
UIEventHandle UIControl::DragEnterEvent{ms_Declaration, "UIControl::DragEnterEvent"};
UIEventHandle UIControl::DragLeaveEvent{ms_Declaration, "UIControl::DragLeaveEvent"};
UIEventHandle UIControl::ToolTipOpeningEvent{ms_Declaration, "UIControl::ToolTipOpeningEvent"};
UIEventHandle UIControl::ToolTipClosingEvent{ms_Declaration, "UIControl::ToolTipClosingEvent"};
UIEventHandle UIControl::RenderSizeChangedEvent{ms_Declaration, "UIControl::RenderSizeChangedEvent"};
UIEventHandle UIControl::LayoutEvent{ms_Declaration, "UIControl::LayoutEvent"};

decltype(UIControlProperty::UID) UIControlProperty::UID{UIControl::ms_Declaration, "UID"};
decltype(UIControlProperty::Enable) UIControlProperty::Enable{UIControl::ms_Declaration, "Enable"};
decltype(UIControlProperty::Clip) UIControlProperty::Clip{UIControl::ms_Declaration, "Clip"};
decltype(UIControlProperty::Margin) UIControlProperty::Margin{UIControl::ms_Declaration, "Margin"};
decltype(UIControlProperty::HorizontalLayout) UIControlProperty::HorizontalLayout{UIControl::ms_Declaration, "HLayout"};
decltype(UIControlProperty::VerticalLayout) UIControlProperty::VerticalLayout{UIControl::ms_Declaration, "VLayout"};
decltype(UIControlProperty::Background) UIControlProperty::Background{UIControl::ms_Declaration, "Background"};
decltype(UIControlProperty::Focusable) UIControlProperty::Focusable{UIControl::ms_Declaration, "Focusable"};
decltype(UIControlProperty::KeyboardFocused) UIControlProperty::KeyboardFocused{
    UIControl::ms_Declaration, "KeyboardFocused"};
decltype(UIControlProperty::MouseCaptured) UIControlProperty::MouseCaptured{UIControl::ms_Declaration, "MouseCaptured"};
decltype(UIControlProperty::Style) UIControlProperty::Style{UIControl::ms_Declaration, "Style"};
decltype(UIControlProperty::AllowDrag) UIControlProperty::AllowDrag{UIControl::ms_Declaration, "AllowDrag"};
decltype(UIControlProperty::AllowDrop) UIControlProperty::AllowDrop{UIControl::ms_Declaration, "AllowDrop"};
decltype(UIControlProperty::Tooltip) UIControlProperty::Tooltip{UIControl::ms_Declaration, "Tooltip"};
decltype(UIControlProperty::TooltipText) UIControlProperty::TooltipText{UIControl::ms_Declaration, "TooltipText"};

namespace {

// Opacities at or below this draw nothing.
constexpr float kVisibleOpacity = 0.000001f;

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

const char* const kLayoutTooDeep = "the layout nests controls deeper than ";

// Child controls being loaded inside one another, over every load in
// progress: a layout that nests (or, through templates, repeats) past the
// tree's limit is refused before it exhausts the stack.
int g_LoadNesting = 0;

class LoadNesting {
 public:
  LoadNesting() {
    if (g_LoadNesting >= Visual::kMaxTreeDepth)
      CORVANE_THROW(std::string(kLayoutTooDeep) + Corvane::Converter::Int2String(Visual::kMaxTreeDepth) + " levels");
    ++g_LoadNesting;
  }
  ~LoadNesting() { --g_LoadNesting; }
  LoadNesting(const LoadNesting&) = delete;
  LoadNesting& operator=(const LoadNesting&) = delete;
};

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

CORVANE_HOT_PATH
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

CORVANE_HOT_PATH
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

UIControl::UIControl() {
  m_bLiveControl = true;
  Flags() |= FLAG_ENABLE | FLAG_NEEDS_LAYOUT | FLAG_AUTO_LAYOUT | FLAG_LAYERS_DIRTY;
}

UIControl::~UIControl() {
  // The style instance watches this control: it must go first.
  if (StyleInstance* instance = m_DataEx.styleInstance) {
    m_DataEx.styleInstance = nullptr;
    if (UIStyleApplier* styles = UIStyleApplier::Instance()) styles->CancelStyle(instance);
  }
  // The id registry must not hand out a destroyed control.
  if (!m_Data.uid.empty())
    if (UIClassRegistry* registry = UIClassRegistry::Instance())
      if (registry->FindControl(m_Data.uid) == this)
        registry->ChangeControlUID(std::string(), this, m_Data.uid, GetName());
  RemoveAllChildren();
  delete m_pRenderCache;
  m_pRenderCache = nullptr;
  // From here on the class answers as a bare visual.
  m_bLiveControl = false;
}

RenderCache* UIControl::GetRenderCache() const {
  if (!m_pRenderCache) m_pRenderCache = new RenderCache;
  return m_pRenderCache;
}

void UIControl::ReleaseRenderCache() {
  if (!m_pRenderCache) return;
  const float depth = m_pRenderCache->GetDepth();
  delete m_pRenderCache;
  m_pRenderCache = nullptr;
  if (depth != 0.0f) SetDepth(depth);
  Flags() |= FLAG_LAYERS_DIRTY | FLAG_REDRAW;
}

void UIControl::RegisterProperties(UIPropertyTable* table) {
  if (table) UIClassRegistry::RegisterProperties(GetStaticClassType()->GetTypeName(), table);
}

void UIControl::RegisterEvents(UIEventTable* table) {
  if (table) UIClassRegistry::RegisterEvents(GetStaticClassType()->GetTypeName(), table);
}

// --- the logic tree -----------------------------------------------------------------------------

void UIControl::AddLogicChild(UIControl* child, UIControl* parent, bool front) {
  if (!child || !parent) return;
  // The same order as the visual children.
  InsertLogicChild(child, parent, OrderedInsertionPoint(parent->m_DataEx.logicChildren, child, front));
}

void UIControl::AppendLogicChild(UIControl* child, UIControl* parent) {
  if (child && parent) InsertLogicChild(child, parent, parent->m_DataEx.logicChildren.size());
}

void UIControl::InsertLogicChild(UIControl* child, UIControl* parent, size_t at) {
  // A control is in one logic list at most.
  if (UIControl* old = child->m_DataEx.logicParent; old && old != parent) RemoveLogicChild(child, old);
  LogicChildList& list = parent->m_DataEx.logicChildren;
  if (list.capacity() == 0) list.reserve(kFirstChildSlots);
  list.insert(list.begin() + ptrdiff_t(std::min(at, list.size())), RefPointer<UIControl>(child));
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
  const RefPointer<UIControl> released = Corvane::TakeOutOf(list, size_t(found - list.begin()));
}

CORVANE_HOT_PATH
void UIControl::ReverseLogicChildOrder(UIControl* parent) {
  if (parent) std::reverse(parent->m_DataEx.logicChildren.begin(), parent->m_DataEx.logicChildren.end());
}

bool UIControl::LinkChild(UIControl* parent, Visual* home, Visual* child, bool front) {
  if (!parent || !InsertChildAt(home, child, front)) return false;
  if (UIControl* control = CastIfKindOf(child)) AddLogicChild(control, parent, front);
  return true;
}

void UIControl::InsertChild(Visual* child, bool front) {
  if (!LinkChild(this, this, child, front)) return;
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
  if ((control && control->IsLogicChildRecursive(this)) || !MayAdopt(child)) return;
  // A logic parent that is not the visual parent lets go first, the child
  // kept meanwhile (that release may be its last); the visual parent (for a
  // control parent, both links) goes in Visual's adoption, which keeps the
  // child itself.
  UIControl* logicParent = control ? control->m_DataEx.logicParent : nullptr;
  Visual* const visualParent = child->GetVisualParent();
  if (logicParent && logicParent != visualParent) {
    // The old parent's handlers (a selection or a page that goes with the
    // child) may free this control, place the child or put this control
    // under it: the adoption then ends (MayStillAdopt). (The child itself
    // may be held by nothing but the walk scope while it moves.)
    const KeepAlive alive(*this);
    const KeepAlive keepChild(*child);
    const KeepAlive keepFrom(visualParent);
    const Script::FailureHold failures;
    logicParent->RemoveChild(child);
    if (!MayStillAdopt(child, visualParent)) return;
    Visual::AddChild(child, front);
    return;
  }
  Visual::AddChild(child, front);
}

void UIControl::RemoveAllChildren() {
  const LogicChildList children = m_DataEx.logicChildren;
  for (const RefPointer<UIControl>& child : children) RemoveChild(child.Get());
}

CORVANE_HOT_PATH
bool UIControl::BringToFront() {
  if (GetRefCount() == 0) return true;
  UIControl* logicParent = m_DataEx.logicParent;
  if ((!logicParent || StandsInFront(logicParent->m_DataEx.logicChildren, this)) && StandsInFrontAmongSiblings()) {
    // A move would put it back where it stands (a tooltip shown again):
    // only the marks it leaves.
    if (logicParent) InvalidateUpdate(logicParent);
    if (Visual* parent = GetVisualParent()) {
      InvalidateAbsTransform();
      InvalidateUpdate(parent);
    }
    return true;
  }
  MoveAmongSiblings(true);
  return true;
}

bool UIControl::BringToBack() {
  if (GetRefCount() == 0) return true;
  MoveAmongSiblings(false);
  return true;
}

void UIControl::MoveAmongSiblings(bool front) {
  // Through the moves its parents' counts go and come back.
  const KeepAlive alive(*this);
  const auto moveInVisualParent = [&] {
    if (Visual* parent = GetVisualParent()) {
      RemoveChildAt(parent, this);
      InsertChildAt(parent, this, front);
    }
  };
  UIControl* logicParent = m_DataEx.logicParent;
  if (!logicParent) {
    moveInVisualParent();
    return;
  }
  const KeepAlive keepParent(*logicParent);
  const int from = logicParent->GetLogicChildIndex(this);
  RemoveLogicChild(this, logicParent);
  AddLogicChild(this, logicParent, front);
  moveInVisualParent();
  if (logicParent->GetLogicChildIndex(this) != from) logicParent->OnLogicChildMoved(this, from);
}

void UIControl::DismissPopup(UIControl* popup) {
  if (popup) popup->SetVisibility(Visibility::Hidden);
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

CORVANE_HOT_PATH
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

CORVANE_HOT_PATH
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

CORVANE_HOT_PATH
Visual* UIControl::GetVisualChildAtPositionRecursive(const Vector2& point) {
  RefreshTransform();
  // A collapsed transform (a scale of 0) covers nothing.
  const Transform2& local = DataEx().localTransform;
  if (IsSingular(local)) return nullptr;
  const Vector2 p = TransformPointToLocal(local, point);
  const bool hit = HitTest(p);
  if (GetClip() && !hit) return nullptr;
  if (Visual* found = PickAmongChildren(p)) return found;
  return hit && GetPick() ? this : nullptr;
}

PickReach UIControl::ComputePickReach() { return RectanglePickReach(Vector2(0.0f, 0.0f), GetClip()); }

PickReach UIControl::RectanglePickReach(const Vector2& origin, bool clipped) {
  const PickReach children = ChildrenPickReach();
  RefreshTransform();
  if (IsSingular(DataEx().localTransform)) return PickReach::Make(PickReach::Nowhere);
  // The hit test's half-open rectangle, closed: the box need not be tight.
  const Size& size = m_DataEx.renderSize;
  PickReach reach = size.width > 0.0f && size.height > 0.0f
                        ? PickReach::Box(Rect(origin.x, origin.y, origin.x + size.width, origin.y + size.height))
                        : PickReach::Make(PickReach::Nowhere);
  if (!clipped) reach.Join(children);
  return PlacePickReach(reach);
}

UIControl* UIControl::GetLogicChildAtPositionRecursive(const Vector2& point) {
  RefreshTransform();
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

Visual* UIControl::MakeOfOwnClass(bool factoryOnly) const {
  const UIClassRegistry* registry = UIClassRegistry::Instance();
  const char* type = GetClassType()->GetTypeName();
  if (!registry || (factoryOnly && !registry->HasFactory(type))) return nullptr;
  return registry->CreateControl(type);
}

UIControl* UIControl::LoadChildControlXML(const TiXmlElement* element, int index) {
  (void)index;
  UIClassRegistry* registry = UIClassRegistry::Instance();
  if (!element || !registry) return nullptr;
  const LoadNesting nesting;
  UIControl* control;
  {
    // An element of no class is skipped, and named where it stands.
    const XmlWarningPlace place(element);
    control = registry->CreateControl(element->Value());
  }
  if (!control) return nullptr;
  // A child before it loads; held while it does, whatever its handlers do.
  const RefPointer<Visual> hold(control);
  AddChildDefault(control);
  const int zOrder = control->GetZOrder();
  control->LoadXML(element);
  // One that its loading took away again goes with the hold.
  if (hold->GetRefCount() <= 1) return nullptr;
  // It joined with the z-order it had before its element gave it one: it
  // moves among its siblings as joining with that z-order would have put
  // it, after its equals, so that equal siblings keep the document's order.
  if (control->GetZOrder() != zOrder && (control->GetVisualParent() == this || control->GetLogicParent() == this))
    control->BringToFront();
  return control;
}

void UIControl::SaveSubscribersAndChildrenXML(TiXmlElement* element) {
  // Property subscribers read from a file are written back too.
  SavePropertySubscribersXML(element);
  SaveEventSubscribersXML(element);
  // Over a held copy: reading a property may lay a control out, and its
  // handlers may change the children.
  const LogicChildList children = m_DataEx.logicChildren;
  for (const RefPointer<UIControl>& child : children) child->SaveXML(element, true);
}

void UIControl::CopyPropertiesTo(Visual* from, Visual* to) {
  if (!from || !to) return;
  const UIPropertyTable* table = from->GetPropertyTable();
  if (!table) return;
  // Each set runs the target's handlers, which may drop either.
  const KeepAlive keepFrom(*from), keepTo(*to);
  const UIProperty* uid = &UIControlProperty::UID.Descriptor();
  for (const auto& entry : table->Entries()) {
    if (entry.second == uid) continue;
    const std::string text = entry.second->Get(from);
    if (!text.empty()) entry.second->Set(to, text);
  }
}

void UIControl::CloneChildrenTo(Visual* to) {
  if (!to) return;
  const KeepAlive keepTo(*to);
  const LogicChildList children = m_DataEx.logicChildren;
  for (const RefPointer<UIControl>& child : children) to->AddChildDefault(child->Clone());
}

// --- state ---------------------------------------------------------------------------------------------

template <typename T>
void UIControl::StoreLayoutValue(T& stored, const T& value, UIProperty& descriptor) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  stored = value;
  NotifyPropertyObservers(descriptor);
  Flags() |= FLAG_NEEDS_LAYOUT;
  InvalidateUpdate(this);
}

CORVANE_HOT_PATH
void UIControl::SetVisibility(Visibility::TYPE visibility) {
  if (visibility == GetVisibility()) return;
  StoreLayoutValue(Data().visibility, visibility, UIVisualProperty::Visibility);
}

CORVANE_HOT_PATH
void UIControl::SetSizeValue(const Size& size) {
  // A NaN or an infinity is refused, as every setter of a number refuses it.
  if (HasFlag(FLAG_SIZE_LOCK) || size == GetSize() || !size.IsFinite()) return;
  StoreLayoutValue(Data().size, size, UIVisualProperty::Size);
}

void UIControl::SetEnable(bool enable, bool recursive) {
  if (enable == GetEnable()) return;
  const KeepAlive alive(*this);
  // A failing observer leaves the control greyed and its children told.
  const Script::FailureHold failures;
  SetFlag(FLAG_ENABLE, enable);
  NotifyPropertyObservers(UIControlProperty::Enable);
  // The handlers may free the control: the rest is then nobody's.
  if (IsReleasedDuringWalk()) return;
  SetShaderType(enable ? IRenderer::UI_NormalShader : IRenderer::UI_GrayShader);
  if (!recursive) return;
  for (const RefPointer<UIControl>& child : HeldControlChildren(this)) {
    child->SetEnable(enable, true);
    if (IsReleasedDuringWalk()) return;
  }
}

void UIControl::SetClip(bool clip) {
  if (clip == GetClip()) return;
  SetFlag(FLAG_CLIP, clip);
  MarkPickReachStale();
  NotifyPropertyObservers(UIControlProperty::Clip);
}

void UIControl::SetUID(const std::string& uid) {
  if (uid == m_Data.uid) return;
  // The registry moves first: a refusal leaves the old text.
  if (UIClassRegistry* registry = UIClassRegistry::Instance())
    registry->ChangeControlUID(uid, this, m_Data.uid, GetName());
  m_Data.uid = uid;
  NotifyPropertyObservers(UIControlProperty::UID);
}

void UIControl::SetMargin(const Rect& margin) {
  if (HasFlag(FLAG_SIZE_LOCK) || margin == m_Data.margin || !margin.IsFinite()) return;
  StoreLayoutValue(m_Data.margin, margin, UIControlProperty::Margin);
}

void UIControl::SetHorizontal(int horizontal) {
  if (horizontal == m_Data.horizontal) return;
  StoreLayoutValue(m_Data.horizontal, horizontal, UIControlProperty::HorizontalLayout);
}

void UIControl::SetVertical(int vertical) {
  if (vertical == m_Data.vertical) return;
  StoreLayoutValue(m_Data.vertical, vertical, UIControlProperty::VerticalLayout);
}

void UIControl::SetBackgroundBrush(Brush* brush) {
  if (brush == m_Data.background.Get()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Data.background = brush;
  NotifyPropertyObservers(UIControlProperty::Background);
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

bool UIControl::StoreHeldBrush(Corvane::RefPointer<Brush>& stored, const Brush* brush, UIProperty& descriptor) {
  if (brush == stored.Get()) return false;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  stored = const_cast<Brush*>(brush);
  NotifyPropertyObservers(descriptor);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  return true;
}

void UIControl::SetBackground(const std::string& name, const std::string& group) {
  const UIServices* ui = UIServices::Instance();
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
              GetRenderCache()->GetElementList(RenderCache::Background));
}

void UIControl::SetFocusable(bool focusable) {
  if (focusable == GetFocusable()) return;
  SetFlag(FLAG_FOCUSABLE, focusable);
  NotifyPropertyObservers(UIControlProperty::Focusable);
}

void UIControl::SetAllowDrag(bool allow) {
  if (allow == GetAllowDrag()) return;
  SetFlag(FLAG_ALLOW_DRAG, allow);
  NotifyPropertyObservers(UIControlProperty::AllowDrag);
}

void UIControl::SetAllowDrop(bool allow) {
  if (allow == GetAllowDrop()) return;
  SetFlag(FLAG_ALLOW_DROP, allow);
  NotifyPropertyObservers(UIControlProperty::AllowDrop);
}

void UIControl::SetStyle(const std::string& name) {
  if (name == m_Data.style) return;
  const KeepAlive alive(*this);
  UIStyleApplier* styles = UIStyleApplier::Instance();
  // Forgotten before the manager deletes it: should applying the new style
  // throw, the control keeps no instance rather than a deleted one.
  if (StyleInstance* old = m_DataEx.styleInstance) {
    m_DataEx.styleInstance = nullptr;
    if (styles) styles->CancelStyle(old);
  }
  m_DataEx.styleInstance = styles ? styles->ApplyStyle(this, name) : nullptr;
  m_Data.style = name;
  NotifyPropertyObservers(UIControlProperty::Style);
}

void UIControl::SetToolTip(const std::string& uid) {
  StoreProperty(m_Data.toolTip, uid, UIControlProperty::Tooltip);
}

CORVANE_HOT_PATH
const std::string& UIControl::GetToolTipText() {
  if (HasFlag(FLAG_TOOLTIP_TEXT_STALE)) {
    m_Data.toolTipTextUtf8 = Corvane::Converter::WString2String(m_Data.toolTipText, Corvane::Converter::CP_UTF8);
    SetFlag(FLAG_TOOLTIP_TEXT_STALE, false);
  }
  return m_Data.toolTipTextUtf8;
}

void UIControl::SetToolTipText(const std::string& utf8) { SetWideToolTipText(Corvane::StringUtil::Utf8ToUtf16(utf8)); }

void UIControl::SetWideToolTipText(const Corvane::WString& text) {
  if (text == m_Data.toolTipText) return;
  m_Data.toolTipText = text;
  Flags() |= FLAG_TOOLTIP_TEXT_STALE;
  NotifyPropertyObservers(UIControlProperty::TooltipText);
}

float UIControl::GetDepth() const { return m_pRenderCache ? m_pRenderCache->GetDepth() : 0.0f; }

void UIControl::SetDepth(float depth) { GetRenderCache()->SetDepth(depth); }

// --- the event methods --------------------------------------------------------------------------------------

void UIControl::OnPreviewGotKeyboardFocus(UIControlEventArgs& args) { RaiseEvent(PreviewGotKeyboardFocusEvent, &args); }
void UIControl::OnPreviewLostKeyboardFocus(UIControlEventArgs& args) { RaiseEvent(PreviewLostKeyboardFocusEvent, &args); }
void UIControl::OnPreviewKeyDown(UIKeyEventArgs& args) { RaiseEvent(PreviewKeyDownEvent, &args); }
void UIControl::OnPreviewKeyUp(UIKeyEventArgs& args) { RaiseEvent(PreviewKeyUpEvent, &args); }
void UIControl::OnPreviewKeyChar(UIKeyEventArgs& args) { RaiseEvent(PreviewKeyCharEvent, &args); }
void UIControl::OnPreviewMouseDown(UIMouseButtonEventArgs& args) { RaiseEvent(PreviewMouseDownEvent, &args); }
void UIControl::OnPreviewMouseUp(UIMouseButtonEventArgs& args) { RaiseEvent(PreviewMouseUpEvent, &args); }
void UIControl::OnPreviewMouseWheel(UIMouseButtonEventArgs& args) { RaiseEvent(PreviewMouseWheelEvent, &args); }
void UIControl::OnGotFocus(UIControlEventArgs& args) { RaiseEvent(GotFocusEvent, &args); }
void UIControl::OnLostFocus(UIControlEventArgs& args) { RaiseEvent(LostFocusEvent, &args); }

void UIControl::OnGotKeyboardFocus(UIControlEventArgs& args) {
  Flags() |= FLAG_KEYBOARD_FOCUSED;
  RaiseEvent(GotKeyboardFocusEvent, &args);
}

void UIControl::OnLostKeyboardFocus(UIControlEventArgs& args) {
  Flags() &= ~uint64_t(FLAG_KEYBOARD_FOCUSED);
  RaiseEvent(LostKeyboardFocusEvent, &args);
}

void UIControl::OnGotMouseCapture(UIControlEventArgs& args) {
  Flags() |= FLAG_MOUSE_CAPTURED;
  RaiseEvent(GotMouseCaptureEvent, &args);
}

void UIControl::OnLostMouseCapture(UIControlEventArgs& args) {
  Flags() &= ~uint64_t(FLAG_MOUSE_CAPTURED);
  RaiseEvent(LostMouseCaptureEvent, &args);
}

void UIControl::OnKeyDown(UIKeyEventArgs& args) { RaiseEvent(KeyDownEvent, &args); }
void UIControl::OnKeyUp(UIKeyEventArgs& args) { RaiseEvent(KeyUpEvent, &args); }
void UIControl::OnKeyChar(UIKeyEventArgs& args) { RaiseEvent(KeyCharEvent, &args); }

CORVANE_HOT_PATH
void UIControl::OnMouseEnter(UIMouseEventArgs& args) {
  Flags() |= FLAG_MOUSE_OVER;
  args.m_bHandled = true;
  RaiseEvent(MouseEnterEvent, &args);
}

CORVANE_HOT_PATH
void UIControl::OnMouseLeave(UIMouseEventArgs& args) {
  Flags() &= ~uint64_t(FLAG_MOUSE_OVER);
  args.m_bHandled = true;
  RaiseEvent(MouseLeaveEvent, &args);
}

void UIControl::OnMouseDown(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton && args.m_pOriginalControl == this) Flags() |= FLAG_MOUSE_CAPTURED;
  RaiseEvent(MouseDownEvent, &args);
}

void UIControl::OnMouseUp(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton && args.m_pOriginalControl == this)
    Flags() &= ~uint64_t(FLAG_MOUSE_CAPTURED);
  RaiseEvent(MouseUpEvent, &args);
}

void UIControl::OnMouseClick(UIMouseButtonEventArgs& args) { RaiseEvent(MouseClickEvent, &args); }
void UIControl::OnMouseDoubleClick(UIMouseButtonEventArgs& args) { RaiseEvent(MouseDoubleClickEvent, &args); }
CORVANE_HOT_PATH
void UIControl::OnMouseMove(UIMouseEventArgs& args) { RaiseEvent(MouseMoveEvent, &args); }
void UIControl::OnMouseWheel(UIMouseButtonEventArgs& args) { RaiseEvent(MouseWheelEvent, &args); }
void UIControl::OnDragEnter(UIDragDopEventArgs& args) {
  const UIDragDopEventArgs::RaiseScope raise(args);
  RaiseEvent(DragEnterEvent, &args);
}
void UIControl::OnDragLeave(UIDragDopEventArgs& args) {
  const UIDragDopEventArgs::RaiseScope raise(args);
  RaiseEvent(DragLeaveEvent, &args);
}
CORVANE_HOT_PATH
void UIControl::OnToolTipOpening(UITooltipEventArgs& args) { RaiseEvent(ToolTipOpeningEvent, &args); }
CORVANE_HOT_PATH
void UIControl::OnToolTipClosing(UITooltipEventArgs& args) { RaiseEvent(ToolTipClosingEvent, &args); }

CORVANE_HOT_PATH
void UIControl::OnRenderSizeChanged(UIControlEventArgs& args) {
  InvalidateTransform();
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
  MarkRenderLayersDirty();
  RaiseEvent(RenderSizeChangedEvent, &args);
}

CORVANE_HOT_PATH
void UIControl::OnLayout(UIControlEventArgs& args) { RaiseEvent(LayoutEvent, &args); }

void UIControl::RaiseRoutedEvent(UIControl* control, const UIEvent& event, UIEventArgs* args) {
  // A failing handler on the way leaves the ancestors told; the failure
  // goes on once the event has bubbled up.
  const Script::FailureHold failures;
  RaiseRoutedFrom(control, event, args);
}

void UIControl::RaiseRoutedFrom(Visual* element, const UIEvent& event, UIEventArgs* args) {
  if (!element || args->m_bHandled) return;
  // Held until the ancestors' handlers have run too: the parent is read
  // from a living element, and a parent outlives the children it holds.
  const KeepAlive alive(*element);
  element->RaiseEvent(event, args);
  RaiseRoutedFrom(element->GetVisualParent(), event, args);
}

// --- layout ----------------------------------------------------------------------------------------------------

void UIControl::CalculateChildLayout(const Rect& available, Vector2& position, Size& size) {
  const Size& desired = GetSize();
  ComputeLayoutRect(this, available, desired.width, desired.height, position, size);
}

CORVANE_HOT_PATH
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
  child->MarkPickReachStale();
  child->InvalidateTransform();
  return true;
}

CORVANE_HOT_PATH
void UIControl::ArrangeChildren() {
  const KeepAlive alive(*this);
  // A child's failing handler leaves the others placed and told.
  Script::FailureHold failures;
  const Size& own = m_DataEx.renderSize;
  const Rect available(0.0f, 0.0f, own.width, own.height);
  const ChildList& children = DataEx().children;
  // The children are walked in place until one must be told of its new
  // size: from then on over a held copy of the rest, since its handlers may
  // change the list or drop a child. Measuring may run handlers too (a tree
  // item shows or hides its expander): a child is kept while it is placed,
  // and a list they changed ends the walk here, the change having asked for
  // another.
  std::vector<RefPointer<UIControl>> rest;
  for (size_t i = 0; i < children.size(); ++i) {
    UIControl* child = CastIfKindOf(children[i].Get());
    if (!child) continue;
    if (!child->HasFlag(FLAG_NEEDS_LAYOUT) && child->GetVisibility() == Visibility::Hidden) continue;
    const KeepAlive keepChild(*child);
    const bool resized = PlaceChild(child, available);
    if (IsReleasedDuringWalk() || i >= children.size() || children[i].Get() != child) return;
    if (!resized) continue;
    const RefPointer<UIControl> held(child);
    for (size_t k = i + 1; k < children.size(); ++k)
      if (UIControl* next = CastIfKindOf(children[k].Get())) rest.emplace_back(next);
    UIControlEventArgs args(child);
    failures.Run([child, &args] { child->OnRenderSizeChanged(args); });
    break;
  }
  for (const RefPointer<UIControl>& child : rest) {
    if (IsReleasedDuringWalk()) return;
    // One that an earlier handler took away is no longer ours to place.
    if (child->GetVisualParent() != this) continue;
    if (!child->HasFlag(FLAG_NEEDS_LAYOUT) && child->GetVisibility() == Visibility::Hidden) continue;
    if (!PlaceChild(child.Get(), available) || child->GetVisualParent() != this) continue;
    UIControlEventArgs args(child.Get());
    failures.Run([&child, &args] { child->OnRenderSizeChanged(args); });
  }
}

CORVANE_HOT_PATH
void UIControl::ArrangeChild(UIControl* child) {
  if (!child) return;
  const KeepAlive alive(*this);
  const KeepAlive keepChild(*child);
  const Size& own = m_DataEx.renderSize;
  const Rect available(0.0f, 0.0f, own.width, own.height);
  Vector2 position;
  Size size;
  // Measuring may run handlers that take the child away.
  child->CalculateChildLayout(available, position, size);
  if (IsReleasedDuringWalk() || child->GetVisualParent() != this) return;
  child->Flags() &= ~uint64_t(FLAG_NEEDS_LAYOUT);
  child->SetLayoutPoint(position);
  child->SetRenderSize(size);
}

CORVANE_HOT_PATH
void UIControl::PlaceSelf() {
  if (UIControl* parent = CastIfKindOf(GetVisualParent())) {
    // A walk scope, not a count: a parent nothing holds yet must not go
    // with a count taken and dropped here.
    const KeepAlive keepParent(*parent);
    parent->ArrangeChild(this);
    if (parent->IsReleasedDuringWalk()) return;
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
    // Placing runs handlers, which may destroy the control.
    if (IsReleasedDuringWalk()) return;
    if (HasFlag(FLAG_CHILDREN_CHANGED)) arrange();
    if (IsReleasedDuringWalk()) return;
  }
  Visual::Update(dt);
  // Layout work the pass itself left for the control (a handler of its
  // layout changed its size, a panel sized itself to its children) waits
  // for the next update: Visual's update cleared the mark that asked.
  const uint64_t flags = Flags();
  if ((flags & (FLAG_AUTO_LAYOUT | FLAG_NEEDS_UPDATE)) == FLAG_AUTO_LAYOUT &&
      (flags & (FLAG_NEEDS_LAYOUT | FLAG_CHILDREN_CHANGED)) != 0)
    InvalidateUpdate(this);
}

CORVANE_HOT_PATH
void UIControl::ForceLayout() {
  const KeepAlive alive(*this);
  Flags() |= FLAG_NEEDS_LAYOUT;
  InvalidateUpdate(this);
  PlaceSelf();
  if (!IsReleasedDuringWalk() && HasFlag(FLAG_CHILDREN_CHANGED)) arrange();
}

CORVANE_HOT_PATH
void UIControl::arrange() {
  const KeepAlive alive(*this);
  if (HasFlag(FLAG_NEEDS_LAYOUT)) {
    if (UIControl* parent = CastIfKindOf(GetVisualParent())) {
      const KeepAlive keepParent(*parent);
      parent->arrange();
    } else {
      LayoutAsRoot(this);
    }
  }
  Flags() &= ~uint64_t(FLAG_CHILDREN_CHANGED);
  ArrangeChildren();
  if (IsReleasedDuringWalk()) return;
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

// A place worked out from sizes that overflowed (1e38 plus a margin) may
// not be a number: it is read as 0, so that a render size always compares
// equal to itself and an unchanged one raises nothing.
static float RenderExtentOrZero(float value) { return value - value == 0.0f ? value : 0.0f; }

CORVANE_HOT_PATH
void UIControl::SetRenderSize(const Size& given) {
  const Size size(RenderExtentOrZero(given.width), RenderExtentOrZero(given.height));
  if (size == m_DataEx.renderSize) return;
  m_DataEx.renderSize = size;
  MarkPickReachStale();
  InvalidateTransform();
  UIControlEventArgs args(this);
  OnRenderSizeChanged(args);
}

void UIControl::SetRenderWidth(float given) {
  const float width = RenderExtentOrZero(given);
  if (width == m_DataEx.renderSize.width) return;
  m_DataEx.renderSize.width = width;
  MarkPickReachStale();
  UIControlEventArgs args(this);
  OnRenderSizeChanged(args);
}

void UIControl::SetRenderHeight(float given) {
  const float height = RenderExtentOrZero(given);
  if (height == m_DataEx.renderSize.height) return;
  m_DataEx.renderSize.height = height;
  MarkPickReachStale();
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
  const VisualData& data = Data();
  const float own = data.opacity;
  if (data.visibility != Visibility::Visible || !(own > kVisibleOpacity) || (data.flags & FLAG_LIFTED)) return;
  // Drawing sets properties (a button's shader, a radio button's
  // background), whose handlers may destroy this control or its parents:
  // it stays whole to the end of its walk, and one they destroyed draws
  // nothing more. The children are walked by place, the list read anew
  // after each, since a handler may change it.
  const KeepAlive alive(*this);
  Draw(opacity, clip);
  if (IsReleasedDuringWalk()) return;
  if (HasFlag(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY)) UpdateAbsTransform();
  const ChildClip childClip(*this, clip);
  const float childOpacity = own * opacity;
  const ChildList& children = DataEx().children;
  for (size_t i = 0; i < children.size(); ++i) {
    // A clean frame is a walk over scattered controls: the next one is
    // fetched while this one queues its items.
    if (i + 1 < children.size()) __builtin_prefetch(children[i + 1].Get());
    children[i]->RenderClipped(childOpacity, childClip.Get());
    if (IsReleasedDuringWalk()) return;
  }
}

void UIControl::RenderParts(float opacity, const Rect* clip, UIControl* first, UIControl* second) {
  const float own = GetOpacity();
  if (!IsVisible() || !(own > kVisibleOpacity)) return;
  // Held: drawing may run storyboards and setters whose handlers drop the
  // parts or this control.
  const KeepAlive alive(*this);
  const RefPointer<UIControl> a(first), b(second);
  Draw(opacity, clip);
  if (IsReleasedDuringWalk()) return;
  if (HasFlag(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY)) UpdateAbsTransform();
  const ChildClip childClip(*this, clip);
  const float childOpacity = own * opacity;
  if (a) a->RenderClipped(childOpacity, childClip.Get());
  if (b && !IsReleasedDuringWalk()) b->RenderClipped(childOpacity, childClip.Get());
}

Rect UIControl::ChildClip::OwnBox(const UIControl& control) {
  // A mirrored or half-turned control maps its corners the other way
  // round: the rectangle is the box they span.
  const Transform2& t = control.DataEx().absTransform;
  const Size& s = control.m_DataEx.renderSize;
  const Vector2 o = control.GetClipOrigin();
  // A side of negative size (a stretched control in a window shrunk below
  // its margins) spans no room: spanned, its corners would turn the box
  // round to the other side, where the control is not.
  if (!(s.width >= 0.0f) || !(s.height >= 0.0f)) return Spanned(t.TransformPoint(o), t.TransformPoint(o));
  return Spanned(t.TransformPoint(o), t.TransformPoint(Vector2(o.x + s.width, o.y + s.height)));
}

UIControl::ChildClip::ChildClip(UIControl& control, const Rect* clip) : m_Clip(clip) {
  if (control.GetClip()) Push(OwnBox(control), clip);
}

UIControl::ChildClip::ChildClip(const Rect& box, const Rect* clip) { Push(box, clip); }

void UIControl::ChildClip::Push(const Rect& box, const Rect* clip) {
  // Inside a clip already, only the part of the box within that clip shows
  // (none: the empty rectangle, which lets nothing through).
  m_Own = clip ? Rect::Intersection(box, *clip) : box;
  m_Clip = &m_Own;
  m_Renderer = GraphicsContext::GetRenderer();
  if (m_Renderer) m_Renderer->SetClipArea(m_Own);
}

UIControl::ChildClip::~ChildClip() {
  if (m_Renderer) m_Renderer->PopClipArea();
}

void UIControl::Draw(float opacity, const Rect* clip) {
  // A stale layout renewed just before (a label's, a text element's) may
  // have told handlers that destroyed the control.
  if (IsReleasedDuringWalk()) return;
  RenderCache& cache = *GetRenderCache();
  bool rebuilt[RenderCache::LayerCount] = {false, false, false};
  if (HasFlag(FLAG_LAYERS_DIRTY)) {
    // Building a layer may set a property whose handlers destroy this
    // control: it stays whole to the end, and one they destroyed queues
    // nothing.
    const KeepAlive alive(*this);
    for (int layer = 0; layer < RenderCache::LayerCount; ++layer) {
      if (!HasFlag(kLayerDirtyBits[layer])) continue;
      cache.ClearLayer(layer);
      if (layer == RenderCache::Background) BuildBackgroundLayer();
      else if (layer == RenderCache::Content) BuildContentLayer();
      else BuildOverlayLayer();
      if (IsReleasedDuringWalk()) return;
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

// --- drag arguments ------------------------------------------------------------------------------

UIDragDopEventArgs::UIDragDopEventArgs() = default;

UIDragDopEventArgs::~UIDragDopEventArgs() = default;

void UIDragDopEventArgs::SetSrcControl(UIControl* control) {
  Hold(control);
  m_pSrcControl = control;
}

void UIDragDopEventArgs::SetDesControl(UIControl* control) {
  Hold(control);
  m_pDesControl = control;
}

void UIDragDopEventArgs::Hold(UIControl* control) {
  if (control) m_Held.emplace_back(control);
}

void UIDragDopEventArgs::ReleaseHolds() {
  // A field whose control only the holds keep would point at a dead control
  // once they go.
  for (UIControl* field : {m_pSrcControl, m_pDesControl}) {
    const auto holds = std::count_if(m_Held.begin(), m_Held.end(),
                                     [field](const Corvane::RefPointer<UIControl>& h) { return h.Get() == field; });
    if (holds == 0 || field->GetRefCount() > holds) continue;
    if (m_pSrcControl == field) m_pSrcControl = nullptr;
    if (m_pDesControl == field) m_pDesControl = nullptr;
  }
  // Released outside the list: a control's end may raise again.
  std::vector<Corvane::RefPointer<UIControl>> held;
  held.swap(m_Held);
}

}  // namespace Glimmet
