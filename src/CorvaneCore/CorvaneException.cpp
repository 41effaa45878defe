#include "CorvaneException.h"

#include <cstdio>

#include "CorvaneLog.h"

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

void PrintErrorLine(const std::string& description) { LogFront::Write(description); }

}  // namespace Corvane
