// The engine's one exception type: where it was thrown and why, formatted
// once into the report text that the error box shows.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "CorvanePrerequisites.h"

namespace Corvane {

class Exception : public std::exception {
 public:
  // `place`: where in a file being read the failure stands ("ui/a.xml:4:7"),
  // or empty.
  Exception(int line, std::string_view file, const std::string& description, std::string place = {});
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  // The engine's report: its source file and line, then the description.
  const char* what() const noexcept override { return m_Text.c_str(); }
  // The description alone, as it was given.
  std::string GetDescription() const { return m_Text.substr(m_DescriptionAt); }
  const std::string& GetPlace() const { return m_Place; }
  // A script's own failure that the engine carries up (a handler or a
  // render step function that failed), rather than a failure of the
  // engine's: a script that catches it gets the report as it always has,
  // which games read the handler's error out of.
  bool IsScriptFailure() const { return m_ScriptFailure; }
  static Exception ScriptFailure(int line, std::string_view file, const std::string& description);
  // What a reader is told: the place, when there is one, then the
  // description ("ui/a.xml:4:7: <description>").
  std::string PlacedDescription() const;
  // The same with the English of its design text beside it, as the log
  // front writes it: the text a script that catches the failure gets.
  std::string ReadableLine() const;
  // The description of the report an exception's what() gave, when `text`
  // starts with one; else `text` itself.
  static std::string DescriptionOfReport(const std::string& text);

 private:
  std::string m_Text;
  size_t m_DescriptionAt = 0;
  std::string m_Place;
  bool m_ScriptFailure = false;
};

// Writes the description as one line to the log front (standard error,
// and the HTML log while the framework has it on), as the engine does before
// it throws.
void PrintErrorLine(const std::string& description);

// CORVANE_THROW's work: the exception placed in the file being read (the
// innermost WarningPlace that names a file, if any), its placed
// description printed, then thrown.
[[noreturn]] void ThrowPrinted(int line, std::string_view file, const std::string& description);

}  // namespace Corvane

// Throws from the current source file. `line` is the line the report names:
// either __LINE__ or a fixed number that scripts and tests rely on.
#define CORVANE_THROW_AT(line, description) ::Corvane::ThrowPrinted((line), CORVANE_SOURCE_NAME, (description))
#define CORVANE_THROW(description) CORVANE_THROW_AT(__LINE__, description)
// The same without the line on the log front and without a place, for the
// throw sites that are silent (a script error, whose report is written
// where it ends, and whose own text says where it stands).
#define CORVANE_THROW_SILENT_AT(line, description) \
  throw ::Corvane::Exception((line), CORVANE_SOURCE_NAME, (description))
// A script's failure carried up through the engine, silent the same way.
#define CORVANE_THROW_SCRIPT_FAILURE_AT(line, description) \
  throw ::Corvane::Exception::ScriptFailure((line), CORVANE_SOURCE_NAME, (description))
