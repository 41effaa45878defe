/*
 * Builds the report text once, in the constructor, and notes where the description starts so that
 * it can be cut out again later. ThrowPrinted asks Warnings for the place, logs the placed
 * description and then throws. DescriptionOfReport recovers the description from bare text by
 * looking for the same two heads, so writer and reader share those constants.
 */
#include "CorvaneException.h"

#include <cstdio>
#include <utility>

#include "CorvaneGloss.h"
#include "CorvaneLog.h"
#include "CorvaneWarning.h"

namespace Corvane {

namespace {

constexpr char kReportHead[] = "An exception has been thrown!\n";
constexpr char kDescriptionHead[] = "\n---------------------\nDetails:\n---------------------\nDescription: ";

}  // namespace

Exception::Exception(int line, std::string_view file, const std::string& description, std::string place)
    : m_Place(std::move(place)) {
  char lineText[32];
  std::snprintf(lineText, sizeof(lineText), "%d", line);
  m_Text.reserve(128 + file.size() + description.size());
  m_Text += kReportHead;
  m_Text += "File: ";
  m_Text += file;
  m_Text += "\nLine: ";
  m_Text += lineText;
  m_Text += kDescriptionHead;
  // Taken before the append, so GetDescription returns what follows the head, even when that is
  // empty.
  m_DescriptionAt = m_Text.size();
  m_Text += description;
}

Exception Exception::ScriptFailure(int line, std::string_view file, const std::string& description) {
  Exception failure(line, file, description);
  failure.m_ScriptFailure = true;
  return failure;
}

std::string Exception::DescriptionOfReport(const std::string& text) {
  if (text.compare(0, sizeof(kReportHead) - 1, kReportHead) != 0) return text;
  // The first match counts, so a description that itself quotes a report comes back whole; sizeof
  // minus one leaves out the terminating zero.
  const size_t at = text.find(kDescriptionHead);
  return at == std::string::npos ? text : text.substr(at + sizeof(kDescriptionHead) - 1);
}

std::string Exception::PlacedDescription() const {
  return m_Place.empty() ? GetDescription() : m_Place + ": " + GetDescription();
}

std::string Exception::ReadableLine() const { return WithEnglish(PlacedDescription()); }

void PrintErrorLine(const std::string& description) { LogFront::Write(description); }

void ThrowPrinted(int line, std::string_view file, const std::string& description) {
  Exception exception(line, file, description, Warnings::FilePlace());
  PrintErrorLine(exception.PlacedDescription());
  throw exception;
}

}  // namespace Corvane
