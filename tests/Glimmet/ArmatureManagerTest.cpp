// Armature folders and the manager: what the two documents become, the
// folder rules, the refusal of malformed documents, shared records, and the
// background load with its pool-thread read and main-thread parse.
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ArmatureFixtures.h"
#include "CorvaneThreadPool.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::AsyncLoader;
using Corvane::RefPointer;

namespace {

using ArmatureManagerTest = ArmatureFolderFixture;

// The refusal cases below edit this text by exact match, so spacing and attribute order matter
// here. "body" has two displays with different pivots; "arm" has a parent and no display at all.
const char* const kHero = R"(<armature name="hero">
  <b name="body"><d name="a" pX="1.5" pY="2"/><d name="b" pX="0" pY="0"/></b>
  <b name="arm" parent="body"/>
</armature>)";

// Only the first frame carries a colour, and only the second has dI 0 and dr 6, so the refusal
// cases can aim at one frame by its text. "once" has no tracks, and its lp of 2 shows that a value
// other than 1 is accepted but does not loop.
const char* const kHeroMoves = R"(<animation name="hero">
  <mov name="walk" dr="10" to="6" drTW="20" lp="1">
    <b name="body" sc="0.5" dl="0.25">
      <f x="1" y="2" z="3" kX="10" kY="-20" cX="2" cY="3" pX="4" pY="5" twE="0" dI="1" dr="4">
        <colorTransform a="1" r="-50" g="3" b="4" aM="50" rM="100" gM="70" bM="80"/>
      </f>
      <f cY="1" dI="0" dr="6" twE="nonsense"/>
    </b>
  </mov>
  <mov name="once" dr="5" to="0" drTW="5" lp="2"/>
</animation>)";

