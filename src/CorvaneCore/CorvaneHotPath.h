// CORVANE_HOT_PATH marks a function of a path the engine takes on every
// input event or frame: the pointer's (picking, the hover's events, the
// tooltip a hover opens) and the layout and text layout those run.
//
// Such a path passes through some seventy functions of a dozen source
// files. Laid out wherever their files put them, their code fell on the
// same sets of the instruction cache often enough that a hover evicted its
// own code: in an optimised build a cache simulation counted some seventy
// misses a hover, and a hover took up to a sixth longer than with the
// functions side by side. Marked functions go to the compiler's .text.hot
// sections, which the GNU linker lays side by side (the shipped and
// measured binaries link with it for that reason).
#pragma once

#if defined(__GNUC__)
#define CORVANE_HOT_PATH __attribute__((hot))
#else
#define CORVANE_HOT_PATH
#endif
