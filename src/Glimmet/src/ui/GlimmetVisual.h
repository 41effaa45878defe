// The base of every user-interface element. A Visual joins a property set,
// an event set and a reference count, and adds what every element has: a
// name, visibility, opacity, four corner colours, its placement (translate,
// scale, skew, transform point, size), a z-order, a shader type, a
// storyboard, two free tags, and its place in the visual tree with its local
// and absolute transforms.
//
// On that data it keeps the children in drawing order (by AlwaysOnTop group,
// then z-order), updates only the paths that dirty flags mark, renders with
// inherited opacity, finds the top-most element under a point, clones, and
// reads and writes itself as XML: the form of every layout file. UIControl
// derives from it, and through it every control and the desktop. Main
// thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneAngle.h"
#include "CorvaneClassType.h"
#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneTransform.h"
#include "CorvaneVector.h"
#include "GlimmetPickGrid.h"
#include "GlimmetUIEnums.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

class StoryboardInstance;
class UIControl;
class Visual;

// What every visual stores. The flag word is shared: Visual owns its low
// bits (Visual::FLAG_*), UIControl and the controls keep theirs above 0x400
// and test and set them directly.
class VisualData : public Corvane::MemoryObject {
 public:
  // The flags, the visibility and the size come first, side by side: a
  // layout panel reads all three of every child and nothing else here.
  uint64_t flags = 0;
  Visibility::TYPE visibility = Visibility::Visible;
  Corvane::Size size{10.0f, 10.0f};
  // Kept within 0..1.
  float opacity = 1.0f;
  std::string name;
  Corvane::QuadColor vertexColor;
  Corvane::Vector2 translate;
  Corvane::Vector2 scale{1.0f, 1.0f};
  // Degrees; a rotation is the same angle on both axes.
  Corvane::Vector2 skew;
  // The pivot of scale and skew, as a fraction of the size.
  Corvane::Vector2 transformPoint{0.5f, 0.5f};
  int32_t zOrder = 0;
  int32_t shaderType = 0;
  // The reference text ("Group.Name") of the storyboard last set.
  std::string storyboard;
  int32_t tag = 0;
  int32_t tagExt = 0;
};

// Who counts a visual besides its parent's child list (a control whose
// part it is, an armature that carries it as an effect), and whom it so
// counts. Neither side is counted here: each link goes when either visual
// does (see Visual::NoteKept).
struct KeepLinks {
  std::vector<Visual*> keepers;
  std::vector<Visual*> kept;
};

// A visual's place in the tree and its transforms.
class VisualDataEx : public Corvane::MemoryObject {
 public:
  VisualDataEx();
  ~VisualDataEx() override;

  Corvane::RefPointer<StoryboardInstance> storyboardInstance;
  // Local coordinates into the parent's.
  Corvane::Transform2 localTransform;
  // Local coordinates onto the screen.
  Corvane::Transform2 absTransform;
  // Not counted: the parent holds the child, not the other way round.
  Visual* parent = nullptr;
  // In drawing order: the first is drawn first, the last lies on top.
  std::vector<Corvane::RefPointer<Visual>> children;
  // Not stale only while the reach of every child it was worked out from
  // is not stale either.
  PickReach pickReach;
  // This visual's z-order position among its parent's children when the
  // parent's pick grid was last made: read only while that grid stands,
  // which no change of the child list leaves standing.
  uint32_t pickSlot = 0;
  // The index of the children's reaches, made for a pick among many
  // children (kPickGridMinChildren) and kept until the visual goes.
  std::unique_ptr<PickGrid> pickGrid;
  // Null for the most, which neither keep nor are kept.
  std::unique_ptr<KeepLinks> keepLinks;
  // The last loop check whose walk passed this visual (see
  // Visual::WouldCloseLoop): a visual met twice is walked from once.
  mutable uint64_t loopWalk = 0;
};

// The count comes first: releasing through a RefObject pointer then needs
// no pointer adjustment.
class Visual : public Corvane::RefObject, public UIPropertySet, public UIEventSet {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // Visuals live on the main thread, as their walk counts do: held by
  // RefPointer without locked counts.
  static constexpr bool kCountedOnOneThread = true;

  // Visual's bits of the shared flag word.
  enum : uint64_t {
    // The visual itself can be the result of a position query.
    FLAG_PICK = 0x1,
    // Hit tests also ask the alpha of what is drawn.
    FLAG_ALPHA_HIT = 0x2,
    // LoadXML runs on this visual.
    FLAG_LOADING = 0x4,
    // The local transform must be rebuilt (by the derived class).
    FLAG_TRANSFORM_DIRTY = 0x8,
    // The absolute transform must be recomputed: own change / an ancestor's.
    FLAG_ABS_TRANSFORM_DIRTY = 0x10,
    FLAG_PARENT_TRANSFORM_DIRTY = 0x20,
    // The visual must be drawn again.
    FLAG_REDRAW = 0x40,
    // The children must be re-sorted at the next update.
    FLAG_CHILD_ORDER_DIRTY = 0x80,
    FLAG_ALWAYS_ON_TOP = 0x100,
    // Update must visit this visual.
    FLAG_NEEDS_UPDATE = 0x200,
    // SetSizeValue leaves the size alone while it is set.
    FLAG_SIZE_LOCK = 0x400,
  };

  using ChildList = std::vector<Corvane::RefPointer<Visual>>;

  // The deepest tree the engine builds: walks recurse once per level, so a
  // tree deeper than this (a script's runaway loop, a hostile layout) is
  // refused rather than allowed to exhaust the stack.
  static constexpr int kMaxTreeDepth = 512;
  // Room a child list takes at its first child: a row or a panel gains a
  // few children one by one, and growing from one slot moves them twice.
  static constexpr size_t kFirstChildSlots = 4;
  // Children from which a pick keeps a grid of their reaches (PickGrid)
  // instead of asking each child's: below it the walk is as quick.
  static constexpr size_t kPickGridMinChildren = 32;

