// What image, render, font and scene code needs of the running client: the
// renderer that makes textures and draws, the working path that relative
// image and font file names start from, the image codecs and the look-up of
// named images. The user interface fills it (UISystem::SetRenderer and
// SetWorkingPath, its image group); a tool or test that draws without a user
// interface fills it alone. Main thread only.
#pragma once

#include <string>

namespace Glimmet {

class IRenderer;
class Image;

class GraphicsContext {
 public:
  // Null until one is set: textures and images then load nothing and
  // sprites, scenes and text draw nothing.
  static IRenderer* GetRenderer();
  static void SetRenderer(IRenderer* renderer);

  // Standardised, with forward slashes and one trailing "/" (empty stays
  // empty).
  static const std::string& GetWorkingPath();
  static void SetWorkingPath(const std::string& path);

  // Registers the image codecs (a second call adds nothing; the codecs live
  // until the process ends) and lets the DDS codec keep DXT blocks
  // compressed whenever the renderer then set takes them.
  static void StartupCodecs();
  static void ShutdownCodecs();

  // The image filed under `name` by whoever keeps named images (the user
  // interface's image group); null when there is none or no such image.
  using ImageFinder = Image* (*)(const std::string& name);
  static void SetImageFinder(ImageFinder finder);
  static Image* FindImage(const std::string& name);

  // No renderer and no working path (the codecs and the image look-up
  // stay).
  static void Clear();
};

}  // namespace Glimmet
