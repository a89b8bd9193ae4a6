#pragma once

// Gives device access what it needs of the pages above it: the firmware
// service's answers and the analytics sink. The program and every test
// program of the application call it once at start, before any camera is seen.
namespace ApplicationServices {
void install();
}