  // Attaches no class tables: the factories do (AttachClassTables).
  Visual();
  ~Visual() override;
  Visual(const Visual&) = delete;
  Visual& operator=(const Visual&) = delete;

  // Visuals alive in the process.
  static int32_t GetTotalCount() { return ms_LiveCount.load(std::memory_order_relaxed); }

  // --- the scripts' hold ------------------------------------------------------
  // A visual a script makes (UISystem:CreateControl, Visual:Clone) is the
  // scripts' until a parent owns it: the hold keeps one count of it so that
  // nothing taking and dropping a count of an unowned visual frees it, and
  // it ends when the visual is placed (the parent owns it from then on),
  // when a script destroys it (UISystem:DestroyControl), and at the sweep
  // after the last script reference to it was collected; then a visual
  // nothing else holds goes. Main thread only.
  //
  // Takes the hold (once); null does nothing. Returns the visual.
  static Visual* HoldForScripts(Visual* visual);
  bool IsHeldForScripts() const { return m_ScriptHoldSlot != 0; }
  // Ends the hold; nothing when there is none. The visual goes when the
  // hold was its last count.
  void ReleaseScriptHold();
  // The sweep (the user interface's PreUpdate): every hold whose visual has
  // a parent or that no script reference reaches any more ends.
  static void SweepScriptHolds();
  // Every hold ends (UISystem:DestroyAllControl, a reset, the interface's
  // end).
  static void ReleaseAllScriptHolds();
  // Holds standing, and holds taken since the last sweep (how much the
  // script collector is asked to catch up).
  static size_t GetScriptHoldCount();
  static size_t TakeScriptHoldsMadeSinceSweep() {
    const size_t made = ms_ScriptHoldsMade;
    ms_ScriptHoldsMade = 0;
    return made;
  }

  // A script's destroy of a visual (UISystem:DestroyControl), seen by work
  // that keeps the visual through handlers and must not go on with one
  // they destroyed: a visual that nothing but the work held still lives in
  // the work's hold, and its count alone cannot tell a destroyed one from
  // one its parent merely let go. Watches nest; main thread only.
  class DestroyWatch {
   public:
    explicit DestroyWatch(const Visual& visual) : m_Visual(&visual), m_Outer(ms_Watches) { ms_Watches = this; }
    ~DestroyWatch() { ms_Watches = m_Outer; }
    DestroyWatch(const DestroyWatch&) = delete;
    DestroyWatch& operator=(const DestroyWatch&) = delete;
    // Whether a script destroyed the visual since the watch began.
    bool Happened() const { return m_Happened; }
    // Tells the watches of `visual` (UISystem::DestroyControl).
    static void Note(const Visual* visual) {
      for (DestroyWatch* watch = ms_Watches; watch; watch = watch->m_Outer)
        if (watch->m_Visual == visual) watch->m_Happened = true;
    }

   private:
    static inline DestroyWatch* ms_Watches = nullptr;
    const Visual* m_Visual;
    DestroyWatch* m_Outer;
    bool m_Happened = false;
  };

  // --- virtual operations ---------------------------------------------------

