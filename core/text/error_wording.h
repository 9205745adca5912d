// SPDX-License-Identifier: GPL-3.0-or-later
// The core's own wording of its errors, in English: every kind with its values in one table, used
// for the exceptions' messages and by the command-line tool. The window words the kinds itself.
#pragma once

#include <string>

#include "text/error_info.h"
#include "text/errors.h"

namespace vantrel {

// One kind with its values as an English sentence; empty for ErrorKind::None.
std::string errorText(const ErrorInfo &info);
// A request the adapter did not answer, named only by text: "the adapter does not answer: <request>".
std::string noAnswerText(const std::string &request);
// Why a file was not written, as the end of a sentence: "the disk is full"; detail is the
// system's own words for WriteFailure::Other.
std::string writeFailureText(WriteFailure failure, const std::string &detail = {});

}  // namespace vantrel
