// What the armature suites share: armature folders written into a temp
// folder, a file system and an armature manager for each test, and the
// folder most playback tests use.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CorvaneFileSystem.h"
#include "GlimmetArmatureManager.h"
#include "TestSupport.h"

namespace GlimmetTest {

// The atlas of the folders below: four 8 x 4 cells in a row.
inline const char* const kAtlasXml = R"(<TextureAtlas name="atlas" width="32" height="4">
  <SubTexture name="a" x="0" y="0" width="8" height="4"/>
  <SubTexture name="b" x="8" y="0" width="8" height="4"/>
</TextureAtlas>)";

class ArmatureFolderFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (!Corvane::FileSystem::Instance()) m_FileSystem = std::make_unique<Corvane::FileSystem>();
    m_Manager = std::make_unique<Glimmet::ArmatureManager>();
  }
  void TearDown() override {
    m_Manager.reset();
    m_FileSystem.reset();
  }

  // Writes a folder under the temp folder and returns its text (ending in
  // "/"). An empty document is not written; `image` names the atlas image.
  std::string WriteFolder(const std::string& name, const std::string& skeleton, const std::string& atlas = kAtlasXml,
                          const std::string& image = "texture.png") {
    if (!image.empty()) m_Dir.Write(name + "/" + image, "not read by the loader");
    if (!atlas.empty()) m_Dir.Write(name + "/texture.xml", atlas);
    if (!skeleton.empty()) m_Dir.Write(name + "/skeleton.xml", skeleton);
    return m_Dir.File(name) + "/";
  }

  // A skeleton document of the given armatures and animation sets.
  static std::string Skeleton(const std::string& armatures, const std::string& animations) {
    return "<skeleton name=\"s\"><armatures>" + armatures + "</armatures><animations>" + animations +
           "</animations></skeleton>";
  }

  EngineTest::TempDir m_Dir;
  std::unique_ptr<Corvane::FileSystem> m_FileSystem;
  std::unique_ptr<Glimmet::ArmatureManager> m_Manager;
};

}  // namespace GlimmetTest
