#include "GlimmetUIDocument.h"

#include <tinyxml.h>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "XmlGuard.h"

namespace Glimmet {

namespace {

const char kTooLarge[] = ": the file is larger than the most an interface file may be (";
const char kBytesClose[] = " bytes)";
const char kUnread[] = ": the file did not read whole";
const char kRejected[] = ": not a well-formed XML text: ";
const char kAtRow[] = " at row ";
const char kColumn[] = ", column ";
const char kNoElement[] = ": the XML text holds no element";

}  // namespace

bool ReadUIFile(const std::string& workingPath, const std::string& file, std::string& text) {
  text.clear();
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  if (!files) return false;
  const std::string path = workingPath + file;
  int64_t size = -1;
  if (files->ReadWholeFile(path, text, kUIDocumentMaxBytes, &size)) return true;
  text.clear();
  if (size > kUIDocumentMaxBytes)
    Corvane::PrintErrorLine(path + kTooLarge + Corvane::Converter::Int642String(kUIDocumentMaxBytes) + kBytesClose);
  else if (size >= 0)
    Corvane::PrintErrorLine(path + kUnread);
  return false;
}

TiXmlElement* ParseUIDocument(TiXmlDocument& document, const char* text, size_t size, const std::string& what) {
  XmlLimits limits;
  limits.m_MaxDepth = kUIDocumentMaxDepth;
  limits.m_MaxBytes = size_t(kUIDocumentMaxBytes);
  std::string why;
  if (!text) {
    text = "";
    size = 0;
  }
  if (ParseXml(document, text, size, limits, &why) != XmlParseStatus::Parsed) {
    Corvane::PrintErrorLine(what + ": " + why);
    return nullptr;
  }
  if (document.Error()) {
    Corvane::PrintErrorLine(what + kRejected + document.ErrorDesc() + kAtRow +
                            Corvane::Converter::Int2String(document.ErrorRow()) + kColumn +
                            Corvane::Converter::Int2String(document.ErrorCol()));
    return nullptr;
  }
  TiXmlElement* root = document.FirstChildElement();
  if (!root) Corvane::PrintErrorLine(what + kNoElement);
  return root;
}

}  // namespace Glimmet
