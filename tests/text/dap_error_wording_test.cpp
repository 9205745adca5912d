// SPDX-License-Identifier: GPL-3.0-or-later
// The core's English wording of a CMSIS-DAP probe's errors (dap_error_cases.h): each kind names the
// probe and the command, and the exceptions' messages are the same words.
#include <gtest/gtest.h>

#include "dap_error_cases.h"
#include "text/error_wording.h"
#include "text/errors.h"

namespace {

using namespace vantrel;

TEST(DapErrorWording, EachKindNamesTheProbeAndTheCommand) {
    for (const test::DapErrorCase &c : test::dapErrorCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText(c.info), c.core);
        EXPECT_EQ(EAdapterError(c.info).what(), c.core);
    }
}

}  // namespace
