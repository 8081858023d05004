// The whole of the host core for a test host, which runs the core as the program does, reads
// its records and works its interactive parts: the three headers by audience together.
#ifndef QX_HOST_CORE_H
#define QX_HOST_CORE_H

#include "host_interactive.h"
#include "host_program.h"
#include "host_records.h"

#endif
