/*
 * Reads an armature folder's two XML documents into shared records and keeps them in maps by name.
 * LoadFile does everything in one call, whereas LoadFileAsync splits the work: a loader reads the
 * texts in Load, then Finish hands them to the manager. Both ways end in LoadTexts, which parses
 * into a temporary ArmatureFolderData and stores it only when the whole folder parsed, so a failed
 * load leaves the maps as they were. The maps and the set of loaded folders share m_Lock, and the
 * getters hand out counted references taken under it.
 */
#include "GlimmetArmatureManager.h"

#include <tinyxml.h>

#include <charconv>
#include <cstring>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneWarning.h"
#include "XmlGuard.h"

namespace Glimmet {

namespace {

constexpr char kTextureCcz[] = "texture.ccz";
constexpr char kTexturePng[] = "texture.png";
constexpr char kTextureXml[] = "texture.xml";
constexpr char kSkeletonXml[] = "skeleton.xml";
constexpr char kArmaturesElement[] = "armatures";
constexpr char kAnimationsElement[] = "animations";

// Tab to carriage return is one run of codes (tab, line feed, vertical tab, form feed, carriage
// return). Unlike std::isspace and std::isdigit, these tests do not depend on the locale and
// accept a negative char.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "%d" in the C locale without sscanf's cost (a folder holds thousands of
// numbers): leading white space, a sign, digits; no digits gives 0. A value
// past the 64-bit range saturates and is then cut to 32 bits, as glibc's
// "%d" does.
int32_t ScanInt(const char* text) {
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint64_t value = 0;
  bool saturated = false;
  for (; IsDigit(*text); ++text) {
    const unsigned digit = unsigned(*text - '0');
    // Tests before multiplying, so value never wraps. Once saturated is set the remaining digits
    // are still walked over but no longer change value.
    if (value > (UINT64_MAX - digit) / 10) saturated = true;
    if (!saturated) value = value * 10 + digit;
  }
  // The negative range reaches one further than the positive one, hence the extra 1.
  const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  if (saturated || value > limit) value = limit;
  // Negates in unsigned arithmetic, where the most negative value has no overflow. The cut keeps
  // the low 32 bits: "4294967297" (2^32 + 1) gives 1, a positive text past 64 bits gives -1 and a
  // negative one gives 0.
  const uint64_t bits = negative ? ~value + 1 : value;
  return int32_t(uint32_t(bits));
}

// "%f" in the C locale: std::from_chars for the common decimal forms, the
// converter's sscanf for what from_chars reads differently (hexadecimal,
// values beyond float's range). No number gives 0.
float ScanReal(const char* text) {
  // Kept from before the white space and sign, because the sscanf fallback reads those itself;
  // passing it the advanced pointer would lose a minus.
  const char* start = text;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // from_chars takes a minus of its own, so without this test "--5" would come out as 5 and "+-5"
  // as -5. "%f" allows a single sign and finds no number in either.
  if (*text == '+' || *text == '-') return 0.0f;
  // from_chars in its default format would stop at the x and report a valid 0.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return Corvane::Converter::String2Real(start);
  float value = 0.0f;
  const auto result = std::from_chars(text, text + std::strlen(text), value);
  // On this error from_chars leaves value untouched, so the 0 it holds says nothing about the
  // text; the fallback decides.
  if (result.ec == std::errc::result_out_of_range) return Corvane::Converter::String2Real(start);
  if (result.ec != std::errc()) return 0.0f;
  return negative ? -value : value;
}

// The three Required readers test that the attribute is present, not that it makes sense: an empty
// name passes, and "abc" read as a number gives 0 and true. When the attribute is absent, out
// keeps its old value.
bool RequiredText(const TiXmlElement* element, const char* name, std::string& out) {
  const char* text = element->Attribute(name);
  if (!text) return false;
  out = text;
  return true;
}

bool RequiredInt(const TiXmlElement* element, const char* name, int32_t& out) {
  const char* text = element->Attribute(name);
  if (!text) return false;
  out = ScanInt(text);
  return true;
}

bool RequiredReal(const TiXmlElement* element, const char* name, float& out) {
  const char* text = element->Attribute(name);
  if (!text) return false;
  out = ScanReal(text);
  return true;
}

// A comment is no part of the data: an exporter or a hand may put one
// anywhere.
const TiXmlNode* SkipComments(const TiXmlNode* node) {
  while (node && node->Type() == TiXmlNode::TINYXML_COMMENT) node = node->NextSibling();
  return node;
}

// Calls `read` on every child of `parent` but comments, which must all be
// elements; false at the first non-element or the first false from `read`.
template <typename Read>
bool ForEachChildElement(const TiXmlElement* parent, Read read) {
  // Comments are skipped both before the first child and after each one, so a comment between two
  // elements does not end the loop or count as a non-element.
  for (const TiXmlNode* node = SkipComments(parent->FirstChild()); node; node = SkipComments(node->NextSibling())) {
    const TiXmlElement* element = node->ToElement();
    // Stops at the first refusal without undoing anything: what read stored for earlier children
    // stays, and the callers pass the false up until the folder's data is dropped.
    if (!element || !read(element)) return false;
  }
  return true;
}

// The document of a text, or false when it is not well-formed XML with a
// root element. Through the guard every outside XML text takes: a document
// nesting too deep is refused instead of exhausting the loader's stack.
bool ParseDocument(TiXmlDocument& document, const std::string& text) {
  // The root is part of the test because ParseTextureXML and ParseFolder use RootElement() without
  // a null check of their own.
  return ParseXml(document, text.data(), text.size()) == XmlParseStatus::Parsed && !document.Error() &&
         document.RootElement();
}

// Frames are most of a skeleton document: their attributes are read in one
// pass over the element's list instead of one search per name.
bool ParseFrame(const TiXmlElement* element, ArmatureFrameData& frame) {
  // dI and dr are the attributes a frame must have. The others may be missing and then keep the
  // defaults of ArmatureFrameData, for example twE = -1, which holds the frame.
  bool hasDisplay = false, hasDuration = false;
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    const std::string& name = attribute->NameTStr();
    const char* value = attribute->Value();
    // Dispatches on the name's length first, so the indexing below stays inside the string and
    // most names need no string comparison. Unknown names fall through and are ignored.
    if (name.size() == 1) {
      switch (name[0]) {
        case 'x':
          frame.x = ScanReal(value);
          break;
        case 'y':
          // The sign is turned here, once, as for kX and kY below: y="5" is stored as -5. Code
          // that uses a frame must not negate it again.
          frame.y = -ScanReal(value);
          break;
        case 'z':
          frame.z = ScanInt(value);
          break;
      }
    } else if (name.size() == 2) {
      const char axis = name[1];
      switch (name[0]) {
        case 'k':
          if (axis == 'X') frame.kX = -ScanReal(value);
          if (axis == 'Y') frame.kY = -ScanReal(value);
          break;
        case 'c':
          if (axis == 'X') frame.cX = ScanReal(value);
          if (axis == 'Y') frame.cY = ScanReal(value);
          break;
        case 'p':
          if (axis == 'X') frame.pX = ScanReal(value);
          if (axis == 'Y') frame.pY = ScanReal(value);
          break;
        case 'd':
          // The comma joins both assignments into the one statement the if governs; with a
          // semicolon the second would run for "dr" too.
          if (axis == 'I') hasDisplay = true, frame.dI = ScanInt(value);
          if (axis == 'r') hasDuration = true, frame.dr = ScanInt(value);
          break;
      }
    } else if (name == "twE") {
      frame.twE = ScanInt(value);
    }
  }
  // The first child that is not a comment is taken as the colour, whatever its tag; children after
  // it are not looked at. A frame without children keeps hasColor false.
  if (const TiXmlNode* first = SkipComments(element->FirstChild())) {
    const TiXmlElement* color = first->ToElement();
    if (!color) return false;
    // Offsets "r", "g", "b", "a" and multipliers "rM" ... "aM", all needed.
    unsigned seen = 0;
    for (const TiXmlAttribute* attribute = color->FirstAttribute(); attribute; attribute = attribute->Next()) {
      const std::string& name = attribute->NameTStr();
      if (name.empty() || name.size() > 2 || (name.size() == 2 && name[1] != 'M')) continue;
      const int channel = name[0] == 'r'   ? ArmatureFrameData::RED
                          : name[0] == 'g' ? ArmatureFrameData::GREEN
                          : name[0] == 'b' ? ArmatureFrameData::BLUE
                          : name[0] == 'a' ? ArmatureFrameData::ALPHA
                                           : -1;
      if (channel < 0) continue;
      const bool multiplier = name.size() == 2;
      // SetByte keeps the low eight bits, so a negative offset is stored in two's complement: "-1"
      // becomes 255, and "256" becomes 0.
      ArmatureFrameData::SetByte(multiplier ? frame.colorMultiplier : frame.colorOffset, channel,
                                 ScanInt(attribute->Value()));
      // Bits 0 to 3 stand for the offsets and 4 to 7 for the multipliers, in channel order: "b"
      // sets bit 2 and "bM" bit 6. Eight different names give 0xFF, and a name that is missing
      // leaves a gap that refuses the frame.
      seen |= 1u << (channel + (multiplier ? 4 : 0));
    }
    if (seen != 0xFFu) return false;
    frame.hasColor = true;
  }
  return hasDisplay && hasDuration;
}

bool ParseMovement(const TiXmlElement* element, ArmatureMovementData& movement) {
  int32_t loop = 0;
  if (!RequiredText(element, "name", movement.name) || !RequiredInt(element, "dr", movement.dr) ||
      !RequiredInt(element, "to", movement.to) || !RequiredInt(element, "drTW", movement.drTW) ||
      !RequiredInt(element, "lp", loop))
    return false;
  // Exactly 1 loops; lp="2" or an unreadable value plays once, though the attribute itself must be
  // there.
  movement.lp = loop == 1;
  return ForEachChildElement(element, [&](const TiXmlElement* boneElement) {
    ArmatureMovementBoneData bone;
    if (!RequiredText(boneElement, "name", bone.name) || !RequiredReal(boneElement, "sc", bone.sc) ||
        !RequiredReal(boneElement, "dl", bone.dl))
      return false;
    const bool framesRead = ForEachChildElement(boneElement, [&](const TiXmlElement* frameElement) {
      // The frame is added first and filled in place, which saves a copy. If ParseFrame refuses
      // it, the half-read frame goes away with the local bone.
      bone.frames.emplace_back();
      return ParseFrame(frameElement, bone.frames.back());
    });
    if (!framesRead) return false;
    const std::string name = bone.name;
    // The key is a copy and the bone moves in whole, its own name included. A second track for the
    // same bone replaces the first; their frames are not joined.
    movement.bones[name] = std::move(bone);
    return true;
  });
}

// The whole document through the file system, within the size limit.
bool ReadDocument(const std::string& path, std::string& text) {
  // Without a file system, reading fails and FileExists below answers false, so a load ends as a
  // plain failure.
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  return files && files->ReadWholeFile(path, text, ArmatureManager::kMaxDocumentBytes);
}

bool FileExists(const std::string& path) {
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  return files && files->IsFileExist(path);
}

}  // namespace