  virtual const Corvane::ClassType* GetClassType() const { return &ms_ClassType; }
  // The update pass: transforms, the child order when it changed, then the
  // children that asked for an update.
  virtual void Update(float dt);
  // A new element of the same class (through the control factories) with
  // the same property texts and cloned children; null when the class has no
  // factory.
  virtual Visual* Clone();
  // The class name warnings give ("Button").
  const char* GetTypeNameForMessages() const override { return GetClassType()->GetTypeName(); }
  // Layout XML: the element's attributes are property texts, its child
  // elements subscribers ("Propertys", "Events"), inner parts
  // ("InnerControl") and child controls. A failure throws Exception and
  // keeps what loaded before it.
  virtual void LoadXML(const TiXmlElement* element);
  virtual void LoadPropertiesXML(const TiXmlElement* element);
  // Appends this visual's element (and, with children, its subscribers and
  // child elements) to the parent node.
  virtual void SaveXML(TiXmlNode* parent, bool withChildren);
  // The browsable properties the load of the element needs to end where
  // this visual is: played on a new element of this kind (see
  // MakeStartElement) in the load's order, those whose text differs from
  // the new element's when the load comes to them. Without such an
  // element, those not empty and not the catalogue's default text.
  virtual void SavePropertiesXML(TiXmlElement* element);
  // A new element of this one's kind as a load starts from it, unowned: the
  // control factory's for the class; null when there is none. It stands in
  // for a load no one sees: its events and property observers are muted
  // (MuteStandIn), so no handler runs on it, however its values are set.
  virtual Visual* MakeStartElement() const;
  static void MuteStandIn(Visual& element);
  // The render pass: nothing unless Visible with an opacity above 1e-6;
  // else Draw with the inherited opacity, then the children with it times
  // this visual's own.
  virtual void RenderClipped(float opacity, const Corvane::Rect* clip);
  virtual void Render(float opacity) { RenderClipped(opacity, nullptr); }
  // Whether this visual draws `child` (one of its children) when both are
  // Visible: a visual that draws some of its children only (a tab control
  // its active page, a folded tree row its own row) says no for the rest.
  // What the player sees of a child, where Visible alone does not say it.
  virtual bool ShowsChild(const Visual* child) const { return child != nullptr; }
  virtual void InvalidateRenderCache(bool recursive);
  virtual void SetVisibility(Visibility::TYPE visibility);
  virtual bool GetPick() const { return HasFlag(FLAG_PICK); }
  virtual void SetPick(bool pick);
  virtual void SetSize(float width, float height) { SetSizeValue(Corvane::Size(width, height)); }
  // A size that is no number (a NaN, an infinity) is refused.
  virtual void SetSizeValue(const Corvane::Size& size);
  virtual void SetShaderType(int shaderType);
  // Moves this visual after (front) or before (back) its equals among its
  // siblings; true.
  virtual bool BringToFront();
  virtual bool BringToBack();
  virtual void AddChildDefault(Visual* child) { AddChild(child, true); }
  // Adopts the child from its old parent, placed by AlwaysOnTop group and
  // z-order; `front` puts it after its equals, else before them. Nothing
  // for null, this visual or one of its ancestors, or a child that Keeps
  // one of them; a tree deeper than kMaxTreeDepth throws Exception. The old
  // parent's handlers run as it lets the child go, and what they did
  // stands (MayStillAdopt); a handler that fails leaves the move whole.
  virtual void AddChild(Visual* child, bool front);
  virtual void RemoveChild(Visual* child);
  virtual void RemoveAllChildren();
  // Whether a point in local coordinates lies on the visual.
  virtual bool HitTest(const Corvane::Vector2& point) = 0;
  // The deepest pickable visual under a point in the parent's coordinates,
  // top-most first; null when none. A child whose pick reach the point
  // lies outside of is passed over without a walk: the answer is the
  // walk's all the same.
  virtual Visual* GetVisualChildAtPositionRecursive(const Corvane::Vector2& point);
  virtual void InsertChild(Visual* child, bool front) { InsertChildAt(this, child, front); }
  virtual void DetachChild(Visual* child) { RemoveChildAt(this, child); }
  // The visual whose child list InsertChild puts `child` in: this one, or
  // a part of its own for a class that keeps its children there; null for
  // a child InsertChild turns away. AddChild asks it before anything moves.
  virtual const Visual* ChildHome(const Visual* child) const {
    (void)child;
    return this;
  }
  // The visual that counts this one in a list of its own besides the
  // visual tree (a control's logic parent); null for none.
  virtual const Visual* GetLogicHolder() const { return nullptr; }
  // Whether this visual stands only at the top, never as a child (a
  // desktop).
  virtual bool IsTopLevel() const { return false; }
  // Whether this visual counts `visual` besides its child lists: a part of
  // its own that a script took out of it, or a control a desktop tracks.
  // Put under such a one it would hold itself, and the two would never be
  // freed.
  virtual bool Keeps(const Visual* visual) const {
    (void)visual;
    return false;
  }
  // Whether `part` is `visual` or Keeps it: a part's own parts are kept
  // through it.
  static bool IsOrKeeps(const Visual* part, const Visual* visual) {
    return part && (part == visual || part->Keeps(visual));
  }
  // Links `part` back to this visual, which Keeps it (or will): the loop
  // check walks up from a part to whoever keeps it as it walks to a
  // parent, so a part taken out of its keeper still leads back to it. Made
  // where the part is made or first kept; it lasts until either visual
  // goes, and a link whose keeper no longer Keeps the part is passed over.
  void NoteKept(Visual* part);
  // The end of a clone's making, run on the clone once its values and
  // children are in. Its values went in as a load's do, with IsLoading()
  // true, so that a setter whose value hangs on a row set after it only
  // stored it: here it takes effect as it stands, as the original has it
  // (where a load's OnLoaded checks and announces what a file gave).
  // Nothing here.
  virtual void FinishClone() {}
  // Raise "LoadedEvent" and "MovedEvent" unless events are muted.
  virtual void OnLoaded(UIVisualEventArgs& args);
  virtual void OnMoved(UIVisualEventArgs& args);
  virtual void LoadChildNodesXML(const TiXmlElement* element);
  // Whether an attribute that is no property is the element's own all the
  // same (read by whoever loads the element): LoadPropertiesXML warns of
  // every other.
  virtual bool IsAttributeOfElement(const std::string& name) const {
    (void)name;
    return false;
  }
  // Creates, attaches and loads one child control; null (the element is
  // skipped) for a name no factory makes. Children are controls: a bare
  // visual makes none (UIControl does).
  virtual UIControl* LoadChildControlXML(const TiXmlElement* element, int index) {
    (void)element;
    (void)index;
    return nullptr;
  }
  virtual void LoadPropertySubscribersXML(const TiXmlElement* element);
  virtual void LoadEventSubscribersXML(const TiXmlElement* element);
  virtual void LoadInnerControlsXML(const TiXmlElement* element) { (void)element; }
  virtual void SaveSubscribersAndChildrenXML(TiXmlElement* element);
  virtual void SavePropertySubscribersXML(TiXmlNode* node);
  virtual void SaveEventSubscribersXML(TiXmlNode* node);
  virtual void SaveInnerControlsXML(TiXmlElement* element) { (void)element; }
  // Every non-empty property text of `from`, set on `to`.
  virtual void CopyPropertiesTo(Visual* from, Visual* to);
  virtual void CopyExtrasTo(Visual* clone) { (void)clone; }
  virtual void CloneChildrenTo(Visual* to);
  // A new element of this visual's class, unowned, made by its type name:
  // by the class's factory, or (unless `factoryOnly`) by whatever makes the
  // name without one (a template); null when nothing does. Names make
  // controls: a bare visual makes none (UIControl does).
  virtual Visual* MakeOfOwnClass(bool factoryOnly) const {
    (void)factoryOnly;
    return nullptr;
  }
  // Rebuilds the local transform while FLAG_TRANSFORM_DIRTY is set, and
  // does nothing while it is clear (RefreshTransform relies on it).
  virtual void UpdateTransform() = 0;
  // Where this visual's GetVisualChildAtPositionRecursive can answer
  // anything, in the parent's space (see PickReach); every child's reach
  // is worked out first (ChildrenPickReach) unless the answer does not
  // hang on them. A class that picks or hit tests in a way of its own
  // overrides it, and whatever that reads marks the reach stale when it
  // changes (MarkPickReachStale). Visual's: anywhere.
  virtual PickReach ComputePickReach();
  virtual void MarkRenderLayersDirty() {}
  // Draws the visual itself with the inherited opacity; clears FLAG_REDRAW.
  virtual void Draw(float opacity, const Corvane::Rect* clip);

