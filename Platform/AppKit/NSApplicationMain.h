#pragma once

// The program's entry into the application: makes the Qt application, then
// launches from the storyboard "Main" and runs until the application terminates.
int NSApplicationMain(int argc, char* argv[]);
