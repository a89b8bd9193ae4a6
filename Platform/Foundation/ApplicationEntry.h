#pragma once

// The program's own entry. The program defines it; the machine calls it once
// it has booted (here: once the simulated Mac is up) with the arguments meant
// for the program, and the process ends with what it returns.
int ApplicationEntry(int argc, char* argv[]);
