-- A resource file's FreeTypeFont whose File is not there (a typo, or a font left out of the package).
-- docs/LAYOUT_FILES.md (Resource files) and docs/GETTING_STARTED.md ("Mistakes that do not stop the
-- game": a name that names nothing writes one line on standard error) lead a writer to expect a line,
-- or the default font. Today: LoadResourceXML answers true, FindFont finds the font, no line is
-- written, and every label in that font draws no text at all.
-- Needs xdotool and ImageMagick's import/convert in the virtual screen (as the project's shell tests do).
io.stdout:setvbuf("line")
ui = UISystem.Instance()
frames = 0
local function sh(cmd) local h = io.popen(cmd); local s = h:read("*a"); h:close(); return s end
local function colours(x, y, w, h)   -- unique colours in a window box of the screen shot
  return tonumber(sh(string.format("convert shot.png -crop %dx%d+%d+%d +repage -format '%%k' info:", w, h, wx + x, wy + y)))
end
function Update(v, dt)
  ui:Update(dt)
  frames = frames + 1
  -- The test copy: past frame 30, every 10th frame until the window shows (a busy machine maps it late).
  if frames >= 30 and frames % 10 == 0 then
    local win = sh("xdotool search --onlyvisible --class gameclient | head -1"):gsub("%s", "")
    if win == "" then return end
    local pos = sh("xdotool getwindowgeometry " .. win)
    wx, wy = pos:match("Position: (%d+),(%d+)"); wx, wy = tonumber(wx), tonumber(wy)
    os.execute("import -window root shot.png")
    local missing, default = colours(0, 0, 300, 40), colours(0, 100, 300, 40)
    print("colours in the label of the missing font:", missing, "in the label of the default font:", default)
    if default <= 1 then print("REPRO FAILED: the check itself: the default font's label shows no text")
    elseif missing <= 1 then print("REPRO FAILED: the label whose font file is not there draws no text, and nothing said so")
    else print("REPRO survived") end
    AppFramework.Instance():Terminate()
  end
end
function Render() ui:Render() end
function Init()
  os.execute("mkdir -p ui")
  local f = io.open("ui/res.xml", "wb")
  f:write('<Resource>\n  <Fonts>\n    <FreeTypeFont Name="Title" File="fonts/title.ttf" Size="24"/>\n  </Fonts>\n</Resource>\n')
  f:close()
  print("LoadResourceXML:", ui:LoadResourceXML("ui/res.xml"), "FindFont:", ui:FindFont("Title") ~= nil)
  local d = ui:CreateControl("Desktop"); d:SetSize(960, 640); ui:AddDesktop(d); ui:SwitchToDesktop(0)
  local a = ui:CreateControl("Label"); a:SetSize(300, 40); a.Text = "SHOP SHOP SHOP"; a:SetFont("Title"); d:AddChild(a)
  local b = ui:CreateControl("Label"); b:SetSize(300, 40); b.Margin = Rect(0, 100, 0, 0); b.Text = "SHOP SHOP SHOP"; d:AddChild(b)
  local s = AppFramework.Instance():CreateScriptRenderStep("g"); s:SetUpdateFunc(nil, "Update"); s:SetRenderFunc(nil, "Render")
end
