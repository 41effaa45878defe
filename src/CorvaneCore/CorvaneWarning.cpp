#include "CorvaneWarning.h"

#include <unordered_set>

#include "CorvaneLog.h"
#include "CorvaneMutex.h"
#include "CorvaneNeverDestroyed.h"

namespace Corvane {

namespace {

constexpr char kWarning[] = "warning: ";
constexpr char kLeftOut[] = "warning: more than 4096 different warnings; further ones are left out";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

enum class Edit { kNone, kChanged, kSwapped, kAddedOrDropped };

// How one text is made from the other by one edit: a character added,
// dropped or changed, or two neighbours swapped; kNone when it is not (or
// the texts are equal). `first` gets where the texts part.
Edit OneEdit(const std::string& a, const std::string& b, size_t& first) {
  first = 0;
  if (a.size() == b.size()) {
    while (first < a.size() && a[first] == b[first]) ++first;
    if (first == a.size()) return Edit::kNone;  // equal
    if (a.compare(first + 1, std::string::npos, b, first + 1, std::string::npos) == 0) return Edit::kChanged;
    const bool swapped = first + 1 < a.size() && a[first] == b[first + 1] && a[first + 1] == b[first] &&
                         a.compare(first + 2, std::string::npos, b, first + 2, std::string::npos) == 0;
    return swapped ? Edit::kSwapped : Edit::kNone;
  }
  const std::string& shorter = a.size() < b.size() ? a : b;
  const std::string& longer = a.size() < b.size() ? b : a;
  if (longer.size() != shorter.size() + 1) return Edit::kNone;
  while (first < shorter.size() && shorter[first] == longer[first]) ++first;
  return shorter.compare(first, std::string::npos, longer, first + 1, std::string::npos) == 0 ? Edit::kAddedOrDropped
                                                                                              : Edit::kNone;
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// Whether `edit` of the known name (both lowered), parting at `first`, is
// a plain slip (NearName::Reach::kSlip). A digit or a mark in the edit
// ("text2", "Name_") is a name of the game's own.
bool IsSlip(Edit edit, size_t first, const std::string& known, const std::string& wanted) {
  if (edit == Edit::kNone || first == 0 || known.size() < 4) return false;
  if (edit == Edit::kChanged && known.size() < 5) return false;
  if (edit == Edit::kAddedOrDropped) return IsLetter((known.size() < wanted.size() ? wanted : known)[first]);
  return IsLetter(known[first]) && IsLetter(wanted[first]);
}

struct WrittenLines {
  Mutex lock;
  std::unordered_set<std::string> keys;  // under lock
  bool full = false;                     // under lock
};

// Never destroyed: pool tasks (a sound preload of a missing file) write
// warnings until the process ends, through std::exit's destructors too.
WrittenLines& Written() {
  static NeverDestroyed<WrittenLines> written;
  return written.Get();
}

Warnings::ScriptLocator g_Locator = nullptr;

thread_local WarningPlace* t_Innermost = nullptr;

}  // namespace

// --- near names ---------------------------------------------------------------

void NearName::Offer(std::string_view known) {
  if (m_BestRank == 2 || known.empty() || m_Wanted.empty() || known == m_Wanted) return;
  // Only a name of the wanted one's length, or one more or less, is near
  // it: a long name is not lowered again for every known one.
  if (known.size() + 1 < m_Wanted.size() || m_Wanted.size() + 1 < known.size()) return;
  const std::string lowered = Lowered(known);
  const std::string wanted = Lowered(m_Wanted);
  int rank = 0;
  if (lowered == wanted) {
    rank = 2;
  } else {
    size_t first = 0;
    const Edit edit = OneEdit(lowered, wanted, first);
    if (m_Reach == Reach::kEdit ? edit != Edit::kNone : IsSlip(edit, first, lowered, wanted)) rank = 1;
  }
  if (rank > m_BestRank) {
    m_BestRank = rank;
    m_Best = std::string(known);
  }
}

// --- the front ----------------------------------------------------------------

void Warnings::SetScriptLocator(ScriptLocator locator) { g_Locator = locator; }

bool Warnings::IsDue(const std::string& key) {
  WrittenLines& written = Written();
  bool sayFull = false;
  {
    ScopedLock lock(written.lock);
    if (written.full) return false;
    if (written.keys.size() >= kMaxKeys) {
      written.full = true;
      written.keys.clear();
      sayFull = true;
    } else {
      return written.keys.insert(key).second;
    }
  }
  if (sayFull) LogFront::Write(kLeftOut);
  return false;
}

std::string Warnings::Place() {
  std::string place = FilePlace();
  if (place.empty() && g_Locator) place = g_Locator();
  return place;
}

std::string Warnings::FilePlace() {
  if (const WarningPlace* place = t_Innermost) {
    // The row names a spot of the innermost file that named one.
    for (const WarningPlace* at = place; at; at = at->m_Outer) {
      if (at->m_File.empty()) continue;
      std::string text = at->m_File;
      if (place->m_Row > 0) text += ":" + std::to_string(place->m_Row) + ":" + std::to_string(place->m_Column);
      return text;
    }
  }
  return std::string();
}

void Warnings::WriteAt(const std::string& place, const std::string& text) {
  LogFront::Write(place.empty() ? kWarning + text : place + ": " + kWarning + text);
}

void Warnings::WriteOnce(const std::string& text) {
  const std::string place = Place();
  if (IsDue(place + '\n' + text)) WriteAt(place, text);
}

void Warnings::Forget() {
  WrittenLines& written = Written();
  ScopedLock lock(written.lock);
  written.keys.clear();
  written.full = false;
}

// --- names --------------------------------------------------------------------

std::string FewNames(const std::vector<std::string>& names, size_t few) {
  if (names.empty()) return "none";
  std::string text;
  for (size_t i = 0; i < names.size() && i < few; ++i) {
    if (i) text += ", ";
    text += names[i];
  }
  if (names.size() > few) text += " (and " + std::to_string(names.size() - few) + " more)";
  return text;
}

NameWarning::NameWarning(std::string_view kind, std::string_view name, std::string_view scope)
    : m_Place(Warnings::Place()),
      m_Kind(kind),
      m_Name(name),
      m_Scope(scope),
      m_Near(name),
      m_Due(Warnings::IsDue(m_Place + '\n' + m_Kind + '\n' + m_Name + '\n' + m_Scope)) {}

void NameWarning::Write(std::string_view consequence) const {
  std::string text = "no " + m_Kind + " '" + m_Name + "'";
  if (!m_Scope.empty()) text += " " + m_Scope;
  if (!m_Near.Best().empty()) text += " (did you mean '" + m_Near.Best() + "'?)";
  if (!consequence.empty()) {
    text += "; ";
    text += consequence;
  }
  Warnings::WriteAt(m_Place, text);
}

// --- places -------------------------------------------------------------------

WarningPlace::WarningPlace(std::string file) : m_Outer(t_Innermost), m_File(std::move(file)) { t_Innermost = this; }

WarningPlace::WarningPlace(int row, int column) : m_Outer(t_Innermost), m_Row(row), m_Column(column) {
  t_Innermost = this;
}

WarningPlace::~WarningPlace() { t_Innermost = m_Outer; }

}  // namespace Corvane