// The folder is put before the file name as it stands, so it must bring its own trailing
// separator: "a/b/" gives "a/b/texture.ccz", "a/b" gives "a/btexture.ccz". The png path is
// returned without a look at whether it exists; LoadFile and ArmatureAsyncLoader::Load check that.
std::string ArmatureManager::GetTextureFilePath(const std::string& folder) {
  const std::string ccz = folder + kTextureCcz;
  return FileExists(ccz) ? ccz : folder + kTexturePng;
}

// Fills image in place and returns the atlas name separately, since Store needs it as the key.
// After a false, image may hold part of the rectangles.
bool ArmatureManager::ParseTextureXML(ArmatureImageData& image, const std::string& text, std::string& atlasName) {
  TiXmlDocument document;
  if (!ParseDocument(document, text)) return false;
  const TiXmlElement* root = document.RootElement();
  if (!RequiredText(root, "name", atlasName) || !RequiredInt(root, "width", image.m_Width) ||
      !RequiredInt(root, "height", image.m_Height))
    return false;
  // The file gives a corner and a size while Rect is built from two corners: x="10" width="20"
  // gives a left edge of 10 and a right edge of 30. A repeated name keeps the last rectangle.
  return ForEachChildElement(root, [&](const TiXmlElement* element) {
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!RequiredText(element, "name", name) || !RequiredInt(element, "x", x) || !RequiredInt(element, "y", y) ||
        !RequiredInt(element, "width", width) || !RequiredInt(element, "height", height))
      return false;
    // Sums in 64 bits: the rectangle's far edges of huge values stay right.
    image.m_SubTextures[name] =
        Corvane::Rect(float(x), float(y), float(int64_t(x) + width), float(int64_t(y) + height));
    return true;
  });
}

