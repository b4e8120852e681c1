// The Windows suite's entry: GoogleTest, ending with the one summary line the test scripts read.
#include <cstdio>

#include <gtest/gtest.h>

#include "windows/win32.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  std::printf("%d passed, %d failed, %d skipped\n", run.successful_test_count(), run.failed_test_count(),
              run.skipped_test_count());
  std::fflush(stdout);
  ::CoUninitialize();
  return result;
}
