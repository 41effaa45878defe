// The paged view as a game script sees it: a help book loaded from a layout
// file, its page changes logged by a handler the file names, pages turned by
// script and by dragging, its indicator settings, a page taken out.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// The script gathers its findings in one string, parts joined by "|", so a single comparison
// covers loading, turning, dragging, settings and removal.
TEST(ListViewScript, AHelpBookFromALayoutFileTurnsByScriptAndByDragging) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  EngineTest::TempDir dir;
  // The layout starts on page 1 of three, which gives the log its first entry, 0->1. The title
  // label is there to show that casting a control of another type to ListView yields nil.
  dir.Write("book.xml", R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <ListView UID="book" Size="W:300 H:200" Margin="L:100 T:100 R:0 B:0" ActivePageIndex="1" Clip="true">
      <Events><Event Name="ListView::PageChangeEvent" Subscriber="Book:OnPage"/></Events>
      <Label Name="Moving" Text="Move with the arrows"/>
      <Label Name="Fighting" Text="Space strikes"/>
      <Label Name="Saving" Text="F5 saves"/>
    </ListView>
    <Label UID="title" Size="W:100 H:20"/>
  </Desktop>
</UISystem>
)");
  Glimmet::UISystem ui;
  // The script loads "book.xml" by its bare name, so the working path must be the temporary
  // folder, with its closing slash.
  ui.SetWorkingPath(dir.Path() + "/");
  lua_State* L = ui.GetLuaState();
  // Book is defined before the layout loads because the file names Book:OnPage as its subscriber.
  // The frames helper runs PreUpdate before Update, so the change from a finished turn is raised
  // one frame later, and each wait must leave a frame for it. The drag covers 200 of 300 pixels,
  // past half the width, so page 2 gives way to page 1; removing page 0 then leaves two pages with
  // the same page active, now at index 0.
  EXPECT_EQ(ResultOf(L, R"(
    Book = {log = {}}
    function Book:OnPage(args)
      local change = UIListViewPageChangeEventArgs(args)
      table.insert(self.log, "ListView::PageChangeEvent " .. change.m_pControl.UID .. " " .. change.m_pOldPage
                   .. "->" .. change.m_pNewPage)
    end
    local ui = UISystem.Instance()
    assert(ui:LoadSchemeXML("book.xml"))
    local desktop = ui:GetDesktop("main")
    local function frames(count, dt)
      for i = 1, count do
        ui:PreUpdate(dt)
        desktop:Update(dt)
      end
    end
    frames(1, 0)
    local book = ListView(ui:FindControl("book"))
    local seen = {class_info(book).name .. " " .. book:GetPageCount() .. " " .. book.ActivePageIndex
                  .. " " .. tostring(book.Clip), tostring(ListView(ui:FindControl("title")))}
    -- By script: the next page, then one chosen, then one at once.
    book:TurnPageBack()
    frames(4, 0.1)
    book.ActivePageIndex = 0
    frames(4, 0.1)
    book:SetActivePageIndexImmediate(2)
    -- By dragging two thirds of the width to the right: the page before.
    desktop:HandleMouseMove(150, 200)
    desktop:HandleMouseDown(Mouse.LeftButton)
    for x = 170, 350, 20 do desktop:HandleMouseMove(x, 200) end
    desktop:HandleMouseUp(Mouse.LeftButton)
    frames(6, 0.1)
    table.insert(seen, table.concat(Book.log, ","))
    -- The indicator settings read back as set.
    book.ScrollPageTime = 0.25
    book.PageBrushSize = Size(14, 6)
    book.PageBrushHorizontal = ControlLayout.H_RIGHT
    book.SelectedPageBrush = ui:CreateSolidColorBrush("Book", "on", QuadColor(Color(255, 255, 255, 255)))
    table.insert(seen, book.ScrollPageTime .. " " .. book.PageBrushSize.width .. " " .. book.PageBrushHorizontal
                 .. " " .. tostring(book.SelectedPageBrush ~= nil) .. " " .. tostring(book.ShowPageBrush))
    -- A page taken out of the book.
    book:RemoveChild(book:GetLogicChild(0))
    table.insert(seen, book:GetPageCount() .. " " .. book.ActivePageIndex)
    __result = table.concat(seen, "|")
  )"),
            "ListView 3 1 true|nil|ListView::PageChangeEvent book 0->1,ListView::PageChangeEvent book 1->2,"
            "ListView::PageChangeEvent book 2->0,ListView::PageChangeEvent book 0->2,"
            "ListView::PageChangeEvent book 2->1|0.25 14 2 true true|2 0");
  // The error function is global, so it is cleared for later tests. The check above is an EXPECT,
  // so a mismatch still reaches this line and the shutdown.
  Glimmet::Script::SetErrorFunction(nullptr);
  Corvane::CoreShutdown();
}

}  // namespace
