// The live options every part of the core reads; set by hostCoreStart.
#include "host_program.h"

HostOptions hostOptions;
