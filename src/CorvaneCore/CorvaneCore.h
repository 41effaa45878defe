// Start-up and shut-down of the core services. The entry point calls
// CoreStartup before anything else exists and CoreShutdown after the
// application object is gone.
#pragma once

namespace Corvane {

void CoreStartup();
void CoreShutdown();

}  // namespace Corvane