TEST_F(ArmatureManagerTest, DocumentsBecomeRecords) {
  const std::string atlas = R"(<TextureAtlas name="atlas" width="64" height="32">
    <SubTexture name="a" x="0" y="0" width="8" height="4"/>
    <SubTexture name="a" x="8" y="16" width="10" height="12"/>
  </TextureAtlas>)";
  const std::string folder = WriteFolder("hero", Skeleton(kHero, kHeroMoves), atlas);
  ASSERT_TRUE(m_Manager->LoadFile(folder));

  RefPointer<ArmatureData> hero = m_Manager->GetArmatureData("hero");
  ASSERT_TRUE(hero);
  // Borrowed from the armature record, which holds a reference to its atlas; the pointer is good
  // as long as `hero` is.
  const ArmatureImageData* image = hero->GetImageData();
  EXPECT_EQ(image->GetTextureFile(), folder + "texture.png");
  EXPECT_EQ(image->GetWidth(), 64);
  EXPECT_EQ(image->GetHeight(), 32);
  ASSERT_EQ(image->GetSubTextures().size(), 1u);
  // The file gives a position and a size, the record holds edges: 8 + 10 = 18 and 16 + 12 = 28.
  EXPECT_EQ(*image->FindSubTexture("a"), Corvane::Rect(8, 16, 18, 28));  // the later one of the name

  const auto& bones = hero->GetBones();
  ASSERT_EQ(bones.size(), 2u);
  EXPECT_EQ(bones.at("arm").parent, "body");
  // A bone without a "parent" attribute is accepted and reads as an empty name, unlike a bone
  // without a "name".
  EXPECT_EQ(bones.at("body").parent, "");
  ASSERT_EQ(bones.at("body").displays.size(), 2u);
  EXPECT_EQ(bones.at("body").displays[0].name, "a");
  EXPECT_EQ(bones.at("body").displays[0].pX, 1.5f);
  EXPECT_EQ(bones.at("body").displays[0].pY, 2.0f);

  RefPointer<ArmatureAnimationData> moves = m_Manager->GetAnimationData("hero");
  ASSERT_TRUE(moves);
  const ArmatureMovementData* walk = moves->FindMovement("walk");
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->dr, 10);
  EXPECT_EQ(walk->to, 6);
  EXPECT_EQ(walk->drTW, 20);
  EXPECT_TRUE(walk->lp);
  EXPECT_FALSE(moves->FindMovement("once")->lp);  // only 1 loops
  const ArmatureMovementBoneData& track = walk->bones.at("body");
  EXPECT_EQ(track.sc, 0.5f);
  EXPECT_EQ(track.dl, 0.25f);
  ASSERT_EQ(track.frames.size(), 2u);

  const ArmatureFrameData& f = track.frames[0];
  EXPECT_EQ(f.x, 1.0f);
  // The vertical axis is flipped on loading, so y="2" is stored as -2. Flipping one axis also
  // reverses the sense of rotation, which is why kX 10 becomes -10 and kY -20 becomes 20 below. x,
  // z, the scales and the pivots keep their signs.
  EXPECT_EQ(f.y, -2.0f);
  EXPECT_EQ(f.z, 3);
  EXPECT_EQ(f.kX, -10.0f);
  EXPECT_EQ(f.kY, 20.0f);
  EXPECT_EQ(f.cX, 2.0f);
  EXPECT_EQ(f.cY, 3.0f);
  EXPECT_EQ(f.pX, 4.0f);
  EXPECT_EQ(f.pY, 5.0f);
  EXPECT_EQ(f.twE, 0);
  EXPECT_EQ(f.dI, 1);
  EXPECT_EQ(f.dr, 4);
  EXPECT_TRUE(f.hasColor);
  // Offsets r, g, b, a from the low byte up; -50 keeps its low byte.
  EXPECT_EQ(f.colorOffset, 0x010403CEu);
  // The multipliers are packed in the same byte order as the offsets: aM 50 is 0x32, bM 80 is
  // 0x50, gM 70 is 0x46 and rM 100 is 0x64.
  EXPECT_EQ(f.colorMultiplier, 0x32504664u);

  // This frame leaves out position, skew and pivot, which are optional; dI and dr are not, as the
  // refusal cases show.
  const ArmatureFrameData& g = track.frames[1];
  EXPECT_EQ(g.cX, 0.0f);  // no "cX": scale 0
  EXPECT_EQ(g.cY, 1.0f);
  EXPECT_EQ(g.y, 0.0f);
  EXPECT_EQ(g.twE, 0);  // a text that is no number reads 0: blended
  EXPECT_FALSE(g.hasColor);
  // The frame is returned by value, so it stays usable whatever the manager does with its records.
  // It is the counterpart of the frame above: an unreadable twE gives 0, a missing one gives -1,
  // and the two mean different things to a track.
  const ArmatureFrameData absent = [&] {
    const std::string skeleton = Skeleton("", R"(<a name="x"><m name="m" dr="1" to="0" drTW="1" lp="0">
      <b name="b" sc="0" dl="0"><f dI="0" dr="1"/></b></m></a>)");
    EXPECT_TRUE(m_Manager->LoadFile(WriteFolder("absent", skeleton)));
    return m_Manager->GetAnimationData("x")->FindMovement("m")->bones.at("b").frames[0];
  }();
  EXPECT_EQ(absent.twE, -1);  // no "twE": held until the next frame
  EXPECT_EQ(absent.z, 0);
}

TEST_F(ArmatureManagerTest, NumbersReadAsTheirCFormsDo) {
  struct Case {
    const char* text;
    // Expected from "pX", which goes through the floating-point reading: exponents and hexadecimal
    // count, and text that is no number gives 0.
    float real;
    // Expected from "dr", which goes through the integer reading. It stops at the first character
    // that is no digit, so "1e2" gives 1 and "0x10" gives 0. Large values keep their low 32 bits:
    // 4294967298 is 2^32 + 2 and gives 2, while twenty nines give -1, as if held at the largest
    // 64-bit value and then cut.
    int32_t integer;
  } cases[] = {
      {"12", 12.0f, 12},
      {" -3.5", -3.5f, -3},
      {"+7", 7.0f, 7},
      {"1e2", 100.0f, 1},
      {"0x10", 16.0f, 0},
      {"abc", 0.0f, 0},
      {"--1", 0.0f, 0},
      {"", 0.0f, 0},
      {"4294967298", 4294967298.0f, 2},
      {"99999999999999999999", 1e20f, -1},
  };
  for (const Case& c : cases) {
    const std::string skeleton =
        Skeleton(std::string("<a name=\"n\"><b name=\"b\"><d name=\"a\" pX=\"") + c.text + "\" pY=\"0\"/></b></a>",
                 std::string("<a name=\"n\"><m name=\"m\" dr=\"") + c.text + "\" to=\"0\" drTW=\"0\" lp=\"0\"/></a>");
    // Each case rewrites the same folder, and a folder that is already loaded is not read again.
    // Without this call the later cases would still see the 12 of the first.
    m_Manager->UnloadAll();
    ASSERT_TRUE(m_Manager->LoadFile(WriteFolder("numbers", skeleton))) << c.text;
    EXPECT_EQ(m_Manager->GetArmatureData("n")->GetBones().at("b").displays[0].pX, c.real) << c.text;
    EXPECT_EQ(m_Manager->GetAnimationData("n")->FindMovement("m")->dr, c.integer) << c.text;
  }
}