bool ArmatureManager::ParseArmaturesXML(const TiXmlElement* armatures,
                                        const Corvane::RefPointer<ArmatureImageData>& image, ArmatureFolderData& out) {
  return ForEachChildElement(armatures, [&](const TiXmlElement* element) {
    std::string name;
    if (!RequiredText(element, "name", name)) return false;
    // Armatures of one folder share the image record by reference, so the atlas data lives as long
    // as the last of them.
    Corvane::RefPointer<ArmatureData> armature(new ArmatureData(name, image));
    const bool bonesRead = ForEachChildElement(element, [&](const TiXmlElement* boneElement) {
      std::string boneName;
      if (!RequiredText(boneElement, "name", boneName)) return false;
      ArmatureBoneData bone;
      // The one optional attribute here; a missing parent leaves the empty string that stands for
      // the root bone. Whether the named parent exists is not checked.
      if (const char* parent = boneElement->Attribute("parent")) bone.parent = parent;
      const bool displaysRead = ForEachChildElement(boneElement, [&](const TiXmlElement* displayElement) {
        ArmatureDisplayData display;
        if (!RequiredText(displayElement, "name", display.name) || !RequiredReal(displayElement, "pX", display.pX) ||
            !RequiredReal(displayElement, "pY", display.pY))
          return false;
        // Order matters: a frame's dI picks a display by its position in this list, so no entry
        // may be skipped or sorted.
        bone.displays.push_back(std::move(display));
        return true;
      });
      if (!displaysRead) return false;
      armature->m_Bones[boneName] = std::move(bone);
      return true;
    });
    if (!bonesRead) return false;
    // Reached once its bones have been read. Two armatures of one name both go into the list, and
    // Store lets the later one win.
    out.armatures.push_back(armature);
    return true;
  });
}

