// A scrolling column of mixed content (coloured text runs in chosen fonts,
// images, brushes, embedded controls, line breaks) wrapped at the panel's
// width: a chat or message log that grows at the bottom and keeps only its
// newest lines.
//
// Content arrives from script calls, from tag text (Parser) and from
// "Paragraph" elements of a layout. Every item first becomes a logic element
// in the pending list; the next arrange lays the pending elements out into
// rows (each a CombinedElement, a logic child of the box shown in the inner
// container), stacked from Border.top with LineSpace between them, and moves
// them to the laid-out list. Rows wrap by characters (no word breaks); what
// does not fit even one character per row is dropped. Only the newest
// LogicMaxLine laid-out elements and VisualMaxLine rows are kept; a change of
// the box's render size builds every row again from the kept elements.
//
// The box places its rows itself: neither they nor the container take part
// in the automatic layout. The vertical bar's value is the scroll position;
// the wheel moves it by SmallChange (the first row's height plus LineSpace)
// per notch, and with AutoScrollEnd every arrange shows the last row.
//
// A log keeps many more rows than it shows, and a line added to a full one
// costs what the new line costs, whatever the number kept: only new
// elements are laid out; when the oldest rows go, the rows that stay keep
// their places and the container's content shift moves them all up at once
// (their places count from where the first row stood, until the shift
// outgrows the content and every row is placed from Border.top again); and
// while the box clips, a row of its own elements that lies away from the
// view leaves the container (it stays a logic child of the box) and comes
// back as the view nears it, so that drawing, updating and scrolling visit
// the rows in view only.
//
// Tag text comes from servers and players: it is parsed under the interface
// documents' size and nesting limits, and image files it names are read only
// from below the working path.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneStringUtil.h"
#include "GlimmetTouchScrollPanel.h"

class TiXmlElement;

namespace Glimmet {

class Brush;
class CombinedElement;
class IFont;
class Image;
class TagTextReader;
struct TextLineLayout;

class RichTextBox : public TouchScrollPanel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(TouchScrollPanel)

 public:
  enum : uint64_t {
    FLAG_AUTO_SCROLL_END = FLAG_CLASS_BIT33,
  };
  static constexpr uint64_t kClassFlags = TouchScrollPanel::kClassFlags | FLAG_AUTO_SCROLL_END;
  static_assert(ClassBitsFree<TouchScrollPanel>(FLAG_AUTO_SCROLL_END), "RichTextBox's bit is its bases'");

  enum LogicKind : int { kText = 0, kImage = 1, kBrush = 2, kUIControl = 3, kNewLine = 4 };

  // One item of content. `continues` false: the item starts a new row.
  struct LogicElement {
    LogicElement(LogicKind k, bool c) : kind(k), continues(c) {}
    virtual ~LogicElement() = default;
    LogicKind kind;
    bool continues;
  };
  struct LogicTextElement : LogicElement {
    LogicTextElement(bool c, Corvane::WString t, const Corvane::QuadColor& colour, const IFont* f);
    ~LogicTextElement() override;
    Corvane::WString text;
    Corvane::QuadColor color;
    // Null: the default font.
    Corvane::RefPointer<IFont> font;
  };
  struct LogicImageElement : LogicElement {
    LogicImageElement(bool c, const Image* i);
    ~LogicImageElement() override;
    Corvane::RefPointer<Image> image;
  };
  struct LogicBrushElement : LogicElement {
    LogicBrushElement(bool c, const Brush* b, const Corvane::Size& s);
    ~LogicBrushElement() override;
    Corvane::RefPointer<Brush> brush;
    Corvane::Size size;
  };
  struct LogicUIControlElement : LogicElement {
    LogicUIControlElement(bool c, UIControl* control);
    ~LogicUIControlElement() override;
    Corvane::RefPointer<UIControl> control;
  };
  struct LogicNewLineElement : LogicElement {
    explicit LogicNewLineElement(float height) : LogicElement(kNewLine, false), lineHeight(height) {}
    float lineHeight;
  };
  using LogicList = std::deque<std::unique_ptr<LogicElement>>;

