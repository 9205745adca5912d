// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a BSDL text through the whole model.
#include "model/bsdl_check.h"

#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "text/errors.h"

namespace vantrel {

std::string idcodeHex(std::string_view pattern) {
    std::string bits;
    for (const char c : pattern) {
        if (c == ' ' || c == '\t' || c == '_') continue;
        if (c != '0' && c != '1' && c != 'x' && c != 'X') return {};
        bits += c == 'x' ? 'X' : c;
    }
    if (bits.size() != 32) return {};
    std::string hex = "0x";
    for (size_t n = 0; n < 32; n += 4) {
        int v = 0;
        bool dontCare = false;
        for (size_t b = n; b < n + 4; ++b) {
            v = v * 2 + (bits[b] == '1');
            dontCare = dontCare || bits[b] == 'X';
        }
        hex += dontCare ? 'X' : "0123456789ABCDEF"[v];
    }
    return hex;
}

void forEachEntityDevice(std::unique_ptr<TBSDLFile> file,
                         const std::function<void(TJTAGDevice &device, int index)> &visit) {
    const int count = file->GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        auto device = std::make_unique<TJTAGDevice>(std::move(file), i);
        for (const auto &name : pinMapNames(*device->FBSDLDevice)) device->FPins->SetPinout(name);
        visit(*device, i);
        file = std::move(device->FBSDLFile);
    }
}

std::vector<TEntitySummary> checkBSDLText(std::string_view text, const std::string &fileName) {
    // Nothing built here outlives the call, so the text is read where it lies.
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromBorrowedText(text, fileName);
    std::vector<TEntitySummary> result;
    forEachEntityDevice(std::move(file), [&](TJTAGDevice &device, int) {
        TEntitySummary s;
        s.Name = device.FName;
        if (const auto *idcode = device.FBSDLDevice->GetParameter("IDCODE_REGISTER")) {
            s.IdcodePattern = joinedValue(*idcode);
            s.Idcode = idcodeHex(s.IdcodePattern);
        }
        s.Cells = device.FPins->FBoundaryRegister.empty() ? 0 : device.FPins->FBoundaryLength + 1;
        s.Instructions = static_cast<int>(device.FInstructions.size());
        s.Packages = pinMapNames(*device.FBSDLDevice);
        for (TBSDLFinding &finding : entityFindings(device)) {
            if (finding.IsError) throw ESourceError(finding.File, finding.Line, finding.Message);
            s.Warnings.push_back(std::move(finding));
        }
        result.push_back(std::move(s));
    });
    return result;
}

}  // namespace vantrel
