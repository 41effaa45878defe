// The enumerations of the user interface: the values that properties and
// controls store, which layout files write by name (the names are the
// converters' business) and scripts by number. The numbers are stored in
// files and seen by scripts: never renumber them.
#pragma once

namespace Glimmet {

struct Visibility {
  enum TYPE : int { Visible = 0, Collapsed = 1, Hidden = 2 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= Visible && v <= Hidden; }
};

// One horizontal and one vertical value combine into a byte of flags: the
// horizontal ones hold the low four bits, the vertical ones the high four.
struct ControlLayout {
  enum Horizontal : int { H_LEFT = 1, H_RIGHT = 2, H_CENTER = 4, H_STRETCH = 8 };
  enum Vertical : int { V_TOP = 16, V_BOTTOM = 32, V_CENTER = 64, V_STRETCH = 128 };
  // Any mix of a half's own bits: a bit of the other half would change it.
  friend constexpr bool IsEnumValue(Horizontal, long long v) { return v >= 0 && (v & ~0xFLL) == 0; }
  friend constexpr bool IsEnumValue(Vertical, long long v) { return v >= 0 && (v & ~0xF0LL) == 0; }
};

struct Alignment {
  enum TYPE : int { Left = 0, Right = 1, Center = 2, Top = 3, Bottom = 4, None = 5 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= Left && v <= None; }
};

struct DockType {
  enum TYPE : int { Left = 0, Right = 1, Top = 2, Bottom = 3, None = 4 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= Left && v <= None; }
};

struct Orientation {
  enum TYPE : int { Vertical = 0, Horizontal = 1 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v == Vertical || v == Horizontal; }
};

struct MenuItemRole {
  enum TYPE : int { TopLevelItem = 0, TopLevelHeader = 1, SubMenuItem = 2, SubMenuHeader = 3 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= TopLevelItem && v <= SubMenuHeader; }
};

// The direction in which a drop-down list or a submenu opens.
struct ItemDirection {
  enum TYPE : int { Up = 0, Down = 1, Auto = 2 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= Up && v <= Auto; }
};

// The fill direction of progress bars, clipped brushes and reels.
struct StepOrientation {
  enum TYPE : int {
    Left2Right = 0,
    Right2Left = 1,
    Top2Bottom = 2,
    Bottom2Top = 3,
    Clockwise = 4,
    CounterClockwise = 5,
  };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= Left2Right && v <= CounterClockwise; }
};

// Text alignment in a box: one vertical bit (top 0x10, middle 0x20, bottom
// 0x40) plus one horizontal bit (left 1, centre 2, right 4, justified 8).
struct TextFormat {
  enum AlignStyle : int {
    TopLeft = 0x11,
    TopCenter = 0x12,
    TopRight = 0x14,
    TopJustified = 0x18,
    MiddleLeft = 0x21,
    MiddleCenter = 0x22,
    MiddleRight = 0x24,
    MiddleJustified = 0x28,
    BottomLeft = 0x41,
    BottomCenter = 0x42,
    BottomRight = 0x44,
    BottomJustified = 0x48,
  };
  // One vertical bit and one horizontal bit.
  friend constexpr bool IsEnumValue(AlignStyle, long long v) {
    const long long vertical = v & 0x70, horizontal = v & 0x0F;
    return v >= 0 && (v & ~0x7FLL) == 0 && (vertical == 0x10 || vertical == 0x20 || vertical == 0x40) &&
           (horizontal == 1 || horizontal == 2 || horizontal == 4 || horizontal == 8);
  }
};

// How a storyboard key frame leads to the next.
struct InterpolationType {
  enum TYPE : int { None = 0, Spline = 1 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v == None || v == Spline; }
};

// The value type of a data-exchange binding.
struct DDXTYPE {
  enum TYPE : int {
    DDX_CHAR = 0,
    DDX_SHORT = 1,
    DDX_INT = 2,
    DDX_BOOL = 3,
    DDX_STRING = 4,
    DDX_FLOAT = 5,
    DDX_SIZE = 6,
  };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= DDX_CHAR && v <= DDX_SIZE; }
};

// Mouse buttons as the desktop and the mouse-button event arguments carry
// them. NoButton lies above the count: it is no index but "none".
struct Mouse {
  enum MouseButton : int {
    LeftButton = 0,
    RightButton = 1,
    MiddleButton = 2,
    X1Button = 3,
    X2Button = 4,
    MouseButtonCount = 5,
    NoButton = 6,
  };
  friend constexpr bool IsEnumValue(MouseButton, long long v) { return v >= LeftButton && v <= NoButton; }
};

}  // namespace Glimmet