bool ArmatureManager::ParseAnimationsXML(const TiXmlElement* animations, ArmatureFolderData& out) {
  return ForEachChildElement(animations, [&](const TiXmlElement* element) {
    std::string name;
    if (!RequiredText(element, "name", name)) return false;
    Corvane::RefPointer<ArmatureAnimationData> animation(new ArmatureAnimationData(name));
    const bool movementsRead = ForEachChildElement(element, [&](const TiXmlElement* movementElement) {
      ArmatureMovementData movement;
      if (!ParseMovement(movementElement, movement)) return false;
      const std::string movementName = movement.name;
      // As with bones, a later movement of the same name replaces the earlier one within its
      // armature.
      animation->m_Movements[movementName] = std::move(movement);
      return true;
    });
    if (!movementsRead) return false;
    out.animations.push_back(animation);
    return true;
  });
}

bool ArmatureManager::ParseFolder(const std::string& texturePath, const std::string& textureText,
                                  const std::string& skeletonText, ArmatureFolderData& out) {
  // The image record must exist before the skeleton is read, because ParseArmaturesXML hands it to
  // each armature it builds.
  out.imageData = new ArmatureImageData(texturePath);
  if (!ParseTextureXML(*out.imageData, textureText, out.atlasName)) return false;
  TiXmlDocument skeleton;
  if (!ParseDocument(skeleton, skeletonText)) return false;
  // The two sections may come in either order, be repeated or be absent, and other elements are
  // passed over. A skeleton with neither still counts as a successful load and stores just the
  // atlas.
  for (const TiXmlElement* part = skeleton.RootElement()->FirstChildElement(); part;
       part = part->NextSiblingElement()) {
    if (part->ValueStr() == kArmaturesElement) {
      if (!ParseArmaturesXML(part, out.imageData, out)) return false;
    } else if (part->ValueStr() == kAnimationsElement) {
      if (!ParseAnimationsXML(part, out)) return false;
    }
  }
  return true;
}

