// SPDX-License-Identifier: GPL-3.0-or-later
/* Test entry points of the simulated USB JTAG adapter library (C linkage, prefix vsim_). */
#ifndef VANTREL_USBSIM_H
#define VANTREL_USBSIM_H

#ifdef __cplusplus
extern "C" {
#endif

/* Identity of the simulated adapter and its firmware types. */
#define VSIM_ADAPTER_VENDOR 0x16C0
#define VSIM_ADAPTER_PRODUCT 0x05DC
#define VSIM_FIRMWARE_JTAG 10

/* Wildcards for the fault and query functions. */
#define VSIM_ANY (-1)

/*
 * The simulated world (adapters, other USB devices, chains, board wiring, faults, request log)
 * is created on the first call of any usb_* or vsim_* function: from the scenario file named by
 * VANTREL_SIM_SCENARIO, else from the demo scenario beside the library
 * (<libdir>/../bin/data/demo.scenario, then <libdir>/../share/vantrel/data/demo.scenario).
 * Every function answers at once. Functions returning int give 0 (or a count/index) on success
 * and -1 on failure; vsim_last_error() then says why.
 */

/* Text of the last failure ("" when the last call succeeded); valid until the next vsim_ call. */
const char *vsim_last_error(void);

/* Drops the whole world: no adapters, no devices, no faults, an empty log, no open handles
 * (handles and device records handed out before become invalid). The empty world stays
 * empty: the default scenario is not loaded again until vsim_load_default(). */
void vsim_reset(void);

/* Replaces the world by a scenario (on error the world is left empty). Relative BSDL paths
 * are looked up beside the scenario file (for text: in base_dir, or the current folder when
 * base_dir is null), then in the scenario's "datadir" folders. */
int vsim_load_scenario_file(const char *path);
int vsim_load_scenario_text(const char *text, const char *base_dir);
/* Replaces the world by the scenario of VANTREL_SIM_SCENARIO or the demo scenario. */
int vsim_load_default(void);

/* Adds a plugged adapter with the given firmware type whose chain is described by chain_text:
 * chip lines of the scenario format ("chip NAME idcode=0x... irlen=N" or "chip NAME bsdl=FILE"),
 * separated by newlines or ';'; first chip nearest TDO. Net and tie lines are accepted too.
 * Returns the new adapter's index (0-based, in order of creation) or -1. */
int vsim_add_adapter(int firmware_type, const char *chain_text);
/* Adds a plugged USB device that is not an adapter; returns its index among such devices. */
int vsim_add_usb_device(int vendor, int product);

int vsim_adapter_count(void);
/* Unplug: the adapter vanishes from the next usb_find_devices, and every request on any
 * handle of it fails with -ENODEV at once. Plug: it comes back as a new device record
 * (new address) with its chain in Test-Logic-Reset. Both return -1 for a bad index. */
int vsim_unplug(int adapter);
int vsim_plug(int adapter);
int vsim_is_plugged(int adapter); /* 1, 0, or -1 for a bad index */
int vsim_set_firmware_type(int adapter, int firmware_type);

/* Chain inspection. */
int vsim_chip_count(int adapter);
/* Present TAP state of the adapter's chain as a TTapState ordinal (1..16), -1 for a bad index. */
int vsim_tap_state(int adapter);
/* The instruction register's update latch (the active instruction) of a chip, -1 unknown chip. */
long long vsim_chip_instruction(const char *chip);
/* Name of the active instruction ("BYPASS", "IDCODE", "SAMPLE", "EXTEST", "INTEST", or
 * "" for an opcode the chip does not know, which acts as BYPASS); null for an unknown chip. */
const char *vsim_chip_instruction_name(const char *chip);
/* Ports of the chip whose 3-state driver is enabled right now (its control cell not at the disable
 * value): under EXTEST, INTEST and CLAMP from the update latches, else by the chip's own logic. The
 * first of them (BSDL port names, comma separated) go into names when it is not null (size bytes,
 * always terminated). -1 for an unknown chip. */
int vsim_chip_enabled_outputs(const char *chip, char *names, int size);

/* Board: resolved level of the net at a chip's port (BSDL port name as written in the
 * boundary register, e.g. "PB(3)"): 1 high, 0 low, -1 unknown chip or port. */
int vsim_pin_level(const char *chip, const char *port);
/* Drives a port's net from the board (like a tie, strongest driver): level 0 or 1;
 * -1 releases it. */
int vsim_drive_pin(const char *chip, const char *port, int level);

/* Faults. Each is per adapter; "request" is a FUNC_ code or VSIM_ANY; "skip" matching requests
 * pass untouched first, then "count" matching requests are hit (count VSIM_ANY: all later ones).
 * A fault on an adapter index that does not exist returns -1. */
/* Matching requests fail with error (a negative errno, e.g. -5 for -EIO) and have no effect. */
int vsim_fault_error(int adapter, int request, int value, int skip, int count, int error);
/* Matching FUNC_WRITE_CHAIN / FUNC_READ_CHAIN requests transfer "missing" bytes fewer (a short
 * write stores only the bytes taken). request VSIM_ANY means both. */
int vsim_fault_short_transfer(int adapter, int request, int missing, int skip, int count);
/* Matching FUNC_GET_TAP_STATE requests report "reported" instead of the true state. */
int vsim_fault_tap_readback(int adapter, int reported, int skip, int count);
/* TDO of the whole chain stuck at level (0 or 1); VSIM_ANY frees it. */
int vsim_fault_tdo_stuck(int adapter, int level);
/* The adapter unplugs itself after answering "requests" more control requests. */
int vsim_fault_unplug_after(int adapter, int requests);
/* Clears every fault of an adapter (VSIM_ANY: of all adapters). */
void vsim_clear_faults(int adapter);

/* Request log: every usb_control_msg call, in order. */
typedef struct vsim_request {
    int adapter;     /* adapter index, -1 for another device or an invalid handle */
    int requesttype; /* 0xC0 or 0x40 for the adapter protocol */
    int request;     /* FUNC_ code */
    int value;
    int index;
    int size;   /* size asked for */
    int result; /* what usb_control_msg returned */
} vsim_request;
int vsim_log_count(void);
int vsim_log_get(int i, vsim_request *out); /* 0, or -1 when i is out of range */
void vsim_log_clear(void);
/* Handles returned by usb_open and not yet closed. */
int vsim_open_handle_count(void);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_USBSIM_H */
