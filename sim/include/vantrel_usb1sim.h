// SPDX-License-Identifier: GPL-3.0-or-later
/* Test entry points of the libusb-1.0 stand-in that presents simulated FTDI chips and CMSIS-DAP
 * probes (prefix usb1sim_). */
#ifndef VANTREL_USB1SIM_H
#define VANTREL_USB1SIM_H

#ifdef __cplusplus
extern "C" {
#endif

#define USB1SIM_ANY (-1)
/* Kinds of transfer a fault matches. */
#define USB1SIM_CONTROL 1
#define USB1SIM_BULK_OUT 2
#define USB1SIM_BULK_IN 3

/*
 * The world (FTDI probes with their chains, other USB devices, the board) comes from the same
 * scenario as the libusb 0.1 stand-in's (VANTREL_SIM_SCENARIO, else the demo scenario beside the
 * library), loaded on the first call of any libusb_* or usb1sim_* function. Probes are numbered
 * in the order of their "ftdi" and "cmsisdap" lines. Functions returning int give 0 (or a count) on success and
 * -1 on failure; usb1sim_last_error() then says why.
 */
const char *usb1sim_last_error(void);
/* Replace the world; device records and handles of the old one answer LIBUSB_ERROR_NO_DEVICE. */
void usb1sim_reset(void); /* an empty world */
int usb1sim_load_scenario_text(const char *text, const char *base_dir);
int usb1sim_load_scenario_file(const char *path);
int usb1sim_load_default(void);

int usb1sim_probe_count(void);
int usb1sim_chip_count(int probe);
/* The TAP state of the probe's chain (1 Test-Logic-Reset .. 16 Update-IR, as vsim_tap_state). */
int usb1sim_tap_state(int probe);
/* Unplug: the probe leaves the device list and every call on its handles fails with
 * LIBUSB_ERROR_NO_DEVICE. Plug: it comes back as a new device (new address), reset. */
int usb1sim_unplug(int probe);
int usb1sim_plug(int probe);
int usb1sim_is_plugged(int probe); /* 1, 0, or -1 for a bad index */

/* What a probe has done since the world was made or its counters were reset. */
typedef struct usb1sim_counters {
    long long bulk_out;    /* bulk OUT transfers (each submission or libusb_bulk_transfer; the
                              interrupt transfers of a CMSIS-DAP v1 probe) */
    long long bulk_in;     /* bulk IN transfers */
    long long control;     /* control transfers */
    long long out_bytes;   /* bytes the chip took from bulk OUT */
    long long in_bytes;    /* data bytes delivered on bulk IN, without the modem-status bytes */
    long long tck;         /* TCK periods driven onto the pins */
    long long round_trips; /* OUT transfers that follow an IN transfer (or come first): the host's
                              waits for answers */
} usb1sim_counters;
int usb1sim_get_counters(int probe, usb1sim_counters *out);
int usb1sim_reset_counters(int probe); /* USB1SIM_ANY: every probe */

/* Faults, per probe. "transfer" is USB1SIM_CONTROL, USB1SIM_BULK_OUT, USB1SIM_BULK_IN or
 * USB1SIM_ANY; "request" narrows control faults to one bRequest (USB1SIM_ANY: all). "skip"
 * matching transfers pass first, then "count" are hit (USB1SIM_ANY: every later one). */
/* Matching transfers fail with error (a negative libusb code, e.g. LIBUSB_ERROR_IO) and do nothing. */
int usb1sim_fault_error(int probe, int transfer, int request, int skip, int count, int error);
/* Matching bulk transfers move "missing" bytes fewer: OUT takes fewer (the host sends the rest
 * again), IN delivers fewer data bytes (the rest wait for the next transfer). */
int usb1sim_fault_short_transfer(int probe, int transfer, int missing, int skip, int count);
/* TDO of the probe's chain stuck at level (0 or 1); USB1SIM_ANY frees it. */
int usb1sim_fault_tdo_stuck(int probe, int level);
/* The probe unplugs itself after "transfers" more transfers of any kind. */
int usb1sim_fault_unplug_after(int probe, int transfers);
void usb1sim_clear_faults(int probe); /* USB1SIM_ANY: every probe */

/* Handles from libusb_open not yet closed, and transfers submitted but not yet completed. */
int usb1sim_open_handle_count(void);
int usb1sim_transfers_in_flight(void);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_USB1SIM_H */