TEST_F(ArmatureManagerTest, MalformedFoldersLoadNothing) {
  const std::string good = Skeleton(kHero, kHeroMoves);
  // The good document with its first `from` replaced.
  auto with = [&](const std::string& from, const std::string& to) {
    // Only the first match is replaced, so a text that occurs more than once must be checked for
    // which one comes first.
    const size_t at = good.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Works on a copy, so every case starts from the intact document. If the text was not found,
    // replace() throws std::out_of_range, as the expectation above does not stop the run.
    return std::string(good).replace(at, from.size(), to);
  };
  // Each case damages one document and leaves the other intact, so the refusal can only come from
  // that damage. The skeleton that is not well-formed loses its last 5 characters, which turns
  // "</skeleton>" into "</skel".
  struct Case {
    const char* what;
    std::string skeleton;
    std::string atlas;
  } cases[] = {
      {"armature name", with(R"(<armature name="hero">)", "<armature>"), kAtlasXml},
      {"bone name", with(R"( name="arm")", ""), kAtlasXml},
      {"display pivot", with(R"( pY="2")", ""), kAtlasXml},
      {"movement dr", with(R"( dr="10")", ""), kAtlasXml},
      {"movement loop", with(R"( lp="2")", ""), kAtlasXml},
      {"track sc", with(R"( sc="0.5")", ""), kAtlasXml},
      {"frame dI", with(R"( dI="0")", ""), kAtlasXml},
      {"frame dr", with(R"( dr="6")", ""), kAtlasXml},
      {"colour multiplier", with(R"( gM="70")", ""), kAtlasXml},
      {"text among frames", with("<f cY", "words<f cY"), kAtlasXml},
      {"not well-formed", good.substr(0, good.size() - 5), kAtlasXml},
      {"no root", "<!-- nothing -->", kAtlasXml},
      {"atlas name", good, R"(<TextureAtlas width="1" height="1"/>)"},
      {"atlas width", good, R"(<TextureAtlas name="a" height="1"/>)"},
      {"sub-texture height", good, R"(<T name="a" width="1" height="1"><S name="s" x="0" y="0" width="1"/></T>)"},
      {"atlas not well-formed", good, "<T name=\"a\""},
  };
  // Something stored before must survive the refusals.
  ASSERT_TRUE(m_Manager->LoadFile(WriteFolder("kept", Skeleton("<a name=\"kept\"/>", "<a name=\"kept\"/>"))));
  RefPointer<ArmatureData> kept = m_Manager->GetArmatureData("kept");
  int index = 0;
  for (const Case& c : cases) {
    // A folder of its own for each case, so that neither files nor loaded state carry over from
    // the one before.
    const std::string folder = WriteFolder("bad" + std::to_string(index++), c.skeleton, c.atlas);
    EXPECT_FALSE(m_Manager->LoadFile(folder)) << c.what;
    EXPECT_FALSE(m_Manager->IsLoaded(folder)) << c.what;
    // Catches a partial store. In the atlas cases the skeleton is good, and in the movement and
    // frame cases the armature ahead of them is, yet "hero" must not appear in any of them.
    EXPECT_FALSE(m_Manager->GetArmatureData("hero")) << c.what;
    EXPECT_EQ(m_Manager->GetArmatures(), std::vector<std::string>{"kept"}) << c.what;
  }
  // Compares the pointers: the record must be the same object, not an equal one read again.
  EXPECT_EQ(m_Manager->GetArmatureData("kept"), kept);
  // The intact document loads, skipping a part it does not know.
  std::string extra = good;
  // Puts a comment and an unknown element before the armatures, so the sections cannot be found by
  // taking the first child.
  extra.insert(extra.find("<armatures>"), "<!-- note --><textures><junk/></textures>");
  EXPECT_TRUE(m_Manager->LoadFile(WriteFolder("good", extra)));
  EXPECT_TRUE(m_Manager->GetArmatureData("hero"));
}

