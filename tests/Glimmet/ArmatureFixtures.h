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

// Two armatures with one bone each and a movement each: "hero" (bone
// "body", movement "run", once) and "fx" (bone "spark", movement "burst",
// looping), an effect to hang on the hero.
inline const char* const kHeroAndEffectSkeleton = R"(<skeleton name="s"><armatures>
  <a name="hero"><b name="body"><d name="a" pX="4" pY="2"/></b></a>
  <a name="fx"><b name="spark"><d name="a" pX="0" pY="0"/></b></a>
</armatures><animations>
  <a name="hero"><m name="run" dr="4" to="0" drTW="4" lp="0">
    <b name="body" sc="0" dl="0"><f x="0" cX="1" cY="1" dI="0" dr="2" twE="0"/><f x="8" cX="1" cY="1" dI="0" dr="2"/></b>
  </m></a>
  <a name="fx"><m name="burst" dr="2" to="0" drTW="2" lp="1">
    <b name="spark" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="2"/></b>
  </m></a>
</animations></skeleton>)";

// Stands on `Base`, the fixture of a suite that needs armatures besides
// its own set-up (or testing::Test).
template <class Base = testing::Test>
class ArmatureFolderFixtureOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (!Corvane::FileSystem::Instance()) m_FileSystem = std::make_unique<Corvane::FileSystem>();
    m_Manager = std::make_unique<Glimmet::ArmatureManager>();
  }
  void TearDown() override {
    m_Manager.reset();
    m_FileSystem.reset();
    Base::TearDown();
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

using ArmatureFolderFixture = ArmatureFolderFixtureOn<>;

}  // namespace GlimmetTest
