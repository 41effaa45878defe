// Every fenced block of README.md and docs/ is one a test runs or checks:
// the guard below names, page by page and kind by kind, the test that takes
// each block, and fails on a block nobody takes. The kinds without a test of
// their own elsewhere are checked here: the engine's C++ shown in the
// developer guides is the engine's own code, and the commands they show
// name scripts, targets and tests that exist.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace DocSnippets {

const std::string kRoot = ENGINE_SOURCE_DIR;

// Who takes the blocks of one kind on one page.
struct Claim {
  const char* page;
  const char* language;
  const char* test;
};
const Claim kClaims[] = {
    {"README.md", "sh", "DocSnippets.EveryCommandNamesAScriptTargetAndTestThatExist"},
    {"docs/DEVELOPING.md", "sh", "DocSnippets.EveryCommandNamesAScriptTargetAndTestThatExist"},
    {"docs/DEVELOPING.md", "cpp", "DocSnippets.TheGuidesCppIsTheEnginesOwnCode (and ControlRecipe.*)"},
    {"docs/SCRIPT_BINDINGS.md", "cpp", "DocSnippets.TheGuidesCppIsTheEnginesOwnCode"},
    {"docs/SCRIPT_BINDINGS.md", "lua", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/GETTING_STARTED.md", "sh", "ClientProcessTest.RunShRunsEveryCommandOfGettingStarted"},
    {"docs/GETTING_STARTED.md", "lua", "GettingStarted.EveryLuaOrTextSnippetIsTheTemplatesOwnOrRunsElsewhere"},
    {"docs/GETTING_STARTED.md", "text", "GettingStarted.EveryLuaOrTextSnippetIsTheTemplatesOwnOrRunsElsewhere"},
    {"docs/TABLES.md", "text", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/TABLES.md", "lua", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/THINGS_TO_KNOW.md", "lua", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/THINGS_TO_KNOW.md", "text", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/ASSETS.md", "lua", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/ASSETS.md", "text", "ClientProcessTest.ThePagesScriptsRunInTheClientAndPrintWhatTheySay"},
    {"docs/NETWORK.md", "lua",
     "ClientProcessTest.TheNetworkPagesServerAndGameTalkAsThePageSays (its \"lua game\"s: "
     "ClientProcessTest.TheNetworkPagesHttpGameTellsEachAnswerFromAnErrorAsThePageSays and "
     "ClientProcessTest.TheNetworkPagesDownloadGameResumesACutFileAsThePageSays)"},
    {"docs/NETWORK.md", "python", "ClientProcessTest.TheNetworkPagesServerAndGameTalkAsThePageSays"},
    {"docs/NETWORK.md", "text", "ClientProcessTest.TheNetworkPagesServerAndGameTalkAsThePageSays"},
    {"docs/LAYOUT_FILES.md", "xml", "LayoutFilesDocTest.* (test_Glimmet)"},
    {"docs/LAYOUT_FILES.md", "lua", "LayoutFilesDocTest.* (test_Glimmet)"},
};

// README.md and every page below docs/, as paths from the source root.
std::vector<std::string> Pages() {
  std::vector<std::string> pages = {"README.md"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + "/docs"))
    if (entry.path().extension() == ".md")
      pages.push_back(std::filesystem::relative(entry.path(), kRoot).string());
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::vector<EngineTest::DocSnippet> Blocks(const std::string& page, const std::string& language) {
  std::vector<EngineTest::DocSnippet> blocks;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(kRoot + "/" + page))
    if (snippet.language == language) blocks.push_back(snippet);
  return blocks;
}

TEST(DocSnippets, EveryBlockOfEveryPageIsOneATestTakes) {
  int blocks = 0;
  for (const std::string& page : Pages()) {
    for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(kRoot + "/" + page)) {
      ++blocks;
      const bool claimed = std::any_of(std::begin(kClaims), std::end(kClaims), [&](const Claim& claim) {
        return page == claim.page && snippet.language == claim.language;
      });
      EXPECT_TRUE(claimed) << page << " line " << snippet.line << ": a \"" << snippet.language
                           << "\" block that no test takes; run it in a test and name that test in kClaims";
    }
  }
  EXPECT_GT(blocks, 40);
}

// A line of C++ as code: its comment (outside a string) and the spaces
// around it taken off.
std::string Code(const std::string& line) {
  bool quoted = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
    if (!quoted && line.compare(i, 2, "//") == 0) {
      end = i;
      break;
    }
  }
  const size_t first = line.find_first_not_of(' ');
  const size_t last = line.find_last_not_of(' ', end == 0 ? 0 : end - 1);
  return first == std::string::npos || first >= end || last == std::string::npos ? std::string()
                                                                                  : line.substr(first, last - first + 1);
}

// The lines of code of a text, blank and comment-only lines left out.
std::vector<std::string> CodeLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!Code(line).empty()) lines.push_back(Code(line));
  return lines;
}