  // --- properties -------------------------------------------------------------
  // Setters do nothing for an unchanged value; a change notifies the
  // property's observers (unless the property set is muted) and then runs
  // the step the change needs.

  const std::string& GetName() const { return m_VisualData.name; }
  void SetName(const std::string& name);
  Visibility::TYPE GetVisibility() const { return m_VisualData.visibility; }
  bool IsVisible() const { return m_VisualData.visibility == Visibility::Visible; }
  bool GetAlwaysOnTop() const { return HasFlag(FLAG_ALWAYS_ON_TOP); }
  // No observers; moves the visual into its new group (BringToFront).
  void SetAlwaysOnTop(bool alwaysOnTop);
  bool GetAlphaHit() const { return HasFlag(FLAG_ALPHA_HIT); }
  // No observers.
  void SetAlphaHit(bool alphaHit);
  float GetOpacity() const { return m_VisualData.opacity; }
  // Clamped to 0..1 first.
  void SetOpacity(float opacity);
  const Corvane::QuadColor& GetVertexColor() const { return m_VisualData.vertexColor; }
  // A change marks the render layers dirty, muted or not.
  void SetVertexQuadColor(const Corvane::QuadColor& color);
  void SetVertexColor(Corvane::Color color) { SetVertexQuadColor(Corvane::QuadColor(color)); }
  const Corvane::Vector2& GetTranslate() const { return m_VisualData.translate; }
  float GetTranslateX() const { return m_VisualData.translate.x; }
  float GetTranslateY() const { return m_VisualData.translate.y; }
  // A change invalidates the transform, then raises "MovedEvent" (muted
  // properties included). A NaN or an infinity is refused, here and by the
  // scale, skew (rotation) and transform point setters.
  void SetTranslateVector(const Corvane::Vector2& translate);
  void SetTranslate(float x, float y) { SetTranslateVector(Corvane::Vector2(x, y)); }
  void SetTranslateX(float x) { SetTranslateVector(Corvane::Vector2(x, m_VisualData.translate.y)); }
  void SetTranslateY(float y) { SetTranslateVector(Corvane::Vector2(m_VisualData.translate.x, y)); }
  const Corvane::Vector2& GetScale() const { return m_VisualData.scale; }
  float GetScaleX() const { return m_VisualData.scale.x; }
  float GetScaleY() const { return m_VisualData.scale.y; }
  void SetScaleVector(const Corvane::Vector2& scale);
  void SetScale(float x, float y) { SetScaleVector(Corvane::Vector2(x, y)); }
  void SetScaleX(float x) { SetScaleVector(Corvane::Vector2(x, m_VisualData.scale.y)); }
  void SetScaleY(float y) { SetScaleVector(Corvane::Vector2(m_VisualData.scale.x, y)); }
  // Degrees.
  const Corvane::Vector2& GetSkew() const { return m_VisualData.skew; }
  void SetSkewVector(const Corvane::Vector2& skew);
  void SetSkew(const Corvane::Degree& x, const Corvane::Degree& y) {
    SetSkewVector(Corvane::Vector2(x.Value(), y.Value()));
  }
  void SetSkewRadian(const Corvane::Radian& x, const Corvane::Radian& y) {
    SetSkewVector(Corvane::Vector2(x.Value() * Corvane::kRadianToDegree, y.Value() * Corvane::kRadianToDegree));
  }
  void SetRotation(const Corvane::Degree& angle) { SetSkew(angle, angle); }
  void SetRotationRadian(const Corvane::Radian& angle) { SetSkewRadian(angle, angle); }
  const Corvane::Vector2& GetTransformPoint() const { return m_VisualData.transformPoint; }
  void SetTransformPointVector(const Corvane::Vector2& point);
  void SetTransformPoint(float x, float y) { SetTransformPointVector(Corvane::Vector2(x, y)); }
  const Corvane::Size& GetSize() const { return m_VisualData.size; }
  float GetWidth() const { return m_VisualData.size.width; }
  float GetHeight() const { return m_VisualData.size.height; }
  void SetWidth(float width) { SetSizeValue(Corvane::Size(width, m_VisualData.size.height)); }
  void SetHeight(float height) { SetSizeValue(Corvane::Size(m_VisualData.size.width, height)); }
  int GetZOrder() const { return m_VisualData.zOrder; }
  // No observers; marks the parent's child order dirty and nothing else:
  // the new order shows after the parent's next update.
  void SetZOrder(int zOrder);
  int GetShaderType() const { return m_VisualData.shaderType; }
  const std::string& GetStoryboard() const { return m_VisualData.storyboard; }
  // Stops the storyboard playing here, stores the reference and, when it
  // names a storyboard whose target type this visual is, starts and returns
  // a new instance of it; null otherwise, and null when the Storyboard
  // observers let the instance go (one started another). Every call
  // applies.
  Script::HeldResult<StoryboardInstance> SetStoryboard(const std::string& reference);
  StoryboardInstance* GetStoryboardInstance() const { return m_VisualDataEx.storyboardInstance.Get(); }
  int GetTag() const { return m_VisualData.tag; }
  void SetTag(int tag);
  int GetTagExt() const { return m_VisualData.tagExt; }
  void SetTagExt(int tagExt);
  bool IsLoading() const { return HasFlag(FLAG_LOADING); }

