// FileSystem::Merge of a hostile patch (given in the package plain layout,
// sealed by the harness) into a sound package made by the engine's writer.
// A merge that reports success must leave a package that loads.
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvanePackageFile.h"
#include "FuzzSupport.h"

namespace {

void WriteSeeds(const std::string& folder) {
  for (unsigned seed = 0; seed < 3; ++seed)
    FuzzSupport::WriteSeed(folder, "patch" + std::to_string(seed),
                           FuzzSupport::PlainLayout(FuzzSupport::SamplePackage(uint16_t(2 + seed), seed + 10)));
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvane;
  FuzzSupport::StartCore();
  static const FuzzSupport::Bytes destination = FuzzSupport::SamplePackage(1, 99);
  const FuzzSupport::Bytes patch = FuzzSupport::SealPackage(data, size);
  const std::string source = FuzzSupport::WriteInput("patch.pkg", patch.data(), patch.size());
  const std::string target = FuzzSupport::WriteInput("target.pkg", destination.data(), destination.size());
  bool merged = false;
  try {
    merged = FileSystem::Instance()->Merge(source, target);
  } catch (const Exception&) {
    return 0;
  }
  if (!merged) return 0;
  RefPointer<PackageFile> result(new PackageFile(target));
  try {
    if (!result->LoadVersion(FileVersion::ms_InvalidFileVersion)) std::abort();
  } catch (const Exception& e) {
    std::fprintf(stderr, "a merged package does not load: %s\n", e.what());
    std::abort();
  }
  FuzzSupport::CheckPackage(target);
  return 0;
}
