// SPDX-License-Identifier: GPL-3.0-or-later
// The probe layouts the program knows: the files shipped in data/probes and those a user puts in
// the configuration folder, with a note for every file that could not be used, and the choice of
// the layout for a device found on the bus.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "probe/ftdi/probe_layout.h"

namespace vantrel {

// A layout file left out, and why; line 0 when the fault is not on one line.
struct LayoutNote {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const;  // "file:line: message"
};

// What an FTDI device on the bus tells about itself.
struct UsbIdentity {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string product;           // the USB product string; empty when it could not be read
    std::optional<FtdiChip> chip;  // none: no MPSSE chip
};

struct LayoutMatch {
    // The layout that fits (one naming the product string before one that does not), else the
    // generic layout of the chip; null when the device has no MPSSE or no generic layout is loaded.
    const ProbeLayout *layout = nullptr;
    // Further layouts whose IDs fit, among them those that are never chosen on their own.
    std::vector<const ProbeLayout *> alternatives;
};

class ProbeLayoutSet {
public:
    // The layout files ("*.probe") in a folder, in name order; a missing folder adds nothing.
    void loadFolder(const std::filesystem::path &folder);
    // One layout from text. A faulty layout, or one whose name is taken, is left out with a note;
    // returns whether it was added.
    bool addText(std::string_view text, const std::string &file);

    const std::vector<ProbeLayout> &layouts() const { return layouts_; }
    const std::vector<LayoutNote> &notes() const { return notes_; }
    const ProbeLayout *find(std::string_view name) const;
    LayoutMatch match(const UsbIdentity &device) const;
    // Every VID:PID of a layout, each once, in the order of the layouts.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> usbIds() const;

private:
    std::vector<ProbeLayout> layouts_;
    std::vector<LayoutNote> notes_;
};

inline constexpr std::string_view layoutFileExtension = ".probe";
inline constexpr std::string_view layoutFolderName = "probes";

// The program's data/probes, then probes/ in the user's configuration folder.
std::vector<std::filesystem::path> defaultLayoutFolders();
ProbeLayoutSet loadLayouts(const std::vector<std::filesystem::path> &folders = defaultLayoutFolders());

}  // namespace vantrel