  // --- the tree -----------------------------------------------------------------

  Visual* GetVisualParent() { return m_VisualDataEx.parent; }
  const Visual* GetVisualParent() const { return m_VisualDataEx.parent; }
  bool IsVisualChild(const Visual* visual) const { return visual && visual->m_VisualDataEx.parent == this; }
  // Whether this visual is an ancestor of `visual`.
  bool IsVisualChildRecursive(const Visual* visual) const;
  int GetVisualChildrenCount() const { return int(m_VisualDataEx.children.size()); }
  // Null for an index out of range.
  Visual* GetVisualChild(int index) const;
  // The first child of exactly that name, or null.
  Visual* GetVisualChildByName(const std::string& name) const;
  // The direct children first, then each child's subtree in order.
  Visual* GetVisualChildRecursive(const std::string& name) const;
  // -1 for null or a visual that is not a child.
  int GetVisualChildIndex(const Visual* visual) const;
  ChildList::iterator GetVisualChildrenBegin() { return m_VisualDataEx.children.begin(); }
  ChildList::iterator GetVisualChildrenEnd() { return m_VisualDataEx.children.end(); }
  ChildList::const_iterator GetVisualChildrenBegin() const { return m_VisualDataEx.children.cbegin(); }
  ChildList::const_iterator GetVisualChildrenEnd() const { return m_VisualDataEx.children.cend(); }
  ChildList::reverse_iterator GetVisualChildrenRBegin() { return m_VisualDataEx.children.rbegin(); }
  ChildList::reverse_iterator GetVisualChildrenREnd() { return m_VisualDataEx.children.rend(); }
  ChildList::const_reverse_iterator GetVisualChildrenRBegin() const { return m_VisualDataEx.children.crbegin(); }
  ChildList::const_reverse_iterator GetVisualChildrenREnd() const { return m_VisualDataEx.children.crend(); }

  // --- transforms ---------------------------------------------------------------

  // UpdateTransform first.
  const Corvane::Transform2& GetTransform() {
    RefreshTransform();
    return m_VisualDataEx.localTransform;
  }
  // UpdateAbsTransform first.
  const Corvane::Transform2& GetAbsTransform() {
    UpdateAbsTransform();
    return m_VisualDataEx.absTransform;
  }
  Corvane::Vector2 GetAbsTranslate() { return GetAbsTransform().GetTranslate(); }

  // --- for derived classes and the rest of the user interface ------------------

  // Whether this visual's class or one of its bases has exactly that type
  // name.
  bool IsKindOf(const std::string& typeName) const;
  // The class tables of this visual's own type name (made empty when the
  // class registry has none).
  void AttachClassTables();
  // Adds Visual's seventeen descriptors to a class table.
  static void RegisterProperties(UIPropertyTable* table);

  // Visual's rows of the catalogue (UIVisualProperty) and its two events,
  // bound by the control manager.
  static UIDeclaration ms_Declaration;
  static UIEventHandle LoadedEvent;
  static UIEventHandle MovedEvent;

  // The child-list primitives. InsertChildAt places the child by the order
  // rule and takes one reference, without looking at a previous parent, but
  // refuses a child that stands only at the top (IsTopLevel) or that
  // would close a loop (WouldCloseLoop): a class that
  // puts its children into a part of its own (a scroll container, a
  // tooltip's rows) would otherwise take that part, or what holds it, into
  // itself, and a loop of parents would send every walk up the tree round
  // for ever. True when placed. RemoveChildAt unlinks the child from
  // `parent` and releases the list's reference.
  static bool InsertChildAt(Visual* parent, Visual* child, bool front);
  // Whether `child` under `parent` would close a loop of parents, or of
  // counts. The walk goes up from
  // `parent` through whatever counts the visual it stands on (its parent,
  // its logic parent, a keeper it is a part of, and theirs in turn) and
  // meets `child` or a visual that `child` Keeps: every chain of counts
  // back to `child` passes one of those, however deep the part that
  // closes it. Each visual is walked from once.
  static bool WouldCloseLoop(const Visual* parent, const Visual* child) {
    return WouldCloseLoopUnder(parent, nullptr, child);
  }
  // WouldCloseLoop under either of two parents: the walk from both.
  static bool WouldCloseLoopUnder(const Visual* parent, const Visual* other, const Visual* child);
  static void RemoveChildAt(Visual* parent, Visual* child);
  // Turns `parent`'s child list end to end, links, references and marks
  // untouched: the order that taking every child out and adding each back
  // after its equals leaves, when all of them are equals.
  static void ReverseChildOrder(Visual* parent);
  // Where the order rule puts `child` in a list of visuals (or of a class
  // derived from Visual) kept in that order: after its equals when `front`.
  template <class List>
  static size_t OrderedInsertionPoint(const List& list, const Visual* child, bool front) {
    const int z = child->GetZOrder();
    auto passes = [z, front](const Visual* entry) {
      return front ? z >= entry->GetZOrder() : z > entry->GetZOrder();
    };
    size_t at = 0;
    const size_t count = list.size();
    if (child->GetAlwaysOnTop()) {
      while (at < count && !list[at]->GetAlwaysOnTop()) ++at;
      while (at < count && passes(list[at].Get())) ++at;
    } else {
      while (at < count && !list[at]->GetAlwaysOnTop() && passes(list[at].Get())) ++at;
    }
    return at;
  }
  // Whether `child` is in the list where taking it out and putting it
  // back in front of its equals would leave it (the list need not be in
  // order: a z-order changed since the last sort counts as it stands).
  // OrderedInsertionPoint's walk over the list without the child, which
  // must stop right after the child: one pass, up to there.
  template <class List>
  static bool StandsInFront(const List& list, const Visual* child) {
    const int z = child->GetZOrder();
    const bool onTop = child->GetAlwaysOnTop();
    const size_t count = list.size();
    if (onTop && count > 0 && list[count - 1].Get() == child) {
      // Last, in the AlwaysOnTop group (a shown tooltip): the group lies
      // right before it (the groups never mix), and it is in front unless
      // one of them is above it.
      for (size_t i = count - 1; i-- > 0;) {
        const Visual* entry = list[i].Get();
        if (!entry->GetAlwaysOnTop()) return true;
        if (!(z >= entry->GetZOrder())) return false;
      }
      return true;
    }
    size_t at = 0;
    bool passed = false;
    if (onTop) {
      for (; at < count; ++at) {
        const Visual* entry = list[at].Get();
        if (entry == child) {
          passed = true;
          continue;
        }
        if (entry->GetAlwaysOnTop()) break;
        if (passed) return false;
      }
    }
    for (; at < count; ++at) {
      const Visual* entry = list[at].Get();
      if (entry == child) {
        passed = true;
        continue;
      }
      if (!(onTop || !entry->GetAlwaysOnTop()) || !(z >= entry->GetZOrder())) break;
      // Past the child and still going: a move would put it further on.
      if (passed) return false;
    }
    return passed;
  }
  // StandsInFront in the visual parent's children; true without a parent.
  bool StandsInFrontAmongSiblings() const {
    const Visual* parent = m_VisualDataEx.parent;
    return !parent || StandsInFront(parent->m_VisualDataEx.children, this);
  }
  void ClearChildren();
  // Stable: the children without AlwaysOnTop, then those with it, each by
  // ascending z-order.
  void SortChildren();

