// The cache of loaded armature folders. Background loaders fill it from a
// pool thread, so every operation takes the manager's own lock. An armature
// folder (its text ends with "/") holds "texture.ccz" or "texture.png" (the
// atlas image), "texture.xml" (the atlas) and "skeleton.xml" (armatures and
// animations). So far the manager keeps each atlas's image path and the
// armatures by name; bones and animations are not read yet.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

// One atlas, cached under its own name.
class ArmatureImageData : public Corvane::MemoryObject {
 public:
  explicit ArmatureImageData(std::string textureFile) : m_TextureFile(std::move(textureFile)) {}
  // The folder followed by "texture.ccz" or "texture.png", whichever was
  // found.
  const std::string& GetTextureFile() const { return m_TextureFile; }

 private:
  std::string m_TextureFile;
};

// One armature, found by its name.
class ArmatureData : public Corvane::MemoryObject {
 public:
  ArmatureData(std::string name, const ArmatureImageData* imageData)
      : m_Name(std::move(name)), m_ImageData(imageData) {}
  const std::string& GetName() const { return m_Name; }
  // The atlas of the same folder (owned by the manager).
  const ArmatureImageData* GetImageData() const { return m_ImageData; }

 private:
  std::string m_Name;
  const ArmatureImageData* m_ImageData;
};

class ArmatureManager : public Corvane::Singleton<ArmatureManager>, public Corvane::MemoryObject {
 public:
  ArmatureManager() = default;
  ~ArmatureManager() override { UnloadAll(); }

  // Loads a folder on the calling thread: true at once when it is loaded
  // already; false when it lacks its atlas image or one of its documents, or
  // a document is not one the manager can read.
  bool LoadFile(const std::string& folder);
  // The atlas image of a folder: "texture.ccz" when the file system has it,
  // else "texture.png".
  static std::string GetTextureFilePath(const std::string& folder);
  // The loaded armature of that name, or null. Records stay valid until
  // UnloadAll.
  const ArmatureData* GetArmatureData(const std::string& name);

  // Forgets every loaded folder with its image, armature and animation
  // data. Safe to call again.
  void UnloadAll();

 private:
  Corvane::Mutex m_Lock;
  std::set<std::string> m_LoadedFolders;
  std::map<std::string, ArmatureImageData*> m_ImageData;
  std::map<std::string, ArmatureData*> m_Armatures;
  // Records a later one of the same name replaced: kept for whoever holds
  // them until UnloadAll.
  std::vector<Corvane::MemoryObject*> m_Replaced;
};

}  // namespace Glimmet
