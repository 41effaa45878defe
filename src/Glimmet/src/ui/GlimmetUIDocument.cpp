/*
 * Takes interface XML from bytes to a TinyXML tree, and readies a tree for saving. A loader gets
 * the bytes from ReadUIFile and passes them to ParseUIDocument, which settles the encoding,
 * converts to UTF-8 and only then parses under the size and depth limits. The functions share no
 * state, and failure is reported as false or null.
 */
#include "GlimmetUIDocument.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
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
const char kReplaced[] = " bytes that are neither UTF-8 nor GBK, read as U+FFFD";

// The encoding the text's declaration names, lower-cased; "" without one.
std::string DeclaredEncoding(const std::string& text) {
  size_t at = Corvane::StringUtil::ByteOrderMarkLength(text);
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // An empty or all-blank text stops here too: comparing at the very end matches nothing.
  if (text.compare(at, 5, "<?xml") != 0) return std::string();
  const size_t end = text.find("?>", at);
  // Only a hit before "?>" counts. In `<?xml version="1.0"?><a encoding="gbk"/>` the word belongs
  // to an element, so the text declares nothing.
  const size_t name = text.find("encoding", at);
  if (end == std::string::npos || name == std::string::npos || name > end) return std::string();
  const size_t quote = text.find_first_of("\"'", name);
  if (quote == std::string::npos || quote > end) return std::string();
  // The value ends at the same kind of quote that opened it; `encoding="GBK"` gives "gbk".
  const size_t close = text.find(text[quote], quote + 1);
  if (close == std::string::npos || close > end) return std::string();
  std::string encoding = text.substr(quote + 1, close - quote - 1);
  Corvane::StringUtil::ToLower(encoding);
  return encoding;
}

// The text as UTF-8, by its declaration or, without one, by what it holds.
std::string AsUtf8(const char* text, size_t size, const std::string& what) {
  const std::string bytes(text, size);
  const std::string declared = DeclaredEncoding(bytes);
  // Any other declared name, such as "big5", is handled as if nothing were declared.
  const bool gbk = declared == "gbk" || declared == "gb2312" || declared == "cp936";
  const bool declaredUtf8 = declared == "utf-8" || declared == "utf8";
  size_t replaced = 0;
  std::string utf8;
  // The count doubles as the test for UTF-8. The undeclared bytes C4 E3 are malformed as UTF-8, so
  // the count is above 0 and the text is converted from GBK instead.
  if (!gbk) utf8 = Corvane::StringUtil::RepairUtf8(bytes, &replaced);
  // A text that declares nothing and is not UTF-8 is in the legacy page.
  if (gbk || (replaced > 0 && !declaredUtf8))
    utf8 = Corvane::Converter::ToUtf8(bytes, Corvane::Converter::CP_GBK, &replaced);
  if (replaced > 0) Corvane::PrintErrorLine(what + ": " + Corvane::Converter::UInt642String(replaced) + kReplaced);
  return utf8;
}

}  // namespace

bool ReadUIFile(const std::string& workingPath, const std::string& file, std::string& text, const char* kind) {
  text.clear();
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  if (!files) return false;
  const std::string path = workingPath + file;
  // Stays -1 unless the read reports a size, which tells the failures apart below: -1 is a file
  // that did not open, 33554433 is one byte too large, and a smaller size means the read broke
  // off.
  int64_t size = -1;
  if (files->ReadWholeFile(path, text, kUIDocumentMaxBytes, &size)) return true;
  text.clear();
  if (size > kUIDocumentMaxBytes)
    Corvane::PrintErrorLine(path + kTooLarge + Corvane::Converter::Int642String(kUIDocumentMaxBytes) + kBytesClose);
  else if (size >= 0)
    Corvane::PrintErrorLine(path + kUnread);
  else if (kind) {
    Corvane::NameWarning warning(kind, file);
    if (warning.IsDue()) warning.Write("looked for as " + path);
  }
  return false;
}

TiXmlElement* ParseUIDocument(TiXmlDocument& document, const char* text, size_t size, const std::string& what) {
  XmlLimits limits;
  limits.m_MaxDepth = kUIDocumentMaxDepth;
  limits.m_MaxBytes = size_t(kUIDocumentMaxBytes);
  limits.m_Utf8 = true;
  // Loaders name where a node they skip or cannot read stands.
  limits.m_Places = true;
  std::string why;
  if (!text) {
    text = "";
    size = 0;
  }
  // Cut at the first 0 byte, as the parse would.
  const void* end = std::memchr(text, 0, size);
  if (end) size = size_t(static_cast<const char*>(end) - text);
  // Refused before anything is converted: the parse refuses it anyway.
  if (size > limits.m_MaxBytes) {
    // Called only to fill in the reason; the status is ignored because null is returned either
    // way.
    ParseXml(document, text, size, limits, &why);
    Corvane::PrintErrorLine(what + ": " + why);
    return nullptr;
  }
  const std::string utf8 = AsUtf8(text, size, what);
  // The limit applies again to the converted text, which can be longer: 24 MiB of two-byte GBK
  // characters become 36 MiB of UTF-8. Parsed does not yet mean well-formed, so TinyXML's own
  // error is checked next.
  if (ParseXml(document, utf8.c_str(), utf8.size(), limits, &why) != XmlParseStatus::Parsed) {
    Corvane::PrintErrorLine(what + ": " + why);
    return nullptr;
  }
  if (document.Error()) {
    Corvane::PrintErrorLine(what + kRejected + document.ErrorDesc() + kAtRow +
                            Corvane::Converter::Int2String(document.ErrorRow()) + kColumn +
                            Corvane::Converter::Int2String(document.ErrorCol()));
    return nullptr;
  }
  // Skips a declaration or comments before the root. The document owns the element, so the pointer
  // is good only while the document lives.
  TiXmlElement* root = document.FirstChildElement();
  if (!root) Corvane::PrintErrorLine(what + kNoElement);
  return root;
}

// Repairs the tree in place, with a list of pending nodes instead of recursion, so depth costs
// heap and not stack. Each node is repaired by itself, so the visiting order does not matter. A
// null root does nothing.
void PrepareUIDocumentForSave(TiXmlNode* root) {
  std::vector<TiXmlNode*> nodes;
  if (root) nodes.push_back(root);
  while (!nodes.empty()) {
    TiXmlNode* node = nodes.back();
    nodes.pop_back();
    if (TiXmlText* text = node->ToText()) {
      text->SetValue(Corvane::StringUtil::RepairUtf8(text->ValueStr()));
    } else if (!node->ToDocument()) {
      // A document node is left out because its value is the file name, not markup.
      node->SetValue(Corvane::StringUtil::RepairUtf8(node->ValueStr()));
    }
    if (TiXmlElement* element = node->ToElement()) {
      for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        a->SetName(Corvane::StringUtil::RepairUtf8(a->NameTStr()));
        a->SetValue(Corvane::StringUtil::RepairUtf8(a->ValueStr()));
      }
    }
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) nodes.push_back(child);
  }
}

}  // namespace Glimmet