// Expects the caller to hold m_Lock, as LoadTexts does. Names are global across folders: loading a
// second folder with an armature of the same name makes the map point to the new record, while
// users of the old one keep theirs.
void ArmatureManager::Store(const std::string& folder, const ArmatureFolderData& data) {
  m_ImageData[data.atlasName] = data.imageData;
  for (const auto& armature : data.armatures) m_Armatures[armature->GetName()] = armature;
  for (const auto& animation : data.animations) m_Animations[animation->GetName()] = animation;
  m_LoadedFolders.insert(folder);
}

bool ArmatureManager::LoadFile(const std::string& folder) {
  // Held through reading and parsing, so other users of the manager wait meanwhile. LoadTexts
  // takes m_Lock again on the same thread, which requires a lock that can be re-entered.
  Corvane::ScopedLock lock(m_Lock);
  if (m_LoadedFolders.count(folder)) return true;
  const std::string texturePath = GetTextureFilePath(folder);
  // A failure is not remembered: the folder stays out of m_LoadedFolders and a later call tries
  // again.
  if (!FileExists(texturePath) || !FileExists(folder + kTextureXml) || !FileExists(folder + kSkeletonXml)) return false;
  std::string textureText, skeletonText;
  if (!ReadDocument(folder + kTextureXml, textureText) || !ReadDocument(folder + kSkeletonXml, skeletonText))
    return false;
  return LoadTexts(folder, texturePath, textureText, skeletonText);
}

bool ArmatureManager::LoadFileAsync(const std::string& folder) {
  {
    Corvane::ScopedLock lock(m_Lock);
    if (m_LoadedFolders.count(folder)) return true;
  }
  // Submitted outside the lock: without a pool the loader runs here, and its
  // hand-over may take the framework's lock.
  Corvane::AsyncLoader::Submit(new ArmatureAsyncLoader(folder));
  // True means the folder is loaded or its load was submitted, not that it succeeded. IsLoaded
  // tells when the records are there.
  return true;
}

// The parsing of an asynchronous load happens here, on the thread that calls Finish, because Load
// merely collects the texts.
bool ArmatureManager::OnAsyncLoaded(ArmatureAsyncLoader* loader) {
  return loader &&
         LoadTexts(loader->GetFolder(), loader->GetTexturePath(), loader->GetTextureText(), loader->GetSkeletonText());
}

bool ArmatureManager::LoadTexts(const std::string& folder, const std::string& texturePath,
                                const std::string& textureText, const std::string& skeletonText) {
  Corvane::ScopedLock lock(m_Lock);
  // Asked again because the folder may have been stored since the caller looked: two LoadFileAsync
  // calls for one folder can both submit a loader, and the second to arrive ends here without
  // parsing.
  if (m_LoadedFolders.count(folder)) return true;
  ArmatureFolderData data;
  if (!ParseFolder(texturePath, textureText, skeletonText, data)) return false;
  Store(folder, data);
  return true;
}

void ArmatureManager::UnloadAll() {
  Corvane::ScopedLock lock(m_Lock);
  // Forgetting the folders together with the records lets LoadFile read them anew; otherwise it
  // would answer true with nothing stored. A loader still under way is not cancelled and stores
  // its folder when it finishes.
  m_LoadedFolders.clear();
  m_Animations.clear();
  m_Armatures.clear();
  m_ImageData.clear();
}

namespace {

// Copies the keys, so the caller can walk the list after the lock is released, even if the map
// changes.
template <typename Map>
std::vector<std::string> NamesOf(const Map& records) {
  std::vector<std::string> names;
  names.reserve(records.size());
  for (const auto& entry : records) names.push_back(entry.first);
  return names;
}

}  // namespace

std::vector<std::string> ArmatureManager::GetArmatures() {
  Corvane::ScopedLock lock(m_Lock);
  // Names come from the animation records, whereas GetArmatureNames lists the skeletons. The two
  // lists differ when a file holds one without the other.
  return NamesOf(m_Animations);
}

std::vector<std::string> ArmatureManager::GetArmatureNames() {
  Corvane::ScopedLock lock(m_Lock);
  return NamesOf(m_Armatures);
}

