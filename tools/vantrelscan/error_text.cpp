// SPDX-License-Identifier: GPL-3.0-or-later
// The core's errors as the CLI shows them, and the chip checks' names in English.
#include "error_text.h"

#include "text/errors.h"

namespace vantrelscan {

using namespace vantrel;

std::string errorText(const std::exception &e) {
    const ErrorInfo *info = errorInfoOf(e);
    return info && info->kind != ErrorKind::None ? errorText(*info) : std::string(e.what());
}

std::string chainMessageText(const TScanChain &chain) {
    return chain.MessageInfo.kind != ErrorKind::None ? errorText(chain.MessageInfo) : chain.Message;
}

std::string messageSuffix(const TScanChain &chain) {
    const std::string message = chainMessageText(chain);
    return message.empty() ? message : ": " + message;
}

std::string checkText(const std::string &id) {
    if (id == checkId::irLength) return "IR length";
    if (id == checkId::irCapture) return "IR capture";
    if (id == checkId::boundaryLength) return "boundary register length";
    if (id == checkId::idcodeVersion) return "IDCODE version";
    return id;
}

}  // namespace vantrelscan
