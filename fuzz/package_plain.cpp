// Package files through their plain layout (header, directory tree, data
// area), sealed into a real package by the harness so that mutations reach
// the header and tree readers behind the cipher. Every entry is read, then
// the package is saved unedited and loaded again.
#include "FuzzSupport.h"

namespace {

void WriteSeeds(const std::string& folder) {
  for (unsigned seed = 0; seed < 3; ++seed)
    FuzzSupport::WriteSeed(folder, "sample" + std::to_string(seed),
                           FuzzSupport::PlainLayout(FuzzSupport::SamplePackage(uint16_t(1 + seed), seed)));
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::StartCore();
  const FuzzSupport::Bytes file = FuzzSupport::SealPackage(data, size);
  FuzzSupport::CheckPackage(FuzzSupport::WriteInput("plain.pkg", file.data(), file.size()));
  return 0;
}
