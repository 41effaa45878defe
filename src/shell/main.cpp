/*
 * Hands the process over to GameClientMain, whose result becomes the exit status.
 */
#include "GameClientMain.h"

int main() { return Corvane::GameClientMain(); }
