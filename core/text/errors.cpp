// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of the core's exceptions; those with a kind are worded by the core's English table.
#include "text/errors.h"

#include "text/error_wording.h"

namespace vantrel {

EConvertError::EConvertError(const std::string &text) : std::runtime_error("\"" + text + "\" is an invalid integer") {}

EListError::EListError(long index) : std::runtime_error("List index (" + std::to_string(index) + ") out of bounds") {}

EInvalidCast::EInvalidCast() : std::runtime_error("Invalid type cast") {}

EFileOpenError::EFileOpenError(const std::string &fileName)
    : std::runtime_error("Unable to open file \"" + fileName + "\"") {}

EFileWriteError::EFileWriteError(std::string file, WriteFailure failure, const std::string &detail)
    : std::runtime_error("cannot write \"" + file + "\": " + writeFailureText(failure, detail)),
      file_(std::move(file)),
      failure_(failure),
      reason_(writeFailureText(failure, detail)) {}

EAdapterError::EAdapterError(const std::string &request) : std::runtime_error(noAnswerText(request)) {}

EAdapterError::EAdapterError(ErrorInfo info) : std::runtime_error(errorText(info)), info_(std::move(info)) {}

EModelError::EModelError(ErrorInfo info) : std::runtime_error(errorText(info)), info_(std::move(info)) {}

const ErrorInfo *errorInfoOf(const std::exception &e) {
    if (const auto *adapter = dynamic_cast<const EAdapterError *>(&e)) return &adapter->info();
    if (const auto *model = dynamic_cast<const EModelError *>(&e)) return &model->info();
    return nullptr;
}
EFileOpenError::EFileOpenError(const std::string &fileName, const std::string &reason)
    : std::runtime_error(fileName + ": " + reason) {}

std::string sourcePlace(const std::string &file, int line) {
    if (file.empty()) return line > 0 ? "line " + std::to_string(line) + ": " : std::string();
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

ESourceError::ESourceError(std::string file, int line, std::string message)
    : EModelError(sourcePlace(file, line) + message),
      FFile(std::move(file)),
      FLine(line),
      FMessage(std::move(message)) {}

}  // namespace vantrel
