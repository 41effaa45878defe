// The cache of loaded armature folders. A folder (its text ends with "/")
// holds "texture.ccz" or "texture.png" (the atlas image, read later through
// the image manager), "texture.xml" (the atlas) and "skeleton.xml"
// (armatures and their animations).
//
// LoadFile may run on a pool thread (the framework's preloader) while the
// main thread looks records up, so one lock guards the folder set and the
// three maps. A folder loads whole or not at all: its records are parsed
// aside and stored only when every document read cleanly. Records are never
// changed once stored and are shared by reference count, so a lookup hands
// out a counted pointer that stays valid after UnloadAll or after a later
// folder replaces the record of that name.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "CorvaneAsyncLoader.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"
#include "GlimmetArmatureData.h"

class TiXmlElement;

namespace Glimmet {

class ArmatureAsyncLoader;

// What one folder's documents parse into, before it is stored.
struct ArmatureFolderData {
  std::string atlasName;
  Corvane::RefPointer<ArmatureImageData> imageData;
  // In document order: a later record of a name replaces an earlier one.
  std::vector<Corvane::RefPointer<ArmatureData>> armatures;
  std::vector<Corvane::RefPointer<ArmatureAnimationData>> animations;
};

class ArmatureManager : public Corvane::Singleton<ArmatureManager>, public Corvane::MemoryObject {
 public:
  // Frames per second of all armature playback.
  static constexpr float ms_FPS = 25.0f;
  // The longest document a folder may hold: a longer one does not open.
  static constexpr int64_t kMaxDocumentBytes = int64_t(64) << 20;

  // Texts of the background loader's messages, placed after the path.
  static constexpr const char* kFileMissing = " not found";
  static constexpr const char* kFileOpenFailed = " cannot be opened";
  static constexpr const char* kParseFailed = " does not parse";

  ArmatureManager() = default;
  ~ArmatureManager() override { UnloadAll(); }

  // Loads a folder on the calling thread, holding the lock throughout: true
  // at once when it is loaded already; false when the atlas image or one of
  // the documents is missing or unreadable, or a document is malformed (then
  // nothing of the folder is stored).
  bool LoadFile(const std::string& folder);
  // Reads the folder's documents on a pool thread and parses them on the
  // main thread when the framework finishes the loader; a failure reaches
  // the framework's log with its path. Always true.
  bool LoadFileAsync(const std::string& folder);
  // The main-thread end of a background load: LoadTexts of what the loader
  // read.
  bool OnAsyncLoaded(ArmatureAsyncLoader* loader);
  // Parses and stores a folder's documents read elsewhere, unless the
  // folder is loaded already. False when a document is malformed (nothing
  // is stored).
  bool LoadTexts(const std::string& folder, const std::string& texturePath, const std::string& textureText,
                 const std::string& skeletonText);
  // Forgets every folder and drops the manager's references to every
  // record; records in use live on with their users.
  void UnloadAll();

  // The names of the loaded animation sets, byte-wise ascending.
  std::vector<std::string> GetArmatures();
  // The names of the loaded armatures (what LoadArmature takes), byte-wise
  // ascending: an armature may come without an animation set.
  std::vector<std::string> GetArmatureNames();
  // A game's name of an armature no loaded folder has, or of an animation
  // its armature lacks: one warning where the name was given, with the
  // name meant. The call then changes nothing, far from the mistake.
  void WarnNoArmature(const std::string& name);
  static void WarnNoAnimation(const ArmatureAnimationData& animations, const std::string& name);
  // The record of that name, or null.
  Corvane::RefPointer<ArmatureData> GetArmatureData(const std::string& name);
  Corvane::RefPointer<ArmatureAnimationData> GetAnimationData(const std::string& name);
  bool IsLoaded(const std::string& folder);

  // The atlas image of a folder: "texture.ccz" when the file system has it,
  // else "texture.png" (which may be missing too).
  static std::string GetTextureFilePath(const std::string& folder);

  // The parsers, on texts and elements of outside files: false for a
  // missing required attribute or a non-element where an element is read.
  // The atlas document into `image`, giving its name.
  static bool ParseTextureXML(ArmatureImageData& image, const std::string& text, std::string& atlasName);
  // The armature elements of an "armatures" element, each with `image`.
  static bool ParseArmaturesXML(const TiXmlElement* armatures, const Corvane::RefPointer<ArmatureImageData>& image,
                                ArmatureFolderData& out);
  // The animation sets of an "animations" element.
  static bool ParseAnimationsXML(const TiXmlElement* animations, ArmatureFolderData& out);
  // Both documents of a folder whose atlas image is `texturePath`.
  static bool ParseFolder(const std::string& texturePath, const std::string& textureText,
                          const std::string& skeletonText, ArmatureFolderData& out);

 private:
  // Stores a parsed folder and records it as loaded. Called with the lock.
  void Store(const std::string& folder, const ArmatureFolderData& data);

  Corvane::Mutex m_Lock;
  std::set<std::string> m_LoadedFolders;
  std::map<std::string, Corvane::RefPointer<ArmatureImageData>> m_ImageData;
  std::map<std::string, Corvane::RefPointer<ArmatureData>> m_Armatures;
  std::map<std::string, Corvane::RefPointer<ArmatureAnimationData>> m_Animations;
};

// One background load: Load reads both documents on a pool thread, Finish
// hands them to the manager on the main thread.
class ArmatureAsyncLoader : public Corvane::AsyncLoader {
 public:
  explicit ArmatureAsyncLoader(std::string folder) : m_Folder(std::move(folder)) {}

  void Load() override;
  // Throws Exception (which the framework logs) when the folder's documents
  // do not parse.
  void Finish() override;
  bool IsSucceeded() const override { return m_Succeeded; }
  std::string GetErrorMessage() const override { return m_ErrorMessage; }

  const std::string& GetFolder() const { return m_Folder; }
  const std::string& GetTexturePath() const { return m_TexturePath; }
  const std::string& GetTextureText() const { return m_TextureText; }
  const std::string& GetSkeletonText() const { return m_SkeletonText; }

 private:
  std::string m_Folder;
  std::string m_TexturePath;
  std::string m_TextureText;
  std::string m_SkeletonText;
  bool m_Succeeded = false;
  std::string m_ErrorMessage;
};

}  // namespace Glimmet
