// SPDX-License-Identifier: GPL-3.0-or-later
// The chain engine's errors: their kinds and values.
#include "chain/chain_error.h"

namespace vantrel {

ErrorInfo stuckTdoInfo(bool high, StuckWhen when) {
    ErrorInfo info;
    info.kind = ErrorKind::StuckTdo;
    info.high = high;
    info.when = when;
    return info;
}

ErrorInfo chainUnreadableInfo(int bypassCount, int idcodeCount) {
    ErrorInfo info;
    info.kind = ErrorKind::ChainUnreadable;
    info.bypassCount = bypassCount;
    info.idcodeCount = idcodeCount;
    return info;
}

ErrorInfo impossibleBypassInfo(const std::string &chip) {
    ErrorInfo info;
    info.kind = ErrorKind::ImpossibleBypass;
    info.chip = chip;
    return info;
}

ErrorInfo impossibleIdcodeInfo(const std::string &chip, std::uint32_t idcode) {
    ErrorInfo info;
    info.kind = ErrorKind::ImpossibleIdcode;
    info.chip = chip;
    info.idcode = idcode;
    return info;
}

ErrorInfo instructionRefusedInfo(const std::string &instruction, const std::string &chip, int opcodeBits,
                                 int registerBits, const std::string &fileOf, bool ownOpcode) {
    ErrorInfo info;
    info.kind = ErrorKind::InstructionRefused;
    info.ownOpcode = ownOpcode;
    info.instruction = instruction;
    info.chip = chip;
    info.opcodeBits = opcodeBits;
    info.registerBits = registerBits;
    info.fileOf = fileOf;
    return info;
}

ErrorInfo unknownRegisterLengthInfo(const std::string &instruction, const std::string &chip,
                                    const std::string &fileOf) {
    ErrorInfo info;
    info.kind = ErrorKind::UnknownRegisterLength;
    info.instruction = instruction;
    info.chip = chip;
    info.fileOf = fileOf;
    return info;
}

ErrorInfo netRefusedInfo(NetRefusal why, const std::string &chip, const std::string &pin) {
    ErrorInfo info;
    info.kind = ErrorKind::NetCheckRefused;
    info.netRefusal = why;
    info.chip = chip;
    info.pin = pin;
    return info;
}

ErrorInfo tapStateFailedInfo(const std::string &tapState) {
    ErrorInfo info;
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = Transfer::TapState;
    info.tapState = tapState;
    return info;
}

ErrorInfo startupFailedInfo(const std::string &file, const std::string &reason) {
    ErrorInfo info;
    info.kind = ErrorKind::StartupFailed;
    info.layoutFile = file;
    info.detail = reason;
    return info;
}

}  // namespace vantrel
