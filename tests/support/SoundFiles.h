// Sound files for the tests and benchmarks (sine tones written through
// libsndfile) and measures of what the mixer renders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EngineTest {

enum class SoundFormat { Wav, WavFloat, Ogg, Flac, Mp3 };

struct Tone {
  SoundFormat format = SoundFormat::Wav;
  int channels = 1;
  int frequency = 44100;
  double seconds = 0.5;
  double amplitude = 0.25;
  double hertz = 440.0;
  // White noise of this amplitude over the tone: a file that weighs what
  // a song does once encoded.
  double noise = 0.0;
};

// Writes the tone to `path`; false when libsndfile cannot write that format.
bool WriteTone(const std::string& path, const Tone& tone);
// The bytes of such a file ("" when it cannot be written).
std::string ToneBytes(const Tone& tone);

// Files of exact samples, mono at 8000 Hz. Integer samples are in the
// range of `bits` (16 or 24) and go into the file unchanged.
enum class PcmContainer { Wav, Aiff, Flac };
std::string PcmBytes(PcmContainer container, int bits, const std::vector<int32_t>& samples);
// A 32-bit float WAV file of the values as they stand (1.0 full scale).
std::string FloatWavBytes(const std::vector<float>& samples);

// Root mean square of interleaved stereo frames [from, from + count):
// channel 0 left, 1 right, -1 both.
double Rms(const std::vector<float>& stereo, int channel, size_t from = 0, size_t count = SIZE_MAX);

}  // namespace EngineTest
