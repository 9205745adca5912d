// SPDX-License-Identifier: GPL-3.0-or-later
// The chain engine's errors built from their kind and values; the message (what()) keeps the German
// wording the window still shows and translates.
#pragma once

#include <string>

#include "text/error_info.h"

namespace vantrel {

ErrorInfo stuckTdoInfo(bool high, StuckWhen when);
ErrorInfo chainUnreadableInfo(int bypassCount, int idcodeCount);
ErrorInfo impossibleBypassInfo(const std::string &chip);
ErrorInfo impossibleIdcodeInfo(const std::string &chip, std::uint32_t idcode);
// fileOf: the chip whose opcodes do not fit its register, the target itself or another.
ErrorInfo instructionRefusedInfo(const std::string &instruction, const std::string &chip, int opcodeBits,
                                 int registerBits, const std::string &fileOf);
ErrorInfo unknownRegisterLengthInfo(const std::string &instruction, const std::string &chip, const std::string &fileOf);
// A walk of the Vantrel adapter to a named state that failed.
ErrorInfo tapStateFailedInfo(const std::string &tapState);

// The German message of a chain error; for the Vantrel adapter's AdapterNoAnswer, the request
// (EAdapterError puts "Adapter antwortet nicht: " before it). An instruction refused is worded by whether the target's
// own opcode is at fault (ownOpcode) or another chip's.
std::string chainErrorText(const ErrorInfo &info, bool ownOpcode = false);

}  // namespace vantrel