void ArmatureManager::WarnNoArmature(const std::string& name) {
  Corvane::NameWarning warning("armature", name);
  // Leaves before the names are gathered, so a warning that is not due costs no lock and no
  // copying.
  if (!warning.IsDue()) return;
  const std::vector<std::string> known = GetArmatureNames();
  for (const std::string& armature : known) warning.Offer(armature);
  // What the writer could have meant, the loaded files' own names: the one
  // near it alone is no help to a writer who guessed the folder's name.
  warning.Write((known.empty() ? std::string("no armature is loaded")
                               : "the loaded files hold: " + Corvane::FewNames(known)) +
                "; LoadArmature answers false");
}

void ArmatureManager::WarnNoAnimation(const ArmatureAnimationData& animations, const std::string& name) {
  Corvane::NameWarning warning("animation", name, "in armature '" + animations.GetName() + "'");
  if (!warning.IsDue()) return;
  std::vector<std::string> movements;
  // Needs no lock: a stored record no longer changes, and the caller's reference keeps it alive.
  for (const auto& movement : animations.GetMovements()) {
    warning.Offer(movement.first);
    movements.push_back(movement.first);
  }
  // A file names its armatures in <animation name="..."> too: a writer who
  // read the name there meant an armature, not one of its movements.
  std::string said;
  ArmatureManager* manager = Instance();
  // Each getter takes and releases the lock by itself, and the references they return are dropped
  // at once; just their being non-null matters.
  if (manager && (manager->GetArmatureData(name) || manager->GetAnimationData(name)))
    said = "'" + name + "' is an armature; SetAnimation takes a movement name; ";
  said += "it has: " + Corvane::FewNames(movements) + "; the animation playing plays on";
  warning.Write(said);
}

Corvane::RefPointer<ArmatureData> ArmatureManager::GetArmatureData(const std::string& name) {
  Corvane::ScopedLock lock(m_Lock);
  const auto found = m_Armatures.find(name);
  // The reference is counted while the lock is held, so an UnloadAll on another thread cannot free
  // the record between the lookup and the return. An unknown name gives null.
  return found == m_Armatures.end() ? nullptr : found->second;
}

Corvane::RefPointer<ArmatureAnimationData> ArmatureManager::GetAnimationData(const std::string& name) {
  Corvane::ScopedLock lock(m_Lock);
  const auto found = m_Animations.find(name);
  return found == m_Animations.end() ? nullptr : found->second;
}

bool ArmatureManager::IsLoaded(const std::string& folder) {
  Corvane::ScopedLock lock(m_Lock);
  return m_LoadedFolders.count(folder) != 0;
}

// Works on the loader's own strings and the file system, and touches neither m_Lock nor the maps.
// The picture is checked for existence but not read.
void ArmatureAsyncLoader::Load() {
  m_TexturePath = ArmatureManager::GetTextureFilePath(m_Folder);
  const std::string atlas = m_Folder + kTextureXml;
  const std::string skeleton = m_Folder + kSkeletonXml;
  // Picks the first missing file in the order texture, atlas, skeleton, so the message names one
  // path even when several are absent.
  const std::string* missing = !FileExists(m_TexturePath) ? &m_TexturePath
                               : !FileExists(atlas)       ? &atlas
                               : !FileExists(skeleton)    ? &skeleton
                                                          : nullptr;
  if (missing) {
    m_ErrorMessage = *missing + ArmatureManager::kFileMissing;
    return;
  }
  if (!ReadDocument(atlas, m_TextureText)) {
    m_ErrorMessage = atlas + ArmatureManager::kFileOpenFailed;
    return;
  }
  if (!ReadDocument(skeleton, m_SkeletonText)) {
    m_ErrorMessage = skeleton + ArmatureManager::kFileOpenFailed;
    return;
  }
  // Set last, after both texts are complete; the early returns above leave it untouched and give a
  // message instead.
  m_Succeeded = true;
}

void ArmatureAsyncLoader::Finish() {
  ArmatureManager* manager = ArmatureManager::Instance();
  // With the manager gone the texts are dropped without an error. Otherwise a false means the
  // documents did not parse, since the existence and reading of the files were settled in Load.
  if (manager && !manager->OnAsyncLoaded(this))
    CORVANE_THROW_SILENT_AT(__LINE__, m_Folder + ArmatureManager::kParseFailed);
}

}  // namespace Glimmet
