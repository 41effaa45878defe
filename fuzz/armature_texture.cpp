// An armature folder's atlas document ("texture.xml"): its sub-texture
// rectangles, read the way a folder load reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GlimmetArmatureManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::ArmatureImageData image("texture.png");
  std::string name;
  Glimmet::ArmatureManager::ParseTextureXML(image, std::string(reinterpret_cast<const char*>(data), size), name);
  return 0;
}