// A C++ block's code in pieces that a "// ..." line parts: each piece is a
// run of lines of one source file, and the pieces come in the file's order.
std::vector<std::vector<std::string>> Pieces(const std::string& text) {
  std::vector<std::vector<std::string>> pieces(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.substr(first) == "// ...") {
      pieces.emplace_back();
    } else if (!Code(line).empty()) {
      pieces.back().push_back(Code(line));
    }
  }
  return pieces;
}

bool Quotes(const std::vector<std::string>& source, const std::vector<std::vector<std::string>>& pieces) {
  auto at = source.begin();
  for (const std::vector<std::string>& piece : pieces) {
    if (piece.empty()) continue;
    at = std::search(at, source.end(), piece.begin(), piece.end());
    if (at == source.end()) return false;
    at += std::ptrdiff_t(piece.size());
  }
  return true;
}

TEST(DocSnippets, TheGuidesCppIsTheEnginesOwnCode) {
  std::vector<std::vector<std::string>> sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + "/src"))
    if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
      sources.push_back(CodeLines(EngineTest::ReadFile(entry.path().string())));
  int shown = 0;
  for (const char* page : {"docs/DEVELOPING.md", "docs/SCRIPT_BINDINGS.md"}) {
    for (const EngineTest::DocSnippet& snippet : Blocks(page, "cpp")) {
      ++shown;
      const auto pieces = Pieces(snippet.text);
      EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const auto& source) { return Quotes(source, pieces); }))
          << page << " line " << snippet.line << ": not the engine's code as it stands:\n" << snippet.text;
    }
  }
  EXPECT_GT(shown, 10);
}

// The commands of the guides' synopses: every script they name is there
// and executable, every build target and binary is one the build makes,
// and every test filter picks tests.
TEST(DocSnippets, EveryCommandNamesAScriptTargetAndTestThatExist) {
  int commands = 0;
  for (const char* page : {"README.md", "docs/DEVELOPING.md"}) {
    for (const EngineTest::DocSnippet& snippet : Blocks(page, "sh")) {
      std::istringstream lines(snippet.text);
      for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find(" #"));
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        ++commands;
        SCOPED_TRACE(std::string(page) + ": " + line);
        std::smatch match;
        if (std::regex_search(line, match, std::regex("^(scripts/[a-z_-]+\\.sh)"))) {
          struct stat info {};
          EXPECT_EQ(stat((kRoot + "/" + match[1].str()).c_str(), &info), 0);
          EXPECT_TRUE(info.st_mode & S_IXUSR) << match[1] << " is not executable";
        } else if (std::regex_search(line, match, std::regex("--target ([A-Za-z_]+)"))) {
          EXPECT_TRUE(std::filesystem::exists(std::string(ENGINE_BUILD_DIR) + "/bin/" + match[1].str()));
        } else if (std::regex_search(line, match, std::regex("build/bin/([A-Za-z_]+)(?: --gtest_filter='([^']+)')?"))) {
          const std::string binary = std::string(ENGINE_BUILD_DIR) + "/bin/" + match[1].str();
          ASSERT_TRUE(std::filesystem::exists(binary));
          if (match[2].matched) {
            const std::string list = binary + " --gtest_list_tests --gtest_filter='" + match[2].str() + "'";
            std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(list.c_str(), "r"), pclose);
            ASSERT_TRUE(pipe);
            std::string listed;
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) listed.append(buffer, n);
            EXPECT_NE(listed.find("\n  "), std::string::npos) << "the filter picks no test:\n" << listed;
          }
        } else {
          EXPECT_NE(line.find("cmake -S . -B build"), std::string::npos) << "a command this test does not know";
        }
      }
    }
  }
  EXPECT_GE(commands, 8);
}

// Every switch the client, the sample game, run.sh and screenshot.sh read
// from the environment is in the table of switches.
TEST(DocSnippets, EverySwitchThePlayerSideReadsIsListed) {
  const std::string page = EngineTest::ReadFile(kRoot + "/docs/THINGS_TO_KNOW.md");
  const size_t table = page.find("\n## Switches\n");
  ASSERT_NE(table, std::string::npos);
  const std::string switches = page.substr(table, page.find("\n## ", table + 1) - table);
  std::set<std::string> read;
  const auto collect = [&](const std::string& text, const std::regex& pattern) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
      read.insert((*it)[1].str());
  };
  for (const char* folder : {"/src", "/samples"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".cpp" || extension == ".h") {
        collect(EngineTest::ReadFile(entry.path().string()), std::regex("getenv\\(\"([A-Z_]+)\"\\)"));
      } else if (extension == ".lua") {
        collect(EngineTest::ReadFile(entry.path().string()), std::regex("os\\.getenv\\(\"([A-Z_]+)\"\\)"));
      }
    }
  for (const char* script : {"/scripts/run.sh", "/scripts/screenshot.sh", "/scripts/lib/common.sh"})
    collect(EngineTest::ReadFile(kRoot + script), std::regex("\\$\\{([A-Z][A-Z_]+):?-"));
  EXPECT_TRUE(read.count("ENGINE_NO_MESSAGE_BOX") && read.count("HELLO_PAGE"));
  for (const std::string& name : read)
    EXPECT_NE(switches.find("`" + name), std::string::npos) << name << " is read but not in the table of switches";
}

