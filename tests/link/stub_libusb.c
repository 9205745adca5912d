// SPDX-License-Identifier: GPL-3.0-or-later
/* A stand-in libusb that exports only part of the API, for the binding's tests. */
#include <stddef.h>

static int initCalls;
static int debugLevel = -1;

void usb_init(void) {
    ++initCalls;
}
void usb_set_debug(int level) {
    debugLevel = level;
}
int usb_find_busses(void) {
    return 7;
}
void *usb_get_busses(void) {
    return NULL;
}

/* Test hooks, read back through dlsym. */
int stub_init_calls(void) {
    return initCalls;
}
int stub_debug_level(void) {
    return debugLevel;
}
