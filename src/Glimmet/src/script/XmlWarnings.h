// Warnings of a document being read (Corvane::Warnings) placed at its
// nodes: a loader that skips what it does not know (an attribute, an
// element, a value that does not read) says so at the row and column of the
// node, within the file a WarningPlace names around the load.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneWarning.h"

class TiXmlBase;
class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

// Places the warnings of this thread at the node while it lives.
class XmlWarningPlace : public Corvane::WarningPlace {
 public:
  explicit XmlWarningPlace(const TiXmlBase* node);
};

// The attribute of that name, to place a warning at it; the element itself
// when it has none.
const TiXmlBase* AttributePlace(const TiXmlElement* element, const char* name);

// Warns of each attribute of the element that `known` lacks: "no attribute
// 'Sise' in Image (did you mean 'Size'?)", placed at the attribute.
void WarnUnknownAttributes(const TiXmlElement* element, std::initializer_list<const char*> known);

// Warns of an element a loader skips: "no element 'Imgaes' in <where>
// (did you mean 'Images'?); it is skipped", placed at the element.
void WarnUnknownElement(const TiXmlElement* element, const std::string& where,
                        std::initializer_list<const char*> known);

// What a loader that stops at an element it does not know says: its
// `message`, then the element's name and, when one of the `known` names is
// near it, that name: "<message>: 'Desktp' (did you mean 'Desktop'?)".
// Thrown inside an XmlWarningPlace of the element, the failure names its
// row and column too.
std::string UnknownElementText(std::string_view message, const TiXmlNode* element,
                               const std::vector<std::string_view>& known);
// The same for a name of another kind, shown after `what`: "<message>:
// <what>'UpButon' (did you mean 'UpButton'?)".
std::string UnknownNameText(std::string_view message, std::string_view what, std::string_view name,
                            const std::vector<std::string_view>& known);

// A copy of the element and everything in it in which every node and
// attribute keeps its row and column (TinyXML's Clone forgets the
// attributes'): a part of a file kept for later, a control template, still
// names where its mistakes stand. The caller owns the copy.
TiXmlElement* CloneWithPlaces(const TiXmlElement& element);

}  // namespace Glimmet
