// The entry point of a benchmark binary without set-up of its own.
#include "BenchPairs.h"

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