TEST_F(ArmatureManagerTest, CommentsAnywhereInTheDocumentsAreSkipped) {
  const std::string atlas = R"(<TextureAtlas name="atlas" width="64" height="32"><!-- first -->
    <SubTexture name="a" x="8" y="16" width="10" height="12"/><!-- last --></TextureAtlas>)";
  // A comment before, between and after the children of every level.
  const std::string bones = R"(<armature name="hero"><!-- bones -->
    <b name="body"><!-- displays --><d name="a" pX="1.5" pY="2"/><!-- --><d name="b" pX="0" pY="0"/></b>
    <!-- the arm --><b name="arm" parent="body"/><!-- end --></armature>)";
  // The comment stands before colorTransform in the first frame and alone in the second. A reader
  // that took a frame's first child for its colour would miss the one and invent the other.
  const std::string moves = R"(<animation name="hero"><!-- movements -->
    <mov name="walk" dr="10" to="6" drTW="20" lp="1"><!-- tracks -->
      <b name="body" sc="0.5" dl="0.25"><!-- frames -->
        <f x="1" y="2" z="3" kX="10" kY="-20" cX="2" cY="3" pX="4" pY="5" twE="0" dI="1" dr="4"><!-- colour -->
          <colorTransform a="1" r="-50" g="3" b="4" aM="50" rM="100" gM="70" bM="80"/>
        </f><!-- --><f cY="1" dI="0" dr="6"><!-- no colour --></f>
      </b>
    </mov>
  </animation>)";
  // Built by hand rather than with Skeleton(), because comments have to stand between the sections
  // as well.
  const std::string skeleton = "<skeleton><!-- s --><armatures><!-- a -->" + bones +
                               "<!-- b --></armatures><!-- c --><animations><!-- d -->" + moves +
                               "<!-- e --></animations><!-- f --></skeleton>";
  ASSERT_TRUE(m_Manager->LoadFile(WriteFolder("commented", skeleton, atlas)));
  RefPointer<ArmatureData> hero = m_Manager->GetArmatureData("hero");
  ASSERT_TRUE(hero);
  EXPECT_EQ(*hero->GetImageData()->FindSubTexture("a"), Corvane::Rect(8, 16, 18, 28));
  ASSERT_EQ(hero->GetBones().size(), 2u);
  EXPECT_EQ(hero->GetBones().at("arm").parent, "body");
  EXPECT_EQ(hero->GetBones().at("body").displays.size(), 2u);
  const ArmatureMovementData* walk = m_Manager->GetAnimationData("hero")->FindMovement("walk");
  ASSERT_TRUE(walk);
  const std::vector<ArmatureFrameData>& frames = walk->bones.at("body").frames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0].hasColor);
  EXPECT_EQ(frames[0].colorMultiplier, 0x32504664u);
  EXPECT_FALSE(frames[1].hasColor);
}