  // Marks `visual` and its ancestors for the update pass, up to the first
  // that is marked already. Setters and layouts call it many times over on
  // a visual that is marked already: that test costs no call.
  static void InvalidateUpdate(Visual* visual) {
    if (visual && !visual->HasFlag(FLAG_NEEDS_UPDATE)) visual->MarkUpdateUpward();
  }
  // Whether a pick at a point in the parent's space surely answers
  // nothing of this visual's subtree (its reach worked out when stale).
  bool PickMisses(const Corvane::Vector2& point) {
    if (!ms_UsePickReach) return false;
    const PickReach& reach = m_VisualDataEx.pickReach;
    return (reach.state == PickReach::Stale ? RefreshPickReach() : reach).Misses(point);
  }
  // Picks pass children over by their reach (the default); off, they walk
  // every child, as the tests that compare the two do.
  static void SetUsePickReach(bool on) { ms_UsePickReach = on; }
  // The reach of this visual and of every ancestor must be worked out
  // again: its picking shape, place, size or children changed. Stops at
  // the first that is stale already.
  // A parent's pick grid hears of each child whose reach turns stale.
  void MarkPickReachStale() {
    for (Visual* v = this; v && v->m_VisualDataEx.pickReach.state != PickReach::Stale;) {
      v->m_VisualDataEx.pickReach.state = PickReach::Stale;
      Visual* parent = v->m_VisualDataEx.parent;
      if (parent && parent->m_VisualDataEx.pickGrid) parent->PickChildMoved(*v);
      v = parent;
    }
  }
  // Cheap when the transform is dirty already: layouts call it for every
  // child they move.
  void InvalidateTransform() {
    if (!HasFlag(FLAG_TRANSFORM_DIRTY)) MarkTransformDirty();
  }
  // Both test their flags inline: docking, picking and moving ask of
  // visuals whose absolute transform is mostly up to date, or marked
  // already.
  void InvalidateAbsTransform() {
    if (!HasFlag(FLAG_PARENT_TRANSFORM_DIRTY)) MarkAbsTransformDirty();
  }
  // InvalidateTransform for a move that takes the descendants along and
  // asks nothing else of them (a scrolled view's content): they are not
  // updated for it, and rebuild their absolute transforms where those are
  // read (drawing, picking, GetAbsTransform). A view of a thousand rows then
  // scrolls without a thousand updates.
  void InvalidateTransformCarryingChildren();
  void UpdateAbsTransform() {
    if (HasFlag(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY)) RebuildAbsTransform();
  }
  // The point mapped through the inverse of `transform`; not-a-number
  // components for a singular transform. Picking maps the point through
  // every control it passes, and most are only moved: a determinant of
  // exactly 1 makes the inverse's factor 1, so leaving out its division
  // (and the call) gives the same bits without the wait.
  static Corvane::Vector2 TransformPointToLocal(const Corvane::Transform2& t, const Corvane::Vector2& point) {
    if (t.a * t.d - t.b * t.c == 1.0f)
      return Corvane::Transform2(t.d, -t.b, -t.c, t.a, t.c * t.ty - t.d * t.tx, t.b * t.tx - t.a * t.ty)
          .TransformPoint(point);
    return TransformPointThroughInverse(t, point);
  }

  uint64_t GetFlags() const { return m_VisualData.flags; }
  bool HasFlag(uint64_t flag) const { return (m_VisualData.flags & flag) != 0; }

  // Deferred while handlers of this visual run (see BeginHandlerWalk).
  void DeleteSelf() override;
  // Whether its last reference went during a walk scope still open: it is
  // deleted when the scope ends, and work on it should stop.
  bool IsReleasedDuringWalk() const final { return m_Walks.deleteAfterWalk && GetRefCount() == 0; }
  // A script's call holds the visuals it is given (the one it is called on
  // included) as a walk scope does, without a count: one its handlers
  // release answers IsReleasedDuringWalk until the call returns, and goes
  // then. The binding layer finds these by the visual's class.
  friend bool BeginScriptCallHold(Visual& visual) { return visual.BeginHandlerWalk(); }
  friend void EndScriptCallHold(Visual& visual) { visual.EndHandlerWalk(true); }
  // Whether the control part of this visual is alive: from the start of
  // the control's construction to the end of its destructor's body, when
  // its class still answers as a control.
  bool IsLiveControl() const { return m_bLiveControl; }

