// Methods that hand an engine object back after they ran handlers, each
// with a handler that lets that object go (takes it away, destroys what
// holds it, starts something in its place), through a real script: the
// script gets nil, or a reference that reads as destroyed, never the freed
// object (the ASan run reads nothing freed and leaks nothing). A handler
// that also fails makes the call raise its failure once the work is done;
// one that lets nothing go leaves the result as it is without it.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

// Two storyboards of a label, a card template whose part's Loaded handler
// runs while the card is made, and the script's helpers: Show tells what
// the call handed back.
const char kResources[] = R"(<Resource><Group Name="Anims">
    <Storyboard Name="Fade" TargetType="Label" Cycle="false">
      <KeyFrame KeyTime="0" InterpolationType="None"><Property Name="Opacity" Value="1"/></KeyFrame>
      <KeyFrame KeyTime="6" InterpolationType="None"><Property Name="Opacity" Value="0.5"/></KeyFrame></Storyboard>
    <Storyboard Name="Other" TargetType="Label" Cycle="false">
      <KeyFrame KeyTime="0" InterpolationType="None"><Property Name="Opacity" Value="0.8"/></KeyFrame></Storyboard>
  </Group></Resource>)";

const char kScheme[] = R"(<UISystem><UserControl Type="Card" Size="W:30 H:20">
    <Label Name="inner"><Events><Event Name="Visual::LoadedEvent" Subscriber="OnPartLoaded"/></Events></Label>
  </UserControl></UISystem>)";

const char kHelpers[] = R"(
  ui = UISystem.Instance()
  desktop = ui:CreateControl('Desktop'); desktop:SetSize(800, 600); ui:AddDesktop(desktop); ui:SwitchToDesktop(desktop)
  brush = ui:CreateSolidColorBrush('g', 'b', QuadColor(Color(1, 2, 3, 4)))
  image = ui:CreateRefImage('img', nil, 40, 80)
  armed = false
  -- The handler of each case runs Act once, at its first call after the
  -- arming, and fails afterwards when the case says so.
  function Once(...)
    if not armed then return end
    armed = false
    Act(...)
    if failing then error('the handler fails', 0) end
  end
  -- What `control` has with no parent once taken and given back: nothing
  -- else holds it.
  function TakeAndDrop(control)
    local panel = ui:CreateControl('Panel')
    panel:AddChild(control)
    panel:RemoveChild(control)
  end
  function Show(ok, got)
    if not ok then return tostring(got):find('the handler fails', 1, true) and 'raised' or 'raised: ' .. tostring(got) end
    if got == nil then return 'nil' end
    local alive, err = pcall(function() return got:GetEvents() end)
    return alive and 'live ' .. class_info(got).name or tostring(err)
  end
)";

// A row on the desktop, a tree item's caption, a label: what the cases work
// on, each with its handler subscribed (run by Once).
const char kRow[] = R"(
  row = CombinedElement(ui:CreateControl('CombinedElement')); row:SetSize(300, 20); desktop:AddChild(row)
  row:SubscribeScriptedProperty('Size', 'Once'))";
const char kItem[] = R"(
  local tree = ui:CreateControl('TreeView'); tree:SetSize(300, 300); desktop:AddChild(tree)
  item = TreeViewItem(ui:CreateControl('TreeViewItem')); item:SetSize(280, 20); tree:AddChild(item)
  row = item:GetInnerCombinedElement()
  row:SubscribeScriptedProperty('Size', 'Once'))";
const char kLabel[] = R"(
  label = ui:CreateControl('Label'); label:SetSize(100, 30); desktop:AddChild(label)
  label:SubscribeScriptedProperty('Storyboard', 'Once'))";
// A label to clone, whose clone is told of its text as it is copied; the
// card of the template, whose part is loaded while it is made. Nothing
// owns either yet: a handler that takes it and gives it back lets it go.
const char kLabelToClone[] = R"(
  label = ui:CreateControl('Label'); label.Text = 'x'
  ui:SubscribeGlobalScriptedEvent('Label::TextChangedEvent', 'Once'))";
const char kLetCloneGo[] = "TakeAndDrop(UIControlEventArgs(select(1, ...)).m_pControl)";
const char kCard[] = "function OnPartLoaded(...) Once(...) end";
const char kLetCardGo[] = "TakeAndDrop(UIControl(UIVisualEventArgs(select(1, ...)).m_pVisual):GetLogicParent())";

const std::string kDestroyed = "Trying to use a destroyed object of class ";

struct Case {
  const char* call;     // the method handed back what Call returns
  const char* subject;  // the set-up of what it works on
  const char* act;      // what the handler does
  bool failing;         // the handler fails after it acts
  std::string got;      // what Show tells of it
};