TEST_F(ArmatureManagerTest, FolderRules) {
  // "a" has an animation set but no armature, and comes after "b" in the document. The list
  // expected below still names it, and in sorted order.
  const std::string skeleton = Skeleton("<a name=\"b\"/>", "<a name=\"b\"/><a name=\"a\"/>");
  // The ".ccz" atlas is preferred; the ".png" one serves alone.
  const std::string both = WriteFolder("both", skeleton, kAtlasXml, "texture.png");
  // Added beside the "texture.png" that WriteFolder has already written, so both images exist when
  // the folder loads. The content does not matter, since the loader does not read it.
  m_Dir.Write("both/texture.ccz", "x");
  ASSERT_TRUE(m_Manager->LoadFile(both));
  EXPECT_EQ(m_Manager->GetArmatureData("b")->GetImageData()->GetTextureFile(), both + "texture.ccz");
  EXPECT_EQ(ArmatureManager::GetTextureFilePath(both), both + "texture.ccz");
  EXPECT_EQ(m_Manager->GetArmatures(), (std::vector<std::string>{"a", "b"}));

  // A loaded folder loads again without its files.
  std::filesystem::remove_all(m_Dir.File("both"));
  EXPECT_TRUE(m_Manager->LoadFile(both));

  // Every one of the three files is needed.
  EXPECT_FALSE(m_Manager->LoadFile(WriteFolder("noimage", skeleton, kAtlasXml, "")));
  EXPECT_FALSE(m_Manager->LoadFile(WriteFolder("noatlas", skeleton, "")));
  EXPECT_FALSE(m_Manager->LoadFile(WriteFolder("noskeleton", "")));
  EXPECT_FALSE(m_Manager->LoadFile(m_Dir.File("nothing") + "/"));

  // Forgets the loaded folders along with the records. That is why the same call that succeeded
  // without files above has to go to the disk at the end, and fails.
  m_Manager->UnloadAll();
  EXPECT_TRUE(m_Manager->GetArmatures().empty());
  EXPECT_FALSE(m_Manager->IsLoaded(both));
  EXPECT_FALSE(m_Manager->LoadFile(both));  // its files are gone now
}

TEST_F(ArmatureManagerTest, RecordsOutliveTheCacheWhileHeld) {
  // Both folders define "hero", with bone "x" here and "y" in the second, so a record shows which
  // folder it came from.
  const std::string first =
      WriteFolder("first", Skeleton("<a name=\"hero\"><b name=\"x\"/></a>", "<a name=\"hero\"/>"));
  const std::string second =
      WriteFolder("second", Skeleton("<a name=\"hero\"><b name=\"y\"/></a>", "<a name=\"hero\"/>"));
  ASSERT_TRUE(m_Manager->LoadFile(first));
  RefPointer<ArmatureData> old = m_Manager->GetArmatureData("hero");
  RefPointer<ArmatureAnimationData> oldMoves = m_Manager->GetAnimationData("hero");
  ASSERT_TRUE(m_Manager->LoadFile(second));  // replaces the records of the name
  RefPointer<ArmatureData> replaced = m_Manager->GetArmatureData("hero");
  EXPECT_NE(replaced, old);
  EXPECT_EQ(replaced->GetBones().count("y"), 1u);
  EXPECT_EQ(old->GetRefCount(), 1);  // the cache let go; the holder keeps it
  EXPECT_EQ(old->GetBones().count("x"), 1u);
  m_Manager->UnloadAll();
  // The cache has dropped its references, so the count of 1 is the local pointer's own. The atlas
  // count below is 1 as well, held by the armature record and not by this function.
  EXPECT_EQ(replaced->GetRefCount(), 1);
  EXPECT_EQ(oldMoves->GetRefCount(), 1);
  // The atlas goes with its last armature.
  EXPECT_EQ(replaced->GetImageData()->GetRefCount(), 1);
  EXPECT_EQ(replaced->GetImageData()->GetTextureFile(), second + "texture.png");
}

// Stands in for the framework's finished-job list: loaders are handed over
// on pool threads and finished on this one.
class FinishedList {
 public:
  // The hook is static and keeps a pointer to this object, so one list at a time can receive
  // loaders.
  FinishedList() { AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(this, &FinishedList::Add)); }
  // The hook is cleared before the loaders are deleted, so that nothing new is handed to a list
  // that is going away. Loaders that were never drained still belong to the list.
  ~FinishedList() {
    AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook());
    for (AsyncLoader* loader : m_Loaders) delete loader;
  }
  // Runs on pool threads, hence the lock; from here on the list owns the loader.
  void Add(AsyncLoader* loader) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Loaders.push_back(loader);
  }
  // Finishes what arrived, as the framework does; the log lines.
  std::vector<std::string> Drain() {
    std::vector<AsyncLoader*> loaders;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      // Takes the whole batch under the lock and finishes it outside, so pool threads can hand
      // over more loaders while this thread parses.
      loaders.swap(m_Loaders);
    }
    std::vector<std::string> log;
    for (AsyncLoader* loader : loaders) {
      // A loader that failed to read is logged and not finished. One that succeeded is finished
      // here, on the calling thread, and logs what Finish() threw, or an empty string if it threw
      // nothing. Each loader thus adds exactly one line.
      if (!loader->IsSucceeded())
        log.push_back(loader->GetErrorMessage());
      else
        log.push_back(EngineTest::ThrownDescription([&] { loader->Finish(); }));
      delete loader;
    }
    return log;
  }

 private:
  std::mutex m_Mutex;
  std::vector<AsyncLoader*> m_Loaders;
};