// The headings of a page outside its fenced blocks: "## Keys" is {2, "Keys"}.
struct Heading {
  size_t level;
  std::string text;
};

// A line that opens or closes a fenced block.
bool IsFence(const std::string& line) {
  const size_t indent = line.find_first_not_of(' ');
  return indent != std::string::npos && line.compare(indent, 3, "```") == 0;
}

std::vector<Heading> Headings(const std::string& page) {
  std::vector<Heading> headings;
  std::istringstream lines(EngineTest::ReadFile(kRoot + "/" + page));
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    if (IsFence(line)) fenced = !fenced;
    const size_t level = line.find_first_not_of('#');
    if (!fenced && level > 0 && level != std::string::npos && line[level] == ' ')
      headings.push_back({level, line.substr(level + 1)});
  }
  return headings;
}

// The anchor a Markdown renderer gives a heading: lower case, with every
// character but letters, digits, spaces, '-' and '_' dropped and the spaces
// made '-' (bytes of characters beyond ASCII kept).
std::string HeadingAnchor(const std::string& text) {
  std::string anchor;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ') anchor += '-';
    else if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80) anchor += char(std::tolower(u));
  }
  return anchor;
}

// The anchors of a page's headings; a repeated one gets "-1", "-2" ... as
// renderers number them.
std::set<std::string> Anchors(const std::string& page) {
  std::set<std::string> anchors;
  for (const Heading& heading : Headings(page)) {
    const std::string anchor = HeadingAnchor(heading.text);
    std::string free = anchor;
    for (int n = 1; anchors.count(free); ++n) free = anchor + "-" + std::to_string(n);
    anchors.insert(free);
  }
  return anchors;
}

// THINGS_TO_KNOW.md opens with a list of its sections, one line each, a
// "###" part indented under its "##": a section added without its line
// (or a line left when its section went or was renamed) fails here.
TEST(DocSnippets, ThingsToKnowListsEverySectionAtItsTop) {
  const std::string page = "docs/THINGS_TO_KNOW.md";
  std::vector<std::string> wanted;
  for (const Heading& heading : Headings(page))
    if (heading.level == 2 || heading.level == 3)
      wanted.push_back(std::string(heading.level == 3 ? "  " : "") + "- [" + heading.text + "](#" +
                       HeadingAnchor(heading.text) + ")");
  ASSERT_GT(wanted.size(), 20u);
  const std::string text = EngineTest::ReadFile(kRoot + "/" + page);
  std::vector<std::string> listed;
  std::istringstream top(text.substr(0, text.find("\n## ")));
  for (std::string line; std::getline(top, line);)
    if (line.rfind("- [", 0) == 0 || line.rfind("  - [", 0) == 0) listed.push_back(line);
  for (const std::string& line : wanted)
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), line) != listed.end())
        << "a section not in the list at the top of " << page << "; add the line\n" << line;
  for (const std::string& line : listed)
    EXPECT_TRUE(std::find(wanted.begin(), wanted.end(), line) != wanted.end())
        << "a line of the list at the top of " << page << " that names no section:\n" << line;
  if (HasFailure()) return;
  for (size_t i = 0; i < wanted.size(); ++i)
    ASSERT_EQ(listed[i], wanted[i]) << "the list at the top of " << page << " is not in the page's order";
}

// Every link of README.md and docs/ to a page of its own or to a heading
// leads somewhere: the page is there, and so is a heading of that anchor.
TEST(DocSnippets, EveryLinkBetweenThePagesLeadsToAHeadingThatIsThere) {
  const std::regex link("\\]\\(([^)\\s]+)\\)");
  int links = 0;
  for (const std::string& page : Pages()) {
    std::istringstream lines(EngineTest::ReadFile(kRoot + "/" + page));
    bool fenced = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (IsFence(line)) fenced = !fenced;
      if (fenced) continue;
      // Code spans show text, not links.
      const std::string prose = std::regex_replace(line, std::regex("`[^`]*`"), "");
      for (auto it = std::sregex_iterator(prose.begin(), prose.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1].str();
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        ++links;
        SCOPED_TRACE(page + " line " + std::to_string(number) + ": " + target);
        const size_t hash = target.find('#');
        const std::string file = target.substr(0, hash);
        const std::string linked =
            file.empty() ? page
                         : std::filesystem::path(page).parent_path().append(file).lexically_normal().string();
        ASSERT_TRUE(std::filesystem::exists(kRoot + "/" + linked)) << "no such file";
        if (hash == std::string::npos) continue;
        EXPECT_EQ(std::filesystem::path(linked).extension(), ".md");
        EXPECT_TRUE(Anchors(linked).count(target.substr(hash + 1))) << "no heading of that anchor in " << linked;
      }
    }
  }
  EXPECT_GT(links, 50);
}

}  // namespace DocSnippets
