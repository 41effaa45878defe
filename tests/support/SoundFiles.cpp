/*
 * Produces sound files through libsndfile and measures rendered samples. WriteTone synthesises a
 * sine with optional noise in blocks, and ToneBytes reads such a file back as a string. PcmBytes
 * and FloatWavBytes convert or pass on given samples and share SampleFileBytes, which opens a
 * temporary file, lets a callback write and returns the bytes. Rms works on sample buffers alone
 * and touches no file.
 */
#include "SoundFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "TestSupport.h"

namespace EngineTest {

namespace {

int FormatCode(SoundFormat format) {
  switch (format) {
    case SoundFormat::WavFloat:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case SoundFormat::Ogg:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFormat::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case SoundFormat::Wav:
      break;
  }
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

}  // namespace

bool WriteTone(const std::string& path, const Tone& tone) {
  SF_INFO info{};
  info.samplerate = tone.frequency;
  info.channels = tone.channels;
  info.format = FormatCode(tone.format);
  if (!sf_format_check(&info)) return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // The fraction of a frame is dropped. Half a second at 44100 gives 22050 frames, written as five
  // blocks of 4096 and one of 1570.
  const int64_t frames = int64_t(tone.seconds * tone.frequency);
  const double pi = std::acos(-1.0);
  std::vector<float> block;
  // A fixed start makes the noise the same for every call with the same tone.
  uint32_t seed = 1;
  for (int64_t start = 0; start < frames; start += 4096) {
    const int64_t count = std::min<int64_t>(4096, frames - start);
    block.resize(size_t(count * tone.channels));
    for (int64_t i = 0; i < count; ++i) {
      // The phase comes from the absolute frame number, so the sine runs on without a jump between
      // blocks.
      const float v = float(tone.amplitude * std::sin(2.0 * pi * tone.hertz * double(start + i) / tone.frequency));
      for (int c = 0; c < tone.channels; ++c) {
        seed = seed * 1103515245u + 12345u;
        // The top 24 bits divided by 2^23 lie in [0, 2); less 1 they lie in [-1, 1), scaled by the
        // noise amplitude. Each channel draws its own value, while the sine is common to all of
        // them.
        const double noise = tone.noise * (double(seed >> 8) / double(1u << 23) - 1.0);
        block[size_t(i * tone.channels + c)] = v + float(noise);
      }
    }
    sf_writef_float(file, block.data(), count);
  }
  // Closing completes the file, so its result decides success.
  return sf_close(file) == 0;
}

std::string ToneBytes(const Tone& tone) {
  TempDir dir;
  const std::string path = dir.File("tone");
  return WriteTone(path, tone) ? ReadFile(path) : std::string();
}

namespace {

// Writes through `write` (which writes the samples it is given) and returns
// the file's bytes; "" when libsndfile cannot write that format.
template <typename Write>
std::string SampleFileBytes(int format, Write write) {
  TempDir dir;
  const std::string path = dir.File("samples");
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = format;
  if (!sf_format_check(&info)) return std::string();
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return std::string();
  const bool written = write(file);
  // sf_close stands first so that the file is closed even when the callback failed, and before it
  // is read back.
  return sf_close(file) == 0 && written ? ReadFile(path) : std::string();
}

}  // namespace

std::string PcmBytes(PcmContainer container, int bits, const std::vector<int32_t>& samples) {
  const int type = container == PcmContainer::Aiff   ? SF_FORMAT_AIFF
                   : container == PcmContainer::Flac ? SF_FORMAT_FLAC
                                                     : SF_FORMAT_WAV;
  const int count = int(samples.size());
  if (bits == 16) {
    std::vector<short> shorts(samples.begin(), samples.end());
    return SampleFileBytes(type | SF_FORMAT_PCM_16,
                           [&](SNDFILE* file) { return sf_write_short(file, shorts.data(), count) == count; });
  }
  // libsndfile takes integers at 32-bit scale and keeps their top bits.
  std::vector<int> scaled;
  // A 24-bit sample of 1 becomes 256, and libsndfile's 24-bit output drops the low 8 bits again.
  // Shifting as unsigned keeps negative samples well defined: -1 becomes 0xFFFFFF00.
  for (int32_t sample : samples) scaled.push_back(int(uint32_t(sample) << (32 - bits)));
  return SampleFileBytes(type | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32),
                         [&](SNDFILE* file) { return sf_write_int(file, scaled.data(), count) == count; });
}

std::string FloatWavBytes(const std::vector<float>& samples) {
  const int count = int(samples.size());
  return SampleFileBytes(SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                         [&](SNDFILE* file) { return sf_write_float(file, samples.data(), count) == count; });
}

double Rms(const std::vector<float>& stereo, int channel, size_t from, size_t count) {
  const size_t frames = stereo.size() / 2;
  if (from >= frames) return 0.0;
  // Compares with the frames left instead of adding first, since from + count would overflow for
  // the default SIZE_MAX. With 100 frames and from = 40, any count above 60 ends at 100.
  const size_t end = count > frames - from ? frames : from + count;
  double sum = 0.0;
  size_t n = 0;
  for (size_t f = from; f < end; ++f) {
    for (int c = 0; c < 2; ++c) {
      if (channel >= 0 && c != channel) continue;
      const double v = stereo[f * 2 + size_t(c)];
      sum += v * v;
      ++n;
    }
  }
  // n counts single samples, so with channel -1 both sides share one mean; an empty range gives 0.
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

}  // namespace EngineTest
