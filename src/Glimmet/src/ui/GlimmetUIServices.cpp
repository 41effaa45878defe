#include "GlimmetUIServices.h"

#include "CorvaneResourceGroup.h"
#include "CorvaneWarning.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"

namespace Glimmet {

Image* UIServices::ImageNamed(const std::string& name) {
  UIServices* ui = Instance();
  if (ui)
    if (Image* image = ui->FindImage(name)) return image;
  // No name is no mistake: the empty image is what it asks for.
  if (ui && !name.empty()) {
    Corvane::NameWarning warning("image", name);
    if (warning.IsDue()) {
      for (const auto& entry : *ui->GetImageGroup()) warning.Offer(entry.first);
      warning.Write("the empty image stands in");
    }
  }
  ImageManager* images = ImageManager::Instance();
  return images ? images->GetEmptyImage() : nullptr;
}

}  // namespace Glimmet
