// SPDX-License-Identifier: GPL-3.0-or-later
// The chain engine's errors built from their kind and values; each front end words them (the core's
// own English wording is text/error_wording.h).
#pragma once

#include <cstdint>
#include <string>

#include "text/error_info.h"

namespace vantrel {

ErrorInfo stuckTdoInfo(bool high, StuckWhen when);
ErrorInfo chainUnreadableInfo(int bypassCount, int idcodeCount);
ErrorInfo impossibleBypassInfo(const std::string &chip);
ErrorInfo impossibleIdcodeInfo(const std::string &chip, std::uint32_t idcode);
// fileOf: the chip whose opcodes do not fit its register, the target itself (ownOpcode) or another.
ErrorInfo instructionRefusedInfo(const std::string &instruction, const std::string &chip, int opcodeBits,
                                 int registerBits, const std::string &fileOf, bool ownOpcode = false);
ErrorInfo unknownRegisterLengthInfo(const std::string &instruction, const std::string &chip, const std::string &fileOf);
// The net of chip's pin is not looked for, or the look stopped (see NetRefusal).
ErrorInfo netRefusedInfo(NetRefusal why, const std::string &chip, const std::string &pin);
// The chain's start-up sequence (file) failed; reason in English, naming the file's line.
ErrorInfo startupFailedInfo(const std::string &file, const std::string &reason);
// A walk of the Vantrel adapter to a named state that failed.
ErrorInfo tapStateFailedInfo(const std::string &tapState);

}  // namespace vantrel