TEST(HeldResult, AMethodHandsBackNilOrADestroyedReferenceForWhatItsHandlersLetGo) {
  const Case cases[] = {
      // A label's storyboard: the started instance, told to the Storyboard
      // observers once it plays.
      {"label:SetUIStoryBoard('Anims.Fade')", kLabel, "label:SetUIStoryBoard('Anims.Other')", false, "nil"},
      {"label:SetUIStoryBoard('Anims.Fade')", kLabel, "label.Storyboard = ''", false, "nil"},
      {"label:SetUIStoryBoard('Anims.Fade')", kLabel, "label:SetUIStoryBoard('Anims.Other')", true, "raised"},
      {"label:SetUIStoryBoard('Anims.Fade')", kLabel, "", false, "live StoryboardInstance"},
      // A row's adds: the element, appended before the row (grown to it)
      // tells its Size observers. Emptied, the row let the element go;
      // destroyed, it lets it go at the call's end.
      {"row:AddBrush(brush, 40, 80)", kRow, "row:RemoveAllChildren()", false, "nil"},
      {"row:AddBrush(brush, 40, 80)", kRow, "ui:DestroyControl(row)", false, kDestroyed + "'BrushElement'"},
      {"row:AddBrush(brush, 40, 80)", kRow, "row:RemoveAllChildren()", true, "raised"},
      {"row:AddBrush(brush, 40, 80)", kRow, "", false, "live BrushElement"},
      {"row:AddBrush(brush, Size(40, 80))", kRow, "row:RemoveAllChildren()", false, "nil"},
      {"row:AddText('tall', QuadColor(), nil)", kRow, "row:RemoveAllChildren()", false, "nil"},
      {"row:AddText('tall', QuadColor(), nil)", kRow, "ui:DestroyControl(row)", false, kDestroyed + "'TextElement'"},
      // Its leading tab's append ran the handler, before the text was made.
      {"row:AddText('\\ttall', QuadColor(), nil)", kRow, "row:RemoveAllChildren()", false, "live TextElement"},
      {"row:AddImage(image)", kRow, "row:RemoveAllChildren()", false, "nil"},
      {"row:AddImage(image)", kRow, "ui:DestroyControl(row)", false, kDestroyed + "'ImageElement'"},
      // A control appended to a row is handed back while the row holds it:
      // not once the row let it go, nor when the row itself goes.
      {"row:AddUIControl(ui:CreateControl('Label'))", kRow, "row:RemoveAllChildren()", false, "nil"},
      {"row:AddUIControl(ui:CreateControl('Label'))", kRow, "ui:DestroyControl(row)", false, "nil"},
      {"row:AddUIControl(ui:CreateControl('Label'))", kRow, "row:RemoveAllChildren()", true, "raised"},
      {"row:AddUIControl(ui:CreateControl('Label'))", kRow, "", false, "live Label"},
      // A tree item passes the adds on to its caption.
      {"item:AddBrush(brush, 40, 80)", kItem, "row:RemoveAllChildren()", false, "nil"},
      {"item:AddBrush(brush, Size(40, 80))", kItem, "row:RemoveAllChildren()", false, "nil"},
      {"item:AddString('tall', QuadColor(), nil)", kItem, "row:RemoveAllChildren()", false, "nil"},
      {"item:AddImage(image)", kItem, "row:RemoveAllChildren()", false, "nil"},
      {"item:AddBrush(brush, 40, 80)", kItem, "ui:DestroyControl(item)", false, kDestroyed + "'BrushElement'"},
      // A clone and a template's control.
      {"label:Clone()", kLabelToClone, kLetCloneGo, false, "nil"},
      {"label:Clone()", kLabelToClone, "", false, "live Label"},
      {"ui:CreateControl('Card')", kCard, kLetCardGo, false, "nil"},
      {"ui:CreateControl('Card')", kCard, kLetCardGo, true, "raised"},
      {"ui:CreateControl('Card')", kCard, "", false, "live UserControl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " with " + (*c.act ? c.act : "a handler that does nothing") +
                 (c.failing ? ", failing" : ""));
    Glimmet::UISystem ui;
    ASSERT_TRUE(ui.LoadResourceXMLFromMemory(kResources));
    ASSERT_TRUE(ui.LoadSchemeXMLFromMemory(kScheme));
    lua_State* L = ui.GetLuaState();
    ASSERT_EQ(RunChunk(L, kHelpers), "");
    ASSERT_EQ(RunChunk(L, c.subject), "");
    ASSERT_EQ(RunChunk(L, std::string("function Act(...) ") + c.act + " end failing = " +
                              (c.failing ? "true" : "false") + " function Call() return " + c.call + " end"),
              "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunChunk(L, "armed = true ok, got = pcall(Call) collectgarbage() collectgarbage()"), "");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ResultOf(L, "__result = Show(ok, got)"), c.got);
    // What the scripts still hold goes with the interface.
    ASSERT_EQ(RunChunk(L, "ok, got, row, item, label = nil ui:PreUpdate(0.1) ui:Update(0.1)"), "");
  }
}

}  // namespace
