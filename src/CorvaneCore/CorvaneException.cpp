#include "CorvaneException.h"

#include <cstdio>

namespace Corvane {

Exception::Exception(int line, std::string_view file, const std::string& description) {
  char lineText[32];
  std::snprintf(lineText, sizeof(lineText), "%d", line);
  m_Text.reserve(128 + file.size() + description.size());
  m_Text += "An exception has been thrown!\n";
  m_Text += "File: ";
  m_Text += file;
  m_Text += "\nLine: ";
  m_Text += lineText;
  m_Text += "\n---------------------\nDetails:\n---------------------\n";
  m_Text += "Description: ";
  m_DescriptionAt = m_Text.size();
  m_Text += description;
}

void PrintErrorLine(const std::string& description) {
  std::fwrite(description.data(), 1, description.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace Corvane
