#include "GlimmetArmatureManager.h"

#include <tinyxml.h>

#include "CorvaneFileSystem.h"
#include "XmlGuard.h"

namespace Glimmet {

namespace {

constexpr char kTextureCcz[] = "texture.ccz";
constexpr char kTexturePng[] = "texture.png";
constexpr char kTextureXml[] = "texture.xml";
constexpr char kSkeletonXml[] = "skeleton.xml";
constexpr char kArmaturesElement[] = "armatures";

// Through the guard every outside XML text takes: a damaged or hostile file
// nesting too deep is refused instead of exhausting the loader's stack.
bool ParseDocument(const std::string& text, TiXmlDocument& document) {
  return ParseXml(document, text.data(), text.size()) == XmlParseStatus::Parsed && !document.Error() &&
         document.RootElement();
}

// A later record of the same name replaces the entry; the earlier record
// stays alive for whoever holds it.
template <typename Record>
void Store(std::map<std::string, Record*>& map, const std::string& name, Record* record,
           std::vector<Corvane::MemoryObject*>& replaced) {
  Record*& slot = map[name];
  if (slot) replaced.push_back(slot);
  slot = record;
}

}  // namespace

std::string ArmatureManager::GetTextureFilePath(const std::string& folder) {
  const std::string ccz = folder + kTextureCcz;
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  return files && files->IsFileExist(ccz) ? ccz : folder + kTexturePng;
}

bool ArmatureManager::LoadFile(const std::string& folder) {
  Corvane::ScopedLock lock(m_Lock);
  if (m_LoadedFolders.count(folder)) return true;
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  if (!files) return false;
  const std::string texture = GetTextureFilePath(folder);
  if (!files->IsFileExist(texture)) return false;
  if (!files->IsFileExist(folder + kTextureXml) || !files->IsFileExist(folder + kSkeletonXml)) return false;

  std::string text;
  TiXmlDocument atlas;
  if (!files->ReadWholeFile(folder + kTextureXml, text) || !ParseDocument(text, atlas)) return false;
  const char* atlasName = atlas.RootElement()->Attribute("name");
  if (!atlasName) return false;

  TiXmlDocument skeleton;
  if (!files->ReadWholeFile(folder + kSkeletonXml, text) || !ParseDocument(text, skeleton)) return false;
  // Every armature needs its name before anything is stored.
  std::vector<const char*> names;
  for (const TiXmlElement* part = skeleton.RootElement()->FirstChildElement(); part;
       part = part->NextSiblingElement()) {
    if (part->ValueStr() != kArmaturesElement) continue;
    for (const TiXmlElement* armature = part->FirstChildElement(); armature;
         armature = armature->NextSiblingElement()) {
      const char* name = armature->Attribute("name");
      if (!name) return false;
      names.push_back(name);
    }
  }

  auto* image = new ArmatureImageData(texture);
  Store(m_ImageData, atlasName, image, m_Replaced);
  for (const char* name : names) Store(m_Armatures, name, new ArmatureData(name, image), m_Replaced);
  m_LoadedFolders.insert(folder);
  return true;
}

const ArmatureData* ArmatureManager::GetArmatureData(const std::string& name) {
  Corvane::ScopedLock lock(m_Lock);
  const auto found = m_Armatures.find(name);
  return found == m_Armatures.end() ? nullptr : found->second;
}

void ArmatureManager::UnloadAll() {
  Corvane::ScopedLock lock(m_Lock);
  m_LoadedFolders.clear();
  for (auto& entry : m_Armatures) delete entry.second;
  m_Armatures.clear();
  for (auto& entry : m_ImageData) delete entry.second;
  m_ImageData.clear();
  for (Corvane::MemoryObject* record : m_Replaced) delete record;
  m_Replaced.clear();
}

}  // namespace Glimmet
