// SPDX-License-Identifier: GPL-3.0-or-later
// Loading layout folders and choosing a layout for a device.
#include "probe/ftdi/probe_layout_set.h"

#include <algorithm>

#include "text/errors.h"
#include "text/program_dir.h"
#include "text/text_file.h"
#include "text/utils.h"

namespace vantrel {

namespace {

constexpr std::string_view configFolderApp = "vantrel";
// A layout file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t maxLayoutFileBytes = std::uintmax_t{64} * 1024;

bool idsFit(const ProbeLayout &layout, const UsbIdentity &device) {
    if (!layout.vid || *layout.vid != device.vid || *layout.pid != device.pid) return false;
    if (device.chip && layout.chip != *device.chip) return false;
    return layout.product.empty() || layout.product == device.product;
}

}  // namespace

std::string LayoutNote::text() const {
    return sourcePlace(file, line) + message;
}

void ProbeLayoutSet::loadFolder(const std::filesystem::path &folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == layoutFileExtension) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto &path : files) {
        try {
            addText(readTextFile(path, maxLayoutFileBytes), path.string());
        } catch (const EFileOpenError &e) {
            notes_.push_back({path.string(), 0, e.what()});
        }
    }
}

bool ProbeLayoutSet::addText(std::string_view text, const std::string &file) {
    try {
        ProbeLayout layout = parseProbeLayout(text, file);
        if (const ProbeLayout *taken = find(layout.name)) {
            notes_.push_back({file, layout.nameLine,
                              "the name \"" + layout.name + "\" is taken by " + taken->file +
                                  "; give this layout a name of its own"});
            return false;
        }
        layouts_.push_back(std::move(layout));
        return true;
    } catch (const ESourceError &e) {
        notes_.push_back({e.FFile, e.FLine, e.FMessage});
        return false;
    }
}

const ProbeLayout *ProbeLayoutSet::find(std::string_view name) const {
    for (const auto &layout : layouts_)
        if (layout.name == name) return &layout;
    return nullptr;
}

LayoutMatch ProbeLayoutSet::match(const UsbIdentity &device) const {
    LayoutMatch result;
    // Chosen on its own: a layout naming the product string first, then one that does not.
    for (const bool withProduct : {true, false})
        for (const auto &layout : layouts_)
            if (!result.layout && layout.autoSelect && idsFit(layout, device) && layout.product.empty() != withProduct)
                result.layout = &layout;
    for (const auto &layout : layouts_)
        if (idsFit(layout, device) && &layout != result.layout) result.alternatives.push_back(&layout);
    if (!result.layout && device.chip)
        for (const auto &layout : layouts_)
            if (layout.generic && layout.chip == *device.chip) {
                result.layout = &layout;
                break;
            }
    return result;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> ProbeLayoutSet::usbIds() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids;
    for (const auto &layout : layouts_) {
        if (!layout.vid) continue;
        const std::pair id{*layout.vid, *layout.pid};
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

std::vector<std::filesystem::path> defaultLayoutFolders() {
    return {DefaultDataDir() / layoutFolderName,
            std::filesystem::path(GetConfigDir(configFolderApp)) / layoutFolderName};
}

ProbeLayoutSet loadLayouts(const std::vector<std::filesystem::path> &folders) {
    ProbeLayoutSet set;
    for (const auto &folder : folders) set.loadFolder(folder);
    return set;
}

}  // namespace vantrel