 protected:
  uint64_t& Flags() { return m_VisualData.flags; }
  void SetFlag(uint64_t flag, bool on) {
    if (on) m_VisualData.flags |= flag;
    else m_VisualData.flags &= ~flag;
  }
  VisualData& Data() { return m_VisualData; }
  VisualDataEx& DataEx() { return m_VisualDataEx; }
  const VisualDataEx& DataEx() const { return m_VisualDataEx; }
  // The setter rule for a value the element keeps as given: an equal value
  // does nothing and answers false; otherwise the value is stored, the
  // row's observers are told and `dirty` (layer or layout bits of the flag
  // word) is set, also when an observer fails (its failure goes on then).
  template <typename T, typename V>
  bool StoreProperty(T& stored, const V& value, UIProperty& row, uint64_t dirty = 0) {
    if (value == stored) return false;
    const KeepAlive alive(*this);
    const Script::FailureHold failures;
    stored = value;
    NotifyPropertyObservers(row);
    Flags() |= dirty;
    return true;
  }

  // The reaches of all children (each worked out when stale), joined, in
  // this visual's local space.
  PickReach ChildrenPickReach();
  // The top-most child's answer at a point in this visual's local space,
  // children not visible or whose reach the point lies outside of passed
  // over; null when none answers. Among many children, through the pick
  // grid: the same children asked in the same order.
  Visual* PickAmongChildren(const Corvane::Vector2& point) {
    // Most visuals a pick reaches are leaves.
    return m_VisualDataEx.children.empty() ? nullptr : PickAmongListedChildren(point);
  }
  // UpdateTransform when the transform is dirty: picks and transform reads
  // ask on every visual they pass, and the transform is rarely dirty then.
  void RefreshTransform() {
    if (HasFlag(FLAG_TRANSFORM_DIRTY)) UpdateTransform();
  }
  // A reach in local space, taken into the parent's through the local
  // transform (brought up to date first): a box only through a transform
  // that moves and neither scales nor turns, anywhere through any other.
  PickReach PlacePickReach(const PickReach& local);

  // The local transform from translate, scale, skew and transform point:
  // scale and skew about the pivot (transform point times `pivotSize`),
  // which lands at `origin` + translate + pivot. Clears
  // FLAG_TRANSFORM_DIRTY and marks the absolute transform dirty.
  void BuildLocalTransform(const Corvane::Vector2& origin, const Corvane::Size& pivotSize);

  Corvane::RefObject* GetRefObject() override { return this; }
  // A visual keeps itself alive through its handlers more cheaply than by a
  // counted hold: it counts the walks in progress, and a release to zero
  // meanwhile deletes it when the last walk ends. Its event set is given
  // the count, so that raising an event takes the common steps inline.
  // Final and inline: a visual's own work opens such a scope in nearly every
  // operation (see KeepAlive), which then costs no call.
  bool BeginHandlerWalk() final {
    ++m_Walks.depth;
    return true;
  }
  void EndHandlerWalk(bool) final {
    if (--m_Walks.depth > 0 || !m_Walks.deleteAfterWalk) return;
    DeleteAfterWalk();
  }

  // The walk scope, for a visual's own work in which handlers may run and
  // which goes on afterwards (a setter's follow-up step, a load, an update):
  // a release to zero inside the scope deletes it at the end. Declare it
  // first in the function: nothing of the visual may be touched after it
  // ends.
  using KeepAlive = HandlerWalkScope<Visual>;

  // The number of levels from the root down to this visual (1 at a root)
  // and from this visual to its deepest descendant (1 for a leaf): the
  // depth test of an add.
  int TreeDepth() const;
  int SubtreeHeight() const;
  // Whether AddChild takes `child`: it may be a child (not IsTopLevel),
  // InsertChild would place it somewhere (ChildHome), and neither there nor
  // under this visual would it close a loop. Throws Exception for a tree
  // that would grow deeper than kMaxTreeDepth. Asked before anything
  // moves, so that a refused add changes nothing.
  bool MayAdopt(const Visual* child) const;
  // Asked again once an old parent of the child let it go, its handlers
  // run: what they did stands. A child they placed (it names a logic
  // parent, or a visual parent other than `from`, the one it was taken
  // from) stays there, as a focus handler's move of the focus stands.
  // Else MayAdopt, unless this visual went meanwhile; a refused child
  // left without a parent is the scripts' again (HoldForScripts), not lost
  // with the adoption.
  bool MayStillAdopt(Visual* child, const Visual* from);

