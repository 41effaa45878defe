// messagebox CAPTION TEXT [error]: the box the client shows, run by the
// client in a process of its own (see PlatformMessageBox.h).
#include "PlatformMessageBox.h"

int main(int argc, char** argv) { return Platform::RunMessageBoxProgram(argc, argv); }
