// The input box's window class, kept from its first use to the core's stop.
#ifndef QX_HOST_INPUT_BOX_H
#define QX_HOST_INPUT_BOX_H

void inputBoxUnregister(void);

#endif
