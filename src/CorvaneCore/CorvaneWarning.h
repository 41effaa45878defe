// What a game writer gets to see of a mistake that the engine lets pass: a
// name that names nothing (a control class, a property, an image, a sound
// file...), an attribute of a layout file that no class holds, a value that
// does not read. The call keeps its answer (nil, false, nothing done); the
// log front gets one line that says where the mistake was made:
//
//   main.lua:12: warning: no control class 'MenuIten' (did you mean 'MenuItem'?)
//   ui/shop.xml:7:5: warning: Button has no attribute 'Sise' (did you mean 'Size'?)
//
// The place is the file being read while a WarningPlace says so, else the
// line of the calling script (the binding layer tells it), else none. Each
// line is written once: a mistake made in a frame loop writes one line, not
// one per frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// The known name nearest to a wanted one, for "did you mean": one that
// differs in letter case alone wins over one that is an edit away (a letter
// added, dropped or changed, or two neighbours swapped); among equals the
// first offered. Nothing farther away is offered back, and nothing for an
// empty name.
class NearName {
 public:
  enum class Reach {
    // The case alone or one edit: for a name that must name something (a
    // class, a property asked for by name, a file).
    kEdit,
    // For a name that may well be the game's own (a field a script keeps on
    // an engine object) and is a slip only when it is plainly one: the case
    // alone, or one edit of letters that keeps the first letter, a changed
    // letter only in a known name of five letters or more, and nothing but
    // the case for a known name under four. English words one letter apart
    // ("next" and "Text", "order" and "Border", "tick" and "Pick") and a
    // name with a digit more ("text2") stay apart.
    kSlip,
  };
  explicit NearName(std::string_view wanted, Reach reach = Reach::kEdit) : m_Wanted(wanted), m_Reach(reach) {}
  void Offer(std::string_view known);
  // Empty when no offer was near.
  const std::string& Best() const { return m_Best; }

 private:
  std::string m_Wanted;
  Reach m_Reach;
  std::string m_Best;
  int m_BestRank = 0;  // 0 none, 1 an edit away, 2 the case alone
};

class Warnings {
 public:
  // "main.lua:12": where the script that called into the engine on this
  // thread is now; empty when no script is calling.
  using ScriptLocator = std::string (*)();
  static void SetScriptLocator(ScriptLocator locator);

  // Whether a line keyed `key` is still to be written: true the first time
  // only. After kMaxKeys keys, one line says that further warnings are left
  // out, and nothing is due any more.
  static bool IsDue(const std::string& key);
  // "<place>: warning: <text>" through the log front.
  static void Write(const std::string& text) { WriteAt(Place(), text); }
  static void WriteAt(const std::string& place, const std::string& text);
  // Write, once per place and text.
  static void WriteOnce(const std::string& text);
  // The place a line written now gets: "file:row:column", "file", the
  // calling script's "file:line", or empty.
  static std::string Place();
  // The file being read and the row and column there ("file:row:column",
  // "file"); empty while no WarningPlace names a file.
  static std::string FilePlace();
  // Forgets which lines were written (tests).
  static void Forget();

  static constexpr size_t kMaxKeys = 4096;
};

// The first `few` of `names` and how many more there are, for a line that
// says what a name could have been: "idle, jump, run (and 2 more)";
// "none" for no names.
std::string FewNames(const std::vector<std::string>& names, size_t few = 3);

// A name the game gave that names nothing:
//
//   NameWarning warning("control class", typeName);
//   if (warning.IsDue()) {
//     for (const auto& known : factories) warning.Offer(known.first);
//     warning.Write();
//   }
//
// writes "no control class 'MenuIten' (did you mean 'MenuItem'?)", placed,
// once per place, kind and name.
class NameWarning {
 public:
  // `scope` follows the name ("in Button") and is part of what is written
  // once.
  NameWarning(std::string_view kind, std::string_view name, std::string_view scope = {});
  bool IsDue() const { return m_Due; }
  void Offer(std::string_view known) { m_Near.Offer(known); }
  // `consequence` ends the line ("the empty image stands in").
  void Write(std::string_view consequence = {}) const;

 private:
  std::string m_Place;
  std::string m_Kind;
  std::string m_Name;
  std::string m_Scope;
  NearName m_Near;
  bool m_Due;
};

// While it lives, the warnings of this thread are placed in a file being
// read: the file alone, or a row and column of the innermost file. A row of
// 0 leaves the place at the file.
class WarningPlace {
 public:
  explicit WarningPlace(std::string file);
  WarningPlace(int row, int column);
  ~WarningPlace();
  WarningPlace(const WarningPlace&) = delete;
  WarningPlace& operator=(const WarningPlace&) = delete;

 private:
  friend class Warnings;
  WarningPlace* m_Outer;
  std::string m_File;
  int m_Row = 0;
  int m_Column = 0;
};

}  // namespace Corvane
