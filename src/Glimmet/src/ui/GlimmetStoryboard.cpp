#include "GlimmetStoryboard.h"

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(Storyboard, "Storyboard", Corvane::IResource::GetStaticType());

}  // namespace Glimmet
