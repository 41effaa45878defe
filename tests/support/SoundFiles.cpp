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
  const int64_t frames = int64_t(tone.seconds * tone.frequency);
  const double pi = std::acos(-1.0);
  std::vector<float> block;
  for (int64_t start = 0; start < frames; start += 4096) {
    const int64_t count = std::min<int64_t>(4096, frames - start);
    block.resize(size_t(count * tone.channels));
    for (int64_t i = 0; i < count; ++i) {
      const float v = float(tone.amplitude * std::sin(2.0 * pi * tone.hertz * double(start + i) / tone.frequency));
      for (int c = 0; c < tone.channels; ++c) block[size_t(i * tone.channels + c)] = v;
    }
    sf_writef_float(file, block.data(), count);
  }
  return sf_close(file) == 0;
}

std::string ToneBytes(const Tone& tone) {
  TempDir dir;
  const std::string path = dir.File("tone");
  return WriteTone(path, tone) ? ReadFile(path) : std::string();
}

double Rms(const std::vector<float>& stereo, int channel, size_t from, size_t count) {
  const size_t frames = stereo.size() / 2;
  if (from >= frames) return 0.0;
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
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

}  // namespace EngineTest
