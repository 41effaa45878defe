// Reading the user interface's XML documents. Scheme, resource and style
// files come from game teams' tools and their texts from scripts: outside
// input. Every loader reads a file through ReadUIFile and parses a text
// through ParseUIDocument, so that a huge file or a deeply nested one is
// refused with a printed reason, never read into memory whole or walked
// until the stack runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

// Far above any real interface file.
constexpr int64_t kUIDocumentMaxBytes = int64_t(32) << 20;
// Element nesting accepted, the root at depth 1: far above any real
// layout, far below what the loaders' recursion can take.
constexpr size_t kUIDocumentMaxDepth = 256;

// Reads the file `workingPath + file` (no separator added: a working path
// ends in "/") whole through the file system: packages, then the disk,
// then the zip archive. False when it does not open: quietly without a
// `kind`, else with a warning naming the file as that kind of file ("scheme
// file"); false with a printed reason when it is larger than
// kUIDocumentMaxBytes (the stream's size is checked before anything is
// read) or does not read whole.
bool ReadUIFile(const std::string& workingPath, const std::string& file, std::string& text,
                const char* kind = nullptr);

// Parses the `size` bytes at `text` (`text[size]` must be 0; the text ends
// at its first 0 byte) into `document` and returns the root: the first
// child of the document that is an element. The document's texts are
// UTF-8: a text that declares UTF-8, or declares nothing and is valid
// UTF-8, is read as UTF-8; one that declares GBK (or GB2312), or declares
// nothing and is not UTF-8, is converted from GBK; bytes valid in neither
// are read as U+FFFD, with a printed reason. Null, with a printed reason,
// for a text longer than kUIDocumentMaxBytes or nested deeper than
// kUIDocumentMaxDepth (refused before TinyXML builds anything), a text
// TinyXML rejects (its error with row and column), and a text without an
// element. `what` names the text in the reason (a file name, "text").
TiXmlElement* ParseUIDocument(TiXmlDocument& document, const char* text, size_t size, const std::string& what);

// Makes a document about to be saved under an "utf-8" declaration read back
// as it stands: every name, attribute value and text is made UTF-8 (a
// malformed sequence, which would swallow the markup after it, becomes
// U+FFFD).
void PrepareUIDocumentForSave(TiXmlNode* root);

}  // namespace Glimmet
