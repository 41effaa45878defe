/*
 * Defines the resource type of Image, with the type of Corvane::IResource as parent.
 */
#include "GlimmetImage.h"

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(Image, "Image", Corvane::IResource::GetStaticType());

}  // namespace Glimmet
