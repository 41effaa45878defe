// A box of editable text: a label whose text the user changes with the
// keyboard, with a blinking caret, a selection made by mouse drags or Shift
// with the caret keys, the clipboard (Ctrl+C, Ctrl+X, Ctrl+V; a box with a
// TextMask copies and cuts nothing, pastes as any other) and CharEvent,
// through which a handler may veto each typed character or pasted text.
// The text scrolls sideways to keep the caret in view.
//
// Caret and selection are indices into the stored text (UTF-16 units, a
// character beyond the BMP being two of them that nothing splits). The
// label's layout holds no entry for a line feed or for a character the font
// cannot show, so the box maps indices to (line, column) of the layout only
// where it places, draws or hits something; the geometry functions below
// work on the layout's own positions (glyph entries counted along the
// lines).
//
// Handlers raised mid-edit may set the text, move the caret or release the
// box: it holds itself for the edit and reads its state again after each
// raise. A justified alignment has no caret place: every operation that
// places the caret throws "a text alignment a text box does not take" after storing its text and
// caret; key and mouse input on such a box is dropped instead.
#pragma once

#include <string>

#include "GlimmetLabel.h"

namespace Glimmet {

class TextBox : public Label {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Label)

 public:
  enum : uint64_t {
    FLAG_CAN_EDIT = FLAG_CLASS_BIT28,
    FLAG_MULTI_LINE_EDIT = FLAG_CLASS_BIT29,
    // The caret is shown (the blink's phase while focused).
    FLAG_CARET_VISIBLE = FLAG_CLASS_BIT30,
  };
  static constexpr uint64_t kClassFlags =
      Label::kClassFlags | FLAG_CAN_EDIT | FLAG_MULTI_LINE_EDIT | FLAG_CARET_VISIBLE;
  static_assert(ClassBitsFree<Label>(FLAG_CAN_EDIT | FLAG_MULTI_LINE_EDIT | FLAG_CARET_VISIBLE),
                "TextBox's bits are Label's");

  // Characters the desktop hands over for Ctrl+C, Ctrl+X and Ctrl+V.
  static constexpr uint32_t kCopyChar = 3;
  static constexpr uint32_t kCutChar = 24;
  static constexpr uint32_t kPasteChar = 22;