  RichTextBox();
  // The logic elements, then the rows, then the panel.
  ~RichTextBox() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (RichTextBoxProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  // --- Visual's and UIControl's operations --------------------------------------------

  // Only a CombinedElement (or a class derived from it) becomes a row:
  // anything else is ignored.
  void InsertChild(Visual* child, bool front) override;
  void DetachChild(Visual* child) override;
  const Visual* ChildHome(const Visual* child) const override;
  // "Propertys", "Events", "InnerControl" and "Paragraph" elements; any
  // other child element prints and throws Exception.
  void LoadChildNodesXML(const TiXmlElement* element) override;
  // The subscribers only: rows are made from content, which a layout gives
  // as paragraphs.
  void SaveSubscribersAndChildrenXML(TiXmlElement* element) override;
  // Every row is built again at the next arrange.
  void OnRenderSizeChanged(UIControlEventArgs& args) override;
  // The panel's parts, the trims, the new rows, the bar. Asked for from
  // inside its own run (by a handler), it waits for the next update.
  void ArrangeChildren() override;
  // The rows near the view brought into the container first.
  void RenderClipped(float opacity, const Corvane::Rect* clip) override;

  // --- properties -------------------------------------------------------------------------

  float GetLineSpace() const { return m_LineSpace; }
  // A value that is no finite number is refused.
  void SetLineSpace(float space);
  bool GetAutoScrollEnd() const { return HasFlag(FLAG_AUTO_SCROLL_END); }
  void SetAutoScrollEnd(bool on);
  // Trim limits; a negative one keeps nothing, as 0 does.
  int GetLogicMaxLine() const { return m_LogicMaxLine; }
  void SetLogicMaxLine(int count);
  int GetVisualMaxLine() const { return m_VisualMaxLine; }
  void SetVisualMaxLine(int count);

  // --- content ------------------------------------------------------------------------------

  // Add... starts a new row, Append... continues the last one. Empty text,
  // a null image, brush or control adds nothing; a null font is the
  // default font.
  void AddText(const std::string& utf8, const Corvane::QuadColor& colour, const IFont* font);
  void AppendText(const std::string& utf8, const Corvane::QuadColor& colour, const IFont* font);
  void AddLogicText(const Corvane::WString& text, const Corvane::QuadColor& colour, const IFont* font);
  void AppendLogicText(const Corvane::WString& text, const Corvane::QuadColor& colour, const IFont* font);
  void AddImage(const Image* image);
  void AppendImage(const Image* image);
  void AddBrush(const Brush* brush, float width, float height);
  void AppendBrush(const Brush* brush, float width, float height);
  // A size that is no finite number counts as 0.
  void AddBrushEx(const Brush* brush, const Corvane::Size& size);
  void AppendBrushEx(const Brush* brush, const Corvane::Size& size);
  // The control leaves its logic parent first; the element holds it.
  void AddUIControl(UIControl* control);
  void AppendUIControl(UIControl* control);
  // An empty row that high (a height that is no finite number counts as 0).
  void AddNewLine(float lineHeight);
  // Appends the content of a tag text: a root element whose children are
  // text, "font", "color", "text", "image", "brush" and "br" elements
  // (others are skipped with what they hold). False, with a printed
  // reason, when the text is no well-formed XML within the documents'
  // limits (nothing is added) or holds an "image" without value (the parse
  // stops there; what came before stays).
  bool Parser(const std::string& text);

  // The last pending element, or else the last laid-out one (every row is
  // built again).
  void RemoveLastLogicChild();
  // Every element and row; the bar back to 0.
  void Clear();
  void PageBegin();
  void PageEnd();
  void PageDown();
  void PageUp();

  // What the box holds, for tests and tools.
  size_t GetPendingCount() const { return m_Pending.size(); }
  size_t GetLaidOutCount() const { return m_LaidOut.size(); }
  const LogicList& GetLaidOut() const { return m_LaidOut; }
  // The bottom of the content: the y below the last row and its LineSpace,
  // as the view counts it (from the content's start).
  float GetContentBottom() const { return m_Bottom; }
  // How far the rows' own places lie below the view's: the content's start
  // moved down as old rows went.
  float GetContentShift() const { return m_Shift; }
  // Whether the row stands in the container, drawn and updated.
  bool IsRowInContainer(const UIControl* row) const;

 private:
  void Push(std::unique_ptr<LogicElement> element);
  void AddTextElement(bool continues, Corvane::WString text, const Corvane::QuadColor& colour, const IFont* font);
  void AddImageElement(bool continues, const Image* image);
  void AddBrushElement(bool continues, const Brush* brush, const Corvane::Size& size);
  void AddControlElement(bool continues, UIControl* control);
  // The children are arranged again at the next update.
  void RequestRearrange();
  // Lays out the pending elements into rows in a container W wide.
  void LayoutLines(float width);
  // `line`: room to lay text out in, reused from piece to piece.
  void LayoutElement(const LogicElement& element, float usable, TextLineLayout& line);
  void LayoutText(const LogicTextElement& element, float usable, TextLineLayout& line);
  // Where the first of the text's pieces from `from` on that the box keeps
  // as rows begins (`from` when it keeps them all): the text cut into rows
  // of `usable` width, the last VisualMaxLine of them.
  size_t FirstKeptPiece(const IFont& font, const Corvane::WString& text, size_t from, float usable) const;
  CombinedElement* NewRow();
  CombinedElement* LastRow() const;
  void PlaceRow(CombinedElement& row, float y);
  // Asks the processor for the memory the teardown of the rows the pending
  // elements will push out of a full box reads, a step at a time: the rows
  // as the arrange starts, their lists of elements once the rows came, the
  // elements once the lists came.
  enum class DropStep { kRows, kLists, kElements };
  void PrefetchDroppedRows(DropStep step);
  // Places the rows from `start` on from y down; the y below the last.
  float PlaceRows(int start, float y);
  // Takes the box's first row out (the trim).
  void RemoveOwnRow(UIControl* row);
  // The rows' places in the logic children after the first `count` went.
  void DroppedFirstRows(size_t count);
  // Brings the rows near the view into the container and takes the others
  // out, where they may leave it (MayLeaveView).
  void KeepRowsNearView();
  // The rows [first, end) of the logic children that lie near the view.
  void RowsNearView(size_t& first, size_t& end) const;
  bool RowIsNearView(const UIControl& row) const;
  // Whether a row out of view may leave the container now: a plain row of
  // the box's own elements (nothing moved, playing or holding children of
  // its own), no part of a press under way, holding neither the pointer nor
  // the keys: it draws nothing out of its band, and nothing needs it.
  bool MayLeaveView(const UIControl& row) const;
  void BringRowIn(UIControl& row);
  void SendRowOut(UIControl& row);
  void UpdateScrollBar();
  void OnScrollBarScrolled(UIEventArgs* args);
  void SetBarValue(float value);
  // The content of the tag text's root element (its first element; its
  // name and attributes say nothing); false when an "image" without value
  // stopped the parse.
  bool ParseNodes(const TagTextReader& tags);
  void LoadParagraph(const TiXmlElement* paragraph);

  float m_LineSpace = 5.0f;
  int m_LogicMaxLine = 30;
  int m_VisualMaxLine = 30;
  float m_Bottom = 0.0f;
  // The content shift: a row's place less it is where the view counts it.
  float m_Shift = 0.0f;
  bool m_Relayout = true;
  // While the box itself arranges, adds or removes rows.
  bool m_Arranging = false;
  // The logic children [m_NearFirst, m_NearEnd) lay near the view at the
  // last look, and those from m_NewRowsFrom on were made since: these and
  // m_HeldRows stand in the container, the others not. False after a
  // change of the rows the box did not make itself (a script's): the next
  // look goes over every row.
  size_t m_NearFirst = 0;
  size_t m_NearEnd = 0;
  size_t m_NewRowsFrom = 0;
  bool m_NearKnown = false;
  // The row the box itself is making or taking out.
  const Visual* m_OwnRow = nullptr;
  // How many of the first rows the arrange under way will drop, and asks
  // for ahead (PrefetchDroppedRows), at most kPrefetchedRows.
  size_t m_DroppedRows = 0;
  static constexpr size_t kPrefetchedRows = 4;
  // Rows away from the view that could not leave the container (see
  // MayLeaveView): looked at again at each look.
  std::vector<Corvane::RefPointer<UIControl>> m_HeldRows;
  // The oldest leave from the front as new ones come at the back.
  LogicList m_LaidOut;
  // Taken from the front one by one as they are laid out: a long tag text
  // makes many.
  std::deque<std::unique_ptr<LogicElement>> m_Pending;
  // The tag-text reader kept from the last parse (of a short text), whose
  // lists and store keep their room for the next.
  std::unique_ptr<TagTextReader> m_Tags;
  // The colours tag text named, as read: chat text names the same few again
  // and again, line after line, and reading one is a formatted scan. Kept
  // short: a text of many colours reads the rest each time.
  std::vector<std::pair<std::string, Corvane::QuadColor>> m_TagColours;
};

struct RichTextBoxProperty {
  static UIValueProperty<UIValue::Real, &RichTextBox::GetLineSpace, &RichTextBox::SetLineSpace> LineSpace;
  static UIValueProperty<UIValue::Bool, &RichTextBox::GetAutoScrollEnd, &RichTextBox::SetAutoScrollEnd> AutoScrollEnd;
  static UIValueProperty<UIValue::Int, &RichTextBox::GetLogicMaxLine, &RichTextBox::SetLogicMaxLine> LogicMaxLine;
  static UIValueProperty<UIValue::Int, &RichTextBox::GetVisualMaxLine, &RichTextBox::SetVisualMaxLine> VisualMaxLine;
};

}  // namespace Glimmet
