/*
 * Puts English to the Chinese message texts listed in a table of patterns, where "%s" stands for a
 * name. Match finds a pattern in a text and collects the names, and Fill sets them into the
 * English. EnglishOf returns that English alone, while WithEnglish works line by line and inserts
 * it in brackets after the matched text, unless CarriesEnglish finds it there already. The table
 * is tried from the top and the first match wins, so its order decides the result. The names are
 * views into the searched text, which must stay alive until Fill has copied them.
 */
#include "CorvaneGloss.h"

#include <string_view>
#include <vector>

namespace Corvane {

namespace {

// Names pass from design to english by position alone, so a translation must use its "%s" in the
// order of the design, even where another word order would read better.
struct Gloss {
  const char* design;
  const char* english;
};

// The design's texts the engine writes or throws, with their English; a
// more particular form before a general one it would also match.
const Gloss kGlosses[] = {
    // Packages and the file system.
    {"无法读取系统随机数据！", "cannot read the system's random data"},
    {"创建%s包文件时出错！", "cannot create the package file %s"},
    {"读取%s文件随机数据长度时出错！", "cannot read the length of the random data of %s"},
    {"读取%s文件随机数据时出错！", "cannot read the random data of %s"},
    {"读取%s文件密码长度时出错！", "cannot read the password length of %s"},
    {"读取%s文件密码时出错！", "cannot read the password of %s"},
    {"读取%s文件解密密码时失败！", "cannot decipher the password of %s"},
    {"读取%s文件文件头长度时失败！", "cannot read the header length of %s"},
    {"读取%s文件文件头时失败！", "cannot read the header of %s"},
    {"读取%s文件解密文件头时失败！", "cannot decipher the header of %s"},
    {"读取%s文件空闲块列表时出错！", "cannot read the free-block list of %s"},
    {"没有设定PackageFile对应的本地文件！", "the package has no file on disk"},
    {"读打开%s文件时出错！", "cannot open %s to read it"},
    {"解密目录树失败！", "cannot decipher the directory tree"},
    {"加密目录树失败！", "cannot encipher the directory tree"},
    {"加密密码时失败！", "cannot encipher the password"},
    {"加密文件头失败！", "cannot encipher the header"},
    {"%s文件读时打开失败！", "cannot open %s to read it"},
    {"%s文件读取数据时失败！", "cannot read the data of %s"},
    {"%s文件读解密时失败！", "cannot decipher %s"},
    {"%s文件读解压时失败！", "cannot inflate %s"},
    {"%s文件写时打开失败！", "cannot open %s to write it"},
    {"文件正在被写，卸载失败！", "the package is being written: it cannot be unloaded"},
    {"文件正在被写，不能添加目录！", "the package is being written: no folder can be added"},
    {"文件正在被写，不能删除文件！", "the package is being written: no file can be removed"},
    {"文件正在被写，不能改变文件密码！", "the package is being written: its password cannot change"},
    {"%s文件不可写！", "%s cannot be written"},
    {"%s文件不可读！", "%s cannot be read"},
    {"无法识别的文件打开属性！", "an unknown way of opening a file"},
    {"读取字体文件%s时发现不是文件！", "the font file %s is no file"},
    {"读取字体文件%s时出错，大小没有读够！", "the font file %s does not read whole"},
    {"%s文件打开失败！", "cannot open %s"},
    {"%s文件不存在！", "%s not found"},
    {"%s解析失败！", "cannot parse %s"},
    // Resources.
    {"资源组内移除不存在的资源，资源名为：%s", "the group holds no resource %s to remove"},
    {"资源组内销毁不存在的资源，资源名为：%s", "the group holds no resource %s to destroy"},
    {"%s资源组内添加空的资源指针！", "adding no resource to the group %s"},
    {"%s资源组内添加%s资源失败，可能是重名！", "the group %s holds a resource named %s already"},
    // Images, textures and pixels.
    {"解码%s文件出错，原因:%s", "cannot decode %s: %s"},
    {"读取纹理文件扩展名出错！", "the texture file's name has no extension"},
    {"没有扩展名为%s的编解码器", "no codec reads the extension %s"},
    {"像素数据不完整", "the pixel data is short"},
    {"纹理不能使用像素格式%s", "a texture cannot take the pixel format %s"},
    {"纹理尺寸过大：%s", "the texture is too large: %s"},
    {"GLTexture::LoadPartFromMemory压缩格式不同！", "the compressed formats differ"},
    {"OpenGL ES不支持%s模式！", "OpenGL ES does not support %s"},
    {"OpenGL ES不支持！", "OpenGL ES does not support it"},
    {"%s 已经注册了编辑码器", "a codec for %s is registered already"},
    {"打包到 %s 失败", "cannot pack pixels to %s"},
    {"解包 %s 失败", "cannot unpack pixels of %s"},
    {"PixelUtil::BulkPixelConversion格式不匹配", "the pixel formats do not match"},
    // Fonts.
    {"初始化FreeType库失败！", "FreeType does not start"},
    {"字体文件不包含或无法使用一个Unicode字形映射表！", "the font has no Unicode character map it can use"},
    {"不支持的像素模式(pixel mode)！", "a pixel mode of glyphs the engine does not take"},
    {"ArtFont子节点非法！", "a child element ArtFont does not know"},
    // User interface files.
    {"Storyboard没有写Name属性", "a Storyboard without Name"},
    // The loader reads P1 and P2, whatever these texts name.
    {"Storyboard的KeyFrame节点没有KeySplineP1属性",
     "a Spline KeyFrame without the attribute P1, which gives its first control point"},
    {"Storyboard的KeyFrame节点没有KeySplineP2属性",
     "a Spline KeyFrame without the attribute P2, which gives its second control point"},
    {"Storyboard的%s子节点没有%s属性", "a %s element of a Storyboard without %s"},
    {"Storyboard的%s节点没有%s属性", "a %s element of a Storyboard without %s"},
    {"RichTextBox.Paragraph子节点的类型为空！", "a child of a RichTextBox paragraph without a type"},
    {"RichTextBox.Paragraph.%s时%s属性不存在！", "an %s of a RichTextBox paragraph without %s"},
    {"RichTextBox子节点非法！", "a child element RichTextBox does not know"},
    {"ScrollBar.InnerControl子节点的Name属性没有找到！", "an InnerControl child of ScrollBar without Name"},
    {"%s.InnerControl子节点的类型为空！", "an InnerControl child of %s without a type"},
    {"无法识别的%s.InnerControl的子节点！", "an InnerControl child %s does not know"},
    {"InnerControl的子节点类型不是StackPanel!", "an InnerControl child that is no StackPanel"},
    {"%s节点没有%s属性", "%s has no attribute %s"},
    {"无法识别的画刷类型", "an unknown kind of brush"},
    {"无法识别的资源类型", "an unknown kind of resource"},
    {"无法识别的UISystem子节点", "a child element UISystem does not know"},
    {"加载资源文件时失败，某Style出错", "loading the resource file stopped at a Style"},
    {"Style加载时期望的Style关键字没有出现！", "a style file holds something other than Style elements"},
    {"事件的Name属性没有找到", "an Event without Name"},
    {"事件的Subscriber属性没有找到", "an Event without Subscriber"},
    {"控件树的层数超过了上限：%s", "the control tree would be deeper than %s levels"},
    {"界面XML的控件嵌套层数超过了上限：%s", "the layout nests controls deeper than %s levels"},
    {"VisualManager::ChangeControlUID中控件UID和控件不匹配！UID为：%s控件Name为：%s",
     "the UID %s belongs to another control than %s"},
    {"控件改UID时重复！UID为：%s", "the UID %s is taken"},
    {"无法识别的系统按键类型", "an unknown system key"},
    {"字体对齐方式非法", "a text alignment a text box does not take"},
    {"StackPanel的m_Orientation参数非法！", "a StackPanel orientation out of range"},
    // Styles.
    {"样式增加控件信息时出错，可能是重名，属性名为：%s", "a style gives the property %s twice"},
    {"Triggers的子节点不为Trigger！", "a child of Triggers that is no Trigger"},
    {"Trigger的子节点无法识别！", "a child element Trigger does not know"},
    {"Conditions的子节点无法识别！", "a child element Conditions does not know"},
    {"Condition的%s属性不存在！", "a Condition without %s"},
    {"Setters的子节点无法识别！", "a child element Setters does not know"},
    {"Setters的%s属性不存在！", "a Setter without %s"},
    {"样式没有Name属性！", "a Style without Name"},
    {"样式没有TargetType属性！", "a Style without TargetType"},
    {"样式的应用类型不匹配！", "the style is for another class of control"},
    {"没有找到要取消的样式实例！", "no such style instance to cancel"},
    {"StyleInstance::Apply中发现子控件%s已经不存在了！", "the style's child control %s is gone"},
    {"StyleInstance::Trigger中发现子控件%s已经不存在了！", "the style's child control %s is gone"},
    {"样式的应用嵌套过深，已停止：%s", "styles applied within styles too deeply: stopped at %s"},
    // Scenes and loading.
    {"加载tileset时失败", "a tileset does not load"},
    {"加载Layer时失败，某Font出错", "a layer does not load"},
    {"地图图块过多，顶点超过上限", "the map has more tiles than its vertices can hold"},
    {"加载%s时没有找到对应的Armature文件！", "no armature files found for %s"},
};

// What ends a name written before a design text: a blank, a bracket, or a
// character that is no ASCII (the design text's own).
bool EndsName(char c) { return c == ' ' || c == '\t' || c == '(' || static_cast<unsigned char>(c) >= 0x80; }

// Where the gloss's design text stands in the line: the span and the texts
// of its "%s" in order. A leading "%s" takes the name just before the text
// (see EndsName), a trailing one the rest of the line.
bool Match(std::string_view line, std::string_view design, size_t& begin, size_t& end,
           std::vector<std::string_view>& names) {
  // Splits the design into the literal text around its "%s". A design that starts with "%s" gives
  // an empty first piece and one that ends with it an empty last piece; the code below tells
  // leading and trailing names by these.
  std::vector<std::string_view> pieces;
  for (size_t at = 0;;) {
    const size_t mark = design.find("%s", at);
    pieces.push_back(design.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
    if (mark == std::string_view::npos) break;
    at = mark + 2;
  }
  // Callers reuse one vector for the whole table, so names from an earlier attempt must go.
  names.clear();
  // The first literal piece places the match.
  size_t first = 0;
  while (first < pieces.size() && pieces[first].empty()) ++first;
  // A design that is empty or nothing but "%s" has no literal text to look for and matches
  // nothing.
  if (first == pieces.size()) return false;
  for (size_t from = 0;; ++from) {
    const size_t found = line.find(pieces[first], from);
    if (found == std::string_view::npos) return false;
    from = found;
    // A leading name: the word before the first piece.
    begin = found;
    // In "error: a.png文件不存在！" the piece "文件不存在！" is found at byte 12, and walking back stops at
    // the blank, so begin is 7 and the name is "a.png".
    if (first > 0) {
      while (begin > 0 && !EndsName(line[begin - 1])) --begin;
      // No name stands before this occurrence, so the search goes on one byte further. Nothing has
      // been added to names yet, so the next round starts clean.
      if (begin == found) continue;
      names.push_back(line.substr(begin, found - begin));
    }
    size_t at = found + pieces[first].size();
    bool fits = true;
    for (size_t i = first + 1; i < pieces.size() && fits; ++i) {
      // Past the first literal piece, an empty one can only come from a trailing "%s", as no
      // design in the table has two "%s" side by side.
      if (pieces[i].empty()) {
        // A trailing name: the rest of the line.
        names.push_back(line.substr(at));
        at = line.size();
        continue;
      }
      // The nearest occurrence is taken, so a name in the middle is the shortest text that lets
      // the next piece follow.
      const size_t next = line.find(pieces[i], at);
      if (next == std::string_view::npos) {
        fits = false;
        break;
      }
      names.push_back(line.substr(at, next - at));
      at = next + pieces[i].size();
    }
    // Trying a later occurrence of the first piece would not help: a piece missing from the rest
    // of the line here is missing from any shorter rest too.
    if (!fits) return false;
    end = at;
    return true;
  }
}

// "cannot decode %s: %s" with the names "a.png" and "bad data" gives "cannot decode a.png: bad
// data". A "%s" without a name left becomes nothing, and surplus names are ignored. Inserted names
// are not scanned again, so a "%s" inside a name stays as it is.
std::string Fill(const char* english, const std::vector<std::string_view>& names) {
  std::string out;
  size_t next = 0;
  for (const char* p = english; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (next < names.size()) out += names[next++];
      ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

// Whether the line carries the gloss's English after the design text
// already (a caught error text raised again, a report of one). A trailing
// name took the rest of the line, the English with it: the English is
// then sought at the name's end, made from the name before it.
bool CarriesEnglish(std::string_view line, size_t end, const Gloss& gloss, std::vector<std::string_view> names) {
  const std::string_view design(gloss.design);
  const bool trailing = design.size() >= 2 && design.substr(design.size() - 2) == "%s" && !names.empty();
  if (!trailing) {
    const std::string english = " (" + Fill(gloss.english, names) + ")";
    // Match leaves end no greater than the line's length, so substr cannot throw. A rest shorter
    // than the English simply compares unequal.
    return line.substr(end, english.size()) == english;
  }
  const std::string_view name = names.back();
  // For the design "纹理尺寸过大：%s" the name may be "9000 (the texture is too large: 9000)". Cutting at
  // " (" leaves "9000", whose English equals the part cut off, so the line has it already. Each "
  // (" is tried from the right, because the real name may contain one itself. At position 0 the
  // loop must end: at - 1 would wrap round to npos and start the search from the end again.
  for (size_t at = name.rfind(" ("); at != std::string_view::npos; at = at ? name.rfind(" (", at - 1) : std::string_view::npos) {
    names.back() = name.substr(0, at);
    if (name.substr(at) == " (" + Fill(gloss.english, names) + ")") return true;
  }
  return false;
}

std::string LineWithEnglish(std::string_view line) {
  // A warning is English already, whatever design text it quotes.
  if (line.find("warning: ") != std::string_view::npos) return std::string(line);
  bool designText = false;
  // In UTF-8 a byte of 0xE0 or more starts a character of three or four bytes, as the Chinese ones
  // are. Each design in the table has such a character, so a line without one cannot match and
  // skips the whole table. A new design in plain ASCII would never be found here.
  for (char c : line) designText = designText || static_cast<unsigned char>(c) >= 0xE0;
  if (designText) {
    std::vector<std::string_view> names;
    for (const Gloss& gloss : kGlosses) {
      size_t begin = 0;
      size_t end = 0;
      if (!Match(line, gloss.design, begin, end, names)) continue;
      // The line is returned as it stands and no later entry is tried, so text that passes through
      // here again does not gather a second copy of the English.
      if (CarriesEnglish(line, end, gloss, names)) return std::string(line);
      // The English goes in right after the matched text and the rest of the line follows it:
      // "加载tileset时失败: map1" becomes "加载tileset时失败 (a tileset does not load): map1". Only one
      // entry is applied to a line.
      return std::string(line.substr(0, end)) + " (" + Fill(gloss.english, names) + ")" +
             std::string(line.substr(end));
    }
  }
  return std::string(line);
}

}  // namespace

// Text around the match is dropped: "a.png文件不存在！" gives "a.png not found". The text is searched as
// a whole, not by lines, so a trailing name also takes in any lines that follow. A text no entry
// matches comes back unchanged.
std::string EnglishOf(const std::string& text) {
  std::vector<std::string_view> names;
  for (const Gloss& gloss : kGlosses) {
    size_t begin = 0;
    size_t end = 0;
    if (Match(text, gloss.design, begin, end, names)) return Fill(gloss.english, names);
  }
  return text;
}

std::string WithEnglish(const std::string& text) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find('\n', at);
    // Handling each line by itself keeps a trailing name from running past its line break, so the
    // English lands on the line it belongs to. If the text ends in a line break, the last piece is
    // empty and adds nothing, and the break is kept.
    out += LineWithEnglish(std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    out += '\n';
    at = end + 1;
  }
}

}  // namespace Corvane