 private:
  // FLAG_LOADING on a visual while its values go in (a load or a clone's
  // copy), cleared however that ends: what went in stays, the flag does not.
  class LoadingScope;
  // TransformPointToLocal of any transform.
  static Corvane::Vector2 TransformPointThroughInverse(const Corvane::Transform2& transform,
                                                       const Corvane::Vector2& point);
  // The rest of InvalidateTransform: marks this visual and every
  // descendant's absolute transform.
  void MarkTransformDirty();
  // The rest of InvalidateUpdate, from a visual not marked yet.
  void MarkUpdateUpward();
  // The rest of InvalidateAbsTransform and of UpdateAbsTransform.
  void MarkAbsTransformDirty();
  // MarkAbsTransformDirty without the update: a descendant that is marked
  // already has its own descendants marked too.
  void MarkCarriedAlong();
  void RebuildAbsTransform();
  // PickAmongChildren of a visual that has children.
  Visual* PickAmongListedChildren(const Corvane::Vector2& point);
  template <typename>
  friend class HandlerWalkScope;
  // The deletion a release during the last walk deferred.
  void DeleteAfterWalk();
  // Deletes it now, once, telling nobody (see DestructionScope).
  void DeleteNow();
  // Stops and forgets the storyboard instance playing on this visual.
  void StopStoryboard();
  // Works the stale reach out and keeps it.
  const PickReach& RefreshPickReach();
  // PickAmongChildren without the grid, over the children below position
  // `end`.
  Visual* PickChildrenBelow(size_t end, const Corvane::Vector2& point);
  // Makes the warm grid over the children's reaches; false when the grid
  // is not Built after it.
  bool BuildPickGrid(PickGrid& grid);
  // The child's reach turned stale (its grid slot, checked against the
  // list).
  void PickChildMoved(Visual& child);
  // The child list or its order changed: the grid goes.
  void DropPickGrid();
  // Stores a changed placement value (translate, scale, skew, transform
  // point, size), tells its observers and invalidates the transform.
  template <typename T>
  void StorePlacement(T& stored, const T& value, UIProperty& descriptor);
  // Takes the visual out of its parent's children and puts it back after
  // (front) or before its equals.
  void MoveAmongEquals(bool front);
  // Visuals alive in the process.
  static inline std::atomic<int32_t> ms_LiveCount{0};
  // The visuals the scripts hold, each with one count; a held visual's
  // m_ScriptHoldSlot is its place here plus one.
  static std::vector<Visual*>& ScriptHeld();
  static inline size_t ms_ScriptHoldsMade = 0;
  static inline bool ms_UsePickReach = true;
  // The loop checks made so far (the mark of the latest walk).
  static inline uint64_t ms_LoopWalks = 0;
  // Both ends of every keep link of this visual go.
  void DropKeepLinks();

  // Inside the visual rather than allocated beside it: every control made
  // would otherwise make two more objects, and a walk over children would
  // reach them through two more pointers.
  VisualData m_VisualData;
  VisualDataEx m_VisualDataEx;
  // Walks of this visual's handlers (and KeepAlive scopes) in progress,
  // and whether its last reference went during one.
  HandlerWalkCount m_Walks;
  // Set and cleared by the control class; a flag of its own, not a bit of
  // the flag word that layouts and scripts write.
  friend class UIControl;
  bool m_bLiveControl = false;
  // 0 when the scripts do not hold it (see HoldForScripts).
  uint32_t m_ScriptHoldSlot = 0;
  // Takes it out of ScriptHeld(), its count left to the caller.
  void UnlistScriptHold();
};

// Work on a visual nobody holds yet (just made: a template's load, a
// clone's copy, a scheme's desktop), whose handlers may take it and let it
// go again: the walk scope keeps it whole until the work is over, and the
// watch hands it back only if it outlived the scope (null when a handler
// destroyed it). Work that throws frees it, as nobody holds it yet.
template <typename T, typename Work>
T* SurvivorOfMaking(T* made, Work&& work) {
  const WatchedPointer<T> watch(made);
  try {
    const HandlerWalkScope<Visual> making(*made);
    work();
  } catch (...) {
    if (T* halfMade = watch.Get()) {
      const Corvane::RefPointer<T> dropped(halfMade);
    }
    throw;
  }
  return watch.Get();
}

// Visual's seventeen properties, in the catalogue's order: layout files,
// styles, storyboards, data exchange and the scripts' Get/SetPropertyValue
// all go through them.
struct UIVisualProperty {
  static UIValueProperty<UIValue::String, &Visual::GetName, &Visual::SetName> Name;
  static UIValueProperty<UIValue::Visibility, &Visual::GetVisibility, &Visual::SetVisibility> Visibility;
  static UIValueProperty<UIValue::Bool, &Visual::GetAlwaysOnTop, &Visual::SetAlwaysOnTop> AlwaysOnTop;
  static UIValueProperty<UIValue::Bool, &Visual::GetPick, &Visual::SetPick> Pick;
  static UIValueProperty<UIValue::Bool, &Visual::GetAlphaHit, &Visual::SetAlphaHit> AlphaHit;
  static UITweenProperty<UIValue::Real, &Visual::GetOpacity, &Visual::SetOpacity> Opacity;
  // Tweened with opaque corners.
  static UITweenProperty<UIValue::OpaqueQuadColor, &Visual::GetVertexColor, &Visual::SetVertexQuadColor> VertexColor;
  static UITweenProperty<UIValue::Vector2, &Visual::GetTranslate, &Visual::SetTranslateVector> Translate;
  static UITweenProperty<UIValue::Vector2, &Visual::GetScale, &Visual::SetScaleVector> Scale;
  static UITweenProperty<UIValue::Vector2, &Visual::GetSkew, &Visual::SetSkewVector> Skew;
  static UITweenProperty<UIValue::Vector2, &Visual::GetTransformPoint, &Visual::SetTransformPointVector> TransformPoint;
  static UITweenProperty<UIValue::Size, &Visual::GetSize, &Visual::SetSizeValue> Size;
  static UIValueProperty<UIValue::Int, &Visual::GetZOrder, &Visual::SetZOrder> ZOrder;
  static UIValueProperty<UIValue::Int, &Visual::GetShaderType, &Visual::SetShaderType> ShaderType;
  static UIValueProperty<UIValue::String, &Visual::GetStoryboard, &Visual::SetStoryboard> Storyboard;
  static UIValueProperty<UIValue::Int, &Visual::GetTag, &Visual::SetTag> Tag;
  static UIValueProperty<UIValue::Int, &Visual::GetTagExt, &Visual::SetTagExt> TagExt;
};

}  // namespace Glimmet