  // Editable and focusable, no caret, no selection.
  TextBox();
  ~TextBox() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TextBoxProperty) and its event, bound by the
  // control manager. CharEvent carries UITextBoxCharArgs.
  static UIDeclaration ms_Declaration;
  static UIEventHandle CharEvent;

  // The desktop's clipboard, UTF-8 text, which the application installs
  // (the user interface knows no window). Without it copying, cutting and
  // pasting do nothing. A setter reports whether the clipboard took the
  // text; the getter gives empty text when there is none.
  using ClipboardSetter = bool (*)(const std::string& utf8);
  using ClipboardGetter = std::string (*)();
  static void SetClipboard(ClipboardSetter setter, ClipboardGetter getter);

  // --- Visual's, UIControl's and Label's operations ---------------------------------

  // The label's update, then the blink while the box has the keyboard
  // focus (shown for half a second, hidden for the next half).
  void Update(float dt) override;
  // A read-only box never takes the keyboard focus.
  bool AcceptsKeyboardFocus() const override { return GetCanEdit(); }
  // A caret at the end of a text that had none; the blink starts shown.
  void OnGotKeyboardFocus(UIControlEventArgs& args) override;
  // The caret is hidden; caret and selection stay.
  void OnLostKeyboardFocus(UIControlEventArgs& args) override;
  // KeyDownEvent, then the editing keys (Backspace, Tab, Enter, End, Home,
  // the arrows, Delete) when editable and enabled.
  void OnKeyDown(UIKeyEventArgs& args) override;
  // KeyCharEvent, then copy, cut, paste or typing when editable and
  // enabled. A high surrogate waits for its low half; a control character
  // other than the line feed (DEL too) types nothing.
  void OnKeyChar(UIKeyEventArgs& args) override;
  // MouseDownEvent, then, for the left button while holding the capture,
  // the caret to the point.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  // MouseMoveEvent, then, while the left button holds the capture
  // (Desktop::HoldsLeftPress), the selection dragged.
  void OnMouseMove(UIMouseEventArgs& args) override;
  // The text moved by the view offset, clipped to the box.
  void BuildContentLayer() override;
  // Selection and caret while editable.
  void BuildOverlayLayer() override;
  // Label's with the escapes, then the selection cleared and the caret
  // kept within the new text (set at its end when there was none).
  void SetWideText(const Corvane::WString& text) override;

  // --- TextBox's operations -----------------------------------------------------

  // Raises CharEvent.
  void OnChar(UITextBoxCharArgs& args);

  // -1 for no caret.
  int GetCursorPos() const { return m_Caret; }
  // -1 for an empty text; otherwise clamped to 0 ... length (a surrogate
  // pair's middle goes before the pair) and kept in view. The selection
  // stays.
  void SetCursorPos(int position);
  // UTF-8 of the selection, empty without one.
  std::string GetSelectedText() const;
  bool HasSelection() const { return m_SelectionStart >= 0 && m_SelectionEnd >= 0; }
  int GetSelectionStart() const { return m_SelectionStart; }
  int GetSelectionEnd() const { return m_SelectionEnd; }
  void DeleteSelection();
  const Corvane::Vector2& GetViewOffset() const { return m_ViewOffset; }
  bool IsCaretVisible() const { return HasFlag(FLAG_CARET_VISIBLE); }

  // --- properties ----------------------------------------------------------------

  bool GetCanEdit() const { return HasFlag(FLAG_CAN_EDIT); }
  void SetCanEdit(bool canEdit);
  // Stored only: editing does not consult it.
  bool GetMultiLineEdit() const { return HasFlag(FLAG_MULTI_LINE_EDIT); }
  void SetMultiLineEdit(bool multiLine);
  const Corvane::QuadColor& GetSelectedColor() const { return m_SelectedColor; }
  void SetSelectedColor(const Corvane::QuadColor& colours);
  const Corvane::QuadColor& GetCursorColor() const { return m_CursorColor; }
  void SetCursorColor(const Corvane::QuadColor& colours);
  int GetCursorWidth() const { return m_CursorWidth; }
  void SetCursorWidth(int width);

  // --- caret geometry on a layout ------------------------------------------------
  // Positions count glyph entries along the lines; lines and columns are
  // whole numbers handed out as floats. Lines, columns and positions outside
  // the layout give 0.

  struct CaretLocation {
    float line = 0.0f;
    float column = 0.0f;
    // From the line's left.
    float x = 0.0f;
  };
  // A position equal to a line's glyph count lies at that line's end.
  static CaretLocation LocateCaret(int position, const TextBlockLayout& layout);
  // The x, from the line's left, after the line's first `count` entries.
  static float GetCaretX(int line, int count, const TextBlockLayout& layout);
  static float GetLineWidth(int line, const TextBlockLayout& layout);
  static float GetLineHeight(const TextBlockLayout& layout, int line);
  // The entries of the lines before `line` plus the smaller of the column
  // and the line's count.
  static int CaretIndexAtLine(const TextBlockLayout& layout, float line, float column);
  struct CaretHit {
    float line = 0.0f;
    float column = 0.0f;
    int position = 0;
  };
  // Text coordinates; a point above the first line or below the last hits
  // that line, one in the gap between two lines the upper; left of a
  // glyph's middle before it, from the middle on after it.
  static CaretHit CaretFromPoint(const Corvane::Vector2& point, const TextBlockLayout& layout);
  // The view offset x that shows a caret at `x` on a line `lineWidth` wide
  // in a box `width` wide, scrolled to `offset`; `changed` tells whether it
  // moved. A justified alignment throws "a text alignment a text box does not take".
  static float ScrollToCaretX(float x, float lineWidth, TextFormat::AlignStyle style, float width, float offset,
                              bool& changed);
  // The same for the caret at a layout position.
  static float ScrollCaretIntoView(int position, const TextBlockLayout& layout, TextFormat::AlignStyle style,
                                   float width, float offset, bool& changed);

 private:
  struct Place {
    int line = 0;
    int column = 0;
  };
  class PlaceWalker;
  // The layout place of a text index, and the first or the last index
  // (never inside a surrogate pair) at a place: characters without a glyph
  // share the place of the glyph before them.
  Place PlaceOfIndex(int index) const;
  int IndexOfPlace(int line, int column, bool last) const;
  int TextLength() const { return int(GetWideText().size()); }
  // Clamped to 0 ... length, a pair's middle moved before the pair.
  int ClampIndex(int64_t index) const;
  // One character back or on from `index`, a surrogate pair as one.
  int StepBack(int index) const;
  int StepOn(int index) const;

  // The caret stored (-1 for an empty text) and the view scrolled to it.
  void MoveCaret(int index);
  void ScrollToCaret();
  void ClearSelection();
  void SetSelection(int start, int end);
  // An edit: the text stored as it stands (no escapes), the selection
  // cleared and the caret moved to `caret`, before the view follows (which
  // may throw).
  void ReplaceText(Corvane::WString text, int caret);
  // Key and mouse input that must not end the routing: a justified box's
  // error is printed and the input dropped.
  template <typename Fn>
  void Guarded(Fn&& fn);

  void MoveCaretLeft(bool shift);
  void MoveCaretRight(bool shift);
  void MoveCaretVertically(bool shift, int direction);
  void MoveCaretToLineEdge(bool shift, bool end);
  // A caret move in an empty text: no caret, no selection.
  void LeaveEmptyText();
  void HandleBackspace();
  void HandleDelete();
  void HandleTab();
  // A selection, a clipboard, and no TextMask: a masked box copies and
  // cuts nothing.
  bool MayCopySelection() const;
  void CopyToClipboard();
  void CutToClipboard();
  // `text` offered through CharEvent and, unless vetoed, put in place of
  // the selection or at the caret.
  void InsertText(const Corvane::WString& text, UIKeyEventArgs& args);
  void TypeCharacter(uint32_t codePoint, UIKeyEventArgs& args);
  // The text index under a point of the control's local space.
  int IndexFromLocalPoint(const Corvane::Vector2& local) const;
  void RestartBlink();
  // Whether a key the handlers let through may edit: the box can be
  // edited, and still holds the keys and hears them (KeyHearing).
  bool MayEditWithKey() const;

  Corvane::QuadColor m_SelectedColor;
  Corvane::QuadColor m_CursorColor;
  int m_CursorWidth = 1;
  int m_Caret = -1;
  int m_SelectionStart = -1;
  int m_SelectionEnd = -1;
  int m_SelectionAnchor = -1;
  Corvane::Vector2 m_ViewOffset;
  float m_BlinkTime = 0.0f;
  // A high surrogate typed, waiting for its low half.
  char16_t m_PendingHighSurrogate = 0;

  static inline ClipboardSetter ms_ClipboardSetter = nullptr;
  static inline ClipboardGetter ms_ClipboardGetter = nullptr;
};

// TextBox's five rows of the catalogue, before Label's.
struct TextBoxProperty {
  static UIValueProperty<UIValue::Bool, &TextBox::GetCanEdit, &TextBox::SetCanEdit> CanEdit;
  static UIValueProperty<UIValue::Bool, &TextBox::GetMultiLineEdit, &TextBox::SetMultiLineEdit> MultiLineEdit;
  static UITweenProperty<UIValue::QuadColor, &TextBox::GetSelectedColor, &TextBox::SetSelectedColor> SelectedColor;
  static UITweenProperty<UIValue::QuadColor, &TextBox::GetCursorColor, &TextBox::SetCursorColor> CursorColor;
  static UITweenProperty<UIValue::Int, &TextBox::GetCursorWidth, &TextBox::SetCursorWidth> CursorWidth;
};

}  // namespace Glimmet
