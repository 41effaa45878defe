// A panel of equal cells for inventories and icon lists: every visible
// child is resized to CellWidth x CellHeight, and the cells flow in rows
// (Horizontal) or columns (Vertical) from StartPos, CellHSpace and
// CellVSpace apart, a new line starting before a cell would cross the end
// margin EndPos (kept free from the right and bottom edges). The test is
// made before every cell, the first included. Hidden children leave no
// gap; the grid's own size never changes. A value that is no finite number
// is refused.
#pragma once

#include "GlimmetPanel.h"

namespace Glimmet {

class IconGrid : public Panel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Panel)

 public:
  IconGrid();
  ~IconGrid() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  void ArrangeChildren() override;
  // Every cell again.
  void ArrangeChild(UIControl* child) override;

  Orientation::TYPE GetOrientation() const { return m_Orientation; }
  void SetOrientation(Orientation::TYPE orientation);
  const Corvane::Vector2& GetStartPos() const { return m_StartPos; }
  void SetStartPos(const Corvane::Vector2& start);
  const Corvane::Vector2& GetEndPos() const { return m_EndPos; }
  void SetEndPos(const Corvane::Vector2& end);
  float GetCellWidth() const { return m_CellWidth; }
  void SetCellWidth(float width);
  float GetCellHeight() const { return m_CellHeight; }
  void SetCellHeight(float height);
  float GetCellHSpace() const { return m_CellHSpace; }
  void SetCellHSpace(float space);
  float GetCellVSpace() const { return m_CellVSpace; }
  void SetCellVSpace(float space);

 private:
  Orientation::TYPE m_Orientation = Orientation::Horizontal;
  Corvane::Vector2 m_StartPos{0.0f, 0.0f};
  Corvane::Vector2 m_EndPos{0.0f, 0.0f};
  float m_CellWidth = 32.0f;
  float m_CellHeight = 32.0f;
  float m_CellHSpace = 8.0f;
  float m_CellVSpace = 8.0f;
};

struct IconGridProperty {
  static UIValueProperty<UIValue::Orientation, &IconGrid::GetOrientation, &IconGrid::SetOrientation> Orientation;
  static UIValueProperty<UIValue::Vector2, &IconGrid::GetStartPos, &IconGrid::SetStartPos> StartPos;
  static UIValueProperty<UIValue::Vector2, &IconGrid::GetEndPos, &IconGrid::SetEndPos> EndPos;
  static UIValueProperty<UIValue::Real, &IconGrid::GetCellWidth, &IconGrid::SetCellWidth> CellWidth;
  static UIValueProperty<UIValue::Real, &IconGrid::GetCellHeight, &IconGrid::SetCellHeight> CellHeight;
  static UIValueProperty<UIValue::Real, &IconGrid::GetCellHSpace, &IconGrid::SetCellHSpace> CellHSpace;
  static UIValueProperty<UIValue::Real, &IconGrid::GetCellVSpace, &IconGrid::SetCellVSpace> CellVSpace;
};

}  // namespace Glimmet
