// SPDX-License-Identifier: GPL-3.0-or-later
// The core's errors and check names worded in English; the kinds in the core's own table
// (text/error_wording.h).
#pragma once

#include <exception>
#include <string>

#include "chain/scan_chain.h"
#include "text/error_wording.h"

namespace vantrelscan {

// One kind with its values as an English sentence; empty for ErrorKind::None.
using vantrel::errorText;
// An exception as the CLI shows it: its kind worded, else its own message.
std::string errorText(const std::exception &e);
// Why the chain's last read failed; empty when it succeeded.
std::string chainMessageText(const vantrel::TScanChain &chain);
// ": " and that reason, or nothing, to follow "reading the chain failed".
std::string messageSuffix(const vantrel::TScanChain &chain);
// A chip check by its language-neutral name: "IR length" for "ir_length", ...
std::string checkText(const std::string &id);

}  // namespace vantrelscan
