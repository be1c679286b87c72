// SPDX-License-Identifier: GPL-3.0-or-later
// A GoogleTest assertion over tmdtool's checks, for any test that writes TMD files:
//   EXPECT_TRUE(PassesTmdCheck(ReadFile(path)));
// fails with every error the checks find, one line each (warnings do not fail it).
// Link the test binary with tmdtool_core.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "tmdtool/inspect/checker.h"

namespace tamrosk2::tmdtool {

inline ::testing::AssertionResult PassesTmdCheck(std::string_view bytes) {
  CheckReport report = CheckTmd({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (report.Passed()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const Finding& finding : report.findings) {
    if (finding.severity == Severity::kError) failure << FormatFinding(finding) << "\n";
  }
  return failure;
}

}  // namespace tamrosk2::tmdtool
