// The shared body of the benchmark binaries' main (see BenchPairs.cpp).
#pragma once

// Runs the benchmarks the command line selects, or the pairs of --pair_list
// in rounds; returns the process status.
int RunBenchmarks(int argc, char** argv);
