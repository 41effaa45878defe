// libFuzzer's entry points for the program that holds every harness: the
// program's own name (the link it was started through, bin/fuzz_<name>)
// picks the harness, and both entry points hand over to it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define HARNESS(name)                                                          \
  extern "C" int FuzzHarness_##name##_TestOneInput(const uint8_t*, size_t);   \
  extern "C" int FuzzHarness_##name##_Initialize(int*, char***) __attribute__((weak));
#include "FuzzHarnessTable.inc"
#undef HARNESS

namespace {

struct Harness {
  const char* name;
  int (*testOneInput)(const uint8_t*, size_t);
  int (*initialize)(int*, char***);  // null when the harness has none
};

const Harness kHarnesses[] = {
#define HARNESS(name) {#name, &FuzzHarness_##name##_TestOneInput, &FuzzHarness_##name##_Initialize},
#include "FuzzHarnessTable.inc"
#undef HARNESS
};

const Harness* g_Harness = nullptr;

const Harness* FindHarness(const char* program) {
  const char* slash = std::strrchr(program, '/');
  const char* name = slash ? slash + 1 : program;
  constexpr char kPrefix[] = "fuzz_";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0) name += sizeof kPrefix - 1;
  for (const Harness& harness : kHarnesses)
    if (std::strcmp(harness.name, name) == 0) return &harness;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  g_Harness = FindHarness((*argv)[0]);
  if (!g_Harness) {
    std::fprintf(stderr, "%s: start a harness through its link, bin/fuzz_<name>; the harnesses are:", (*argv)[0]);
    for (const Harness& harness : kHarnesses) std::fprintf(stderr, " %s", harness.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  return g_Harness->initialize ? g_Harness->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return g_Harness->testOneInput(data, size);
}
