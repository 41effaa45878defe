// Package files as they lie on disk: the plain key and lengths, and the
// enciphered blocks behind them. Every entry is read, then the package is
// saved unedited and loaded again.
#include "FuzzSupport.h"

namespace {

void WriteSeeds(const std::string& folder) {
  for (unsigned seed = 0; seed < 3; ++seed)
    FuzzSupport::WriteSeed(folder, "sample" + std::to_string(seed), FuzzSupport::SamplePackage(uint16_t(1 + seed), seed));
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::StartCore();
  FuzzSupport::CheckPackage(FuzzSupport::WriteInput("input.pkg", data, size));
  return 0;
}