class ArmatureAsyncTest : public ArmatureFolderFixture {
 protected:
  void SetUp() override {
    ArmatureFolderFixture::SetUp();
    // The pool is created only if there is none yet; otherwise m_Pool stays null and TearDown
    // leaves the existing pool alone.
    if (!Corvane::ThreadPool::Instance()) m_Pool = std::make_unique<Corvane::ThreadPool>();
  }
  void TearDown() override {
    // The order matters: running tasks may still use the manager and the list, so they must end
    // first. Then the loaders are finished while the manager exists, and only after that do the
    // pool and the manager go.
    Corvane::ThreadPool::Instance()->WaitAllFinished();
    m_List.Drain();
    m_Pool.reset();
    ArmatureFolderFixture::TearDown();
  }
  // Waits before draining; a drain alone would miss loaders whose read is still under way.
  std::vector<std::string> Finish() {
    Corvane::ThreadPool::Instance()->WaitAllFinished();
    return m_List.Drain();
  }

  std::unique_ptr<Corvane::ThreadPool> m_Pool;
  // Built with the fixture and so before SetUp, which puts the hook in place before a load can
  // start.
  FinishedList m_List;
};

TEST_F(ArmatureAsyncTest, TwoLoadsOfAFolderParseItOnce) {
  const std::string folder = WriteFolder("hero", Skeleton(kHero, kHeroMoves));
  EXPECT_TRUE(m_Manager->LoadFileAsync(folder));
  EXPECT_TRUE(m_Manager->LoadFileAsync(folder));
  Corvane::ThreadPool::Instance()->WaitAllFinished();
  EXPECT_FALSE(m_Manager->GetArmatureData("hero"));  // parsed on this thread, when finished
  EXPECT_EQ(Finish(), (std::vector<std::string>{"", ""}));
  RefPointer<ArmatureData> hero = m_Manager->GetArmatureData("hero");
  ASSERT_TRUE(hero);
  // One reference is the cache's, the other is `hero`.
  EXPECT_EQ(hero->GetRefCount(), 2);  // one record: the second loader stored nothing
  EXPECT_TRUE(m_Manager->IsLoaded(folder));
  // Once loaded, no loader is started at all.
  EXPECT_TRUE(m_Manager->LoadFileAsync(folder));
  EXPECT_TRUE(Finish().empty());
}

TEST_F(ArmatureAsyncTest, FailuresNameTheirPath) {
  const std::string skeleton = Skeleton(kHero, kHeroMoves);
  const std::string noImage = WriteFolder("noimage", skeleton, kAtlasXml, "");
  const std::string noAtlas = WriteFolder("noatlas", skeleton, "");
  const std::string noSkeleton = WriteFolder("noskeleton", "");
  // All three files exist here, but 40 characters end the skeleton inside the opening tag of its
  // first armature, so the parse fails and not the search for files.
  const std::string broken = WriteFolder("broken", skeleton.substr(0, 40));
  for (const std::string& folder : {noImage, noAtlas, noSkeleton, broken}) m_Manager->LoadFileAsync(folder);
  std::vector<std::string> log = Finish();
  // The pool may finish the loads in any order, so the lines are sorted before comparing.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log,
            (std::vector<std::string>{broken + ArmatureManager::kParseFailed, noAtlas + "texture.xml not found",
                                      noImage + "texture.png not found", noSkeleton + "skeleton.xml not found"}));
  EXPECT_TRUE(m_Manager->GetArmatures().empty());
  EXPECT_FALSE(m_Manager->IsLoaded(broken));
}

