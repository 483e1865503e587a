// A private X server for tests of the real window: Xvfb on a display number
// it picks itself, with Mesa's software OpenGL, stopped when the test
// process ends.
#pragma once
#include <string>

// Starts the server once per process and points DISPLAY at it. Returns ""
// when it runs, else why it could not start (the test then skips).
// screen: the screen's size and depth (measurements of large windows need
// more than the default).
std::string xvfb_start(const char* screen = "1920x1200x24");
