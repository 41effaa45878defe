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
  Exception(int line, std::string_view file, const std::string& description);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  const char* what() const noexcept override { return m_Text.c_str(); }
  // The description alone, as it was given.
  std::string GetDescription() const { return m_Text.substr(m_DescriptionAt); }
  // The description of the report an exception's what() gave, when `text`
  // starts with one; else `text` itself.
  static std::string DescriptionOfReport(const std::string& text);

 private:
  std::string m_Text;
  size_t m_DescriptionAt = 0;
};

// Writes the description as one line to the log front (standard error,
// and the HTML log while the framework has it on), as the engine does before
// it throws.
void PrintErrorLine(const std::string& description);

}  // namespace Corvane

// Throws from the current source file. `line` is the line the report names:
// either __LINE__ or a fixed number that scripts and tests rely on.
#define CORVANE_THROW_AT(line, description)                                        \
  do {                                                                             \
    const std::string corvaneDescription_ = (description);                         \
    ::Corvane::PrintErrorLine(corvaneDescription_);                                \
    throw ::Corvane::Exception((line), CORVANE_SOURCE_NAME, corvaneDescription_);  \
  } while (0)
#define CORVANE_THROW(description) CORVANE_THROW_AT(__LINE__, description)
// The same without the line on the log front, for the throw sites that are
// silent (a script error, whose report is written where it ends).
#define CORVANE_THROW_SILENT_AT(line, description) \
  throw ::Corvane::Exception((line), CORVANE_SOURCE_NAME, (description))