// Pool threads load folders (as the framework's preloader does) and read
// them in the background while this thread looks records up, holds them and
// drops the cache. The pool's direct loads wait until this thread has
// looked once, so that looking and loading overlap however fast the pool.
TEST_F(ArmatureAsyncTest, ThreadedLoadsBesideMainThreadLookups) {
  constexpr int kFolders = 24;
  std::vector<std::string> folders;
  for (int i = 0; i < kFolders; ++i) {
    // Four folders share each of the six names, so loads keep replacing each other's records.
    const std::string name = "n" + std::to_string(i % 6);  // names shared between folders
    folders.push_back(
        WriteFolder("f" + std::to_string(i),
                    Skeleton("<a name=\"" + name + "\"><b name=\"b\"><d name=\"a\" pX=\"0\" pY=\"0\"/></b></a>",
                             "<a name=\"" + name + "\"><m name=\"m\" dr=\"1\" to=\"0\" drTW=\"1\" lp=\"0\"/></a>")));
  }
  std::atomic<int> loaded{0};
  std::promise<void> looked;
  const std::shared_future<void> gate = looked.get_future().share();
  struct Job {
    ArmatureManager* manager;
    std::string folder;
    std::atomic<int>* loaded;
    std::shared_future<void> gate;
    // Loads directly on the pool thread, storing records while the main thread looks them up. The
    // wait occupies that thread until the gate opens, so the gate must open before anything waits
    // for the pool to finish.
    void Run() {
      gate.wait();
      if (manager->LoadFile(folder)) ++*loaded;
    }
  };
  // The tasks keep raw pointers to the jobs. Holding them by unique_ptr keeps their addresses
  // fixed while the vector grows, and the vector outlives the tasks.
  std::vector<std::unique_ptr<Job>> jobs;
  for (int i = 0; i < kFolders; ++i) {
    jobs.push_back(std::make_unique<Job>(Job{m_Manager.get(), folders[size_t(i)], &loaded, gate}));
    Corvane::ThreadPool::Instance()->AddTask(Corvane::ThreadFunc(jobs.back().get(), &Job::Run));
    // Goes through the folders from the other end, so each one is requested both directly and in
    // the background.
    m_Manager->LoadFileAsync(folders[size_t(kFolders - 1 - i)]);
  }
  std::vector<RefPointer<ArmatureData>> held;
  int passesWhileLoading = 0;
  bool gateOpen = false;
  do {
    // Running and queued tasks: the gated loads count until they end.
    if (Corvane::ThreadPool::Instance()->GetThreadFuncNum() > 0) ++passesWhileLoading;
    for (int i = 0; i < 6; ++i) {
      RefPointer<ArmatureData> data = m_Manager->GetArmatureData("n" + std::to_string(i));
      // Null until a folder with this name is stored, and again after the cache is dropped.
      if (!data) continue;
      held.push_back(data);
    }
    EXPECT_LE(m_Manager->GetArmatures().size(), 6u);  // one armature a name
    // Drops the cache in the middle of loading, while `held` still keeps its records alive; they
    // lose their last holder only when it is cleared.
    if (held.size() > 50) {
      m_Manager->UnloadAll();
      held.clear();
    }
    // Opened at the end of the first pass, after the lookups. The flag is needed because a promise
    // accepts a value only once and throws on the second.
    if (!gateOpen) {
      gateOpen = true;
      looked.set_value();
    }
    m_List.Drain();
  } while (Corvane::ThreadPool::Instance()->GetThreadFuncNum() > 0);
  // Picks up loaders that arrived after the last drain in the loop.
  Finish();
  // Holds whether a direct load parsed its folder or found it already loaded, since LoadFile
  // returns true for both.
  EXPECT_EQ(loaded.load(), kFolders);
  // The gated tasks count as pending until the first pass opens the gate, so at least that pass is
  // counted.
  EXPECT_GT(passesWhileLoading, 0);
  // Each record that was looked up must be complete, with its one bone, even if it was fetched
  // during a load.
  for (const auto& data : held) EXPECT_EQ(data->GetBones().size(), 1u);
}

}  // namespace
