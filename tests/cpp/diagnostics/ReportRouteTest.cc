/*
 * Tests routing of assertion, error and trace reports to a host. With routing on, reports raised
 * inside a HostCall stay off stdout and stderr and queue in order for takeReports. Reports raised
 * on other threads outside any call also queue, but only up to kProcessLimit plus one summary
 * entry. TearDown turns routing off and drains the queue so that no report reaches the next test.
 */
#include "foundation/ReportRoute.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "DiagnosticsFixture.h"
#include "qelLib/qelTerminate.h"

namespace {

using qel::ReportKind;

class ReportRouteTest : public DiagnosticsFixture {
 protected:
  void TearDown() override {
    // Routing is switched off before the drain, so nothing raised during teardown can queue again.
    qel::setReportsToHost(false);
    qel::takeReports();
    DiagnosticsFixture::TearDown();
  }
};

TEST_F(ReportRouteTest, RoutedReportsLeaveTheConsoleAndWaitInOrder) {
  qel::setReportsToHost(true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<qel::Report> got;
  {
    qel::HostCall call;
    qelTerminate("f", 7, "m");
    LogError("C", "m").setMessageKey("ERR_FileCreate").addArgument("x.txt").logAppError();
    Debug::setTraceOn(1);
    Debug::trace("hello", 2);
    Debug::setTraceOn(0);
    // True while reports are pending for this outermost call, and false once they have been taken.
    EXPECT_TRUE(call.outermostWithReports());
    got = qel::takeReports();
    EXPECT_FALSE(call.outermostWithReports());
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind, ReportKind::kAssertion);
  EXPECT_EQ(got[0].text, "Assertion failed: file \"f\", line 7: m");
  EXPECT_EQ(got[1].kind, ReportKind::kError);
  EXPECT_EQ(got[1].text, "C.m: The file x.txt could not be created.");
  EXPECT_EQ(got[2].kind, ReportKind::kTrace);
  EXPECT_NE(got[2].text.find("|hello"), std::string::npos) << got[2].text;

  // Log-to-file wins over the route.
  LogError::setLogToFile(1);
  LogError("C", "m").setMessage("to the file").logAppError();
  EXPECT_TRUE(qel::takeReports().empty());
}

TEST_F(ReportRouteTest, ReportsOutsideHostCallsWaitForAnyThreadBounded) {
  qel::setReportsToHost(true);
  std::thread([] {
    // Five reports more than the limit are raised, so the queue must cut them short.
    for (std::size_t i = 0; i < qel::kProcessLimit + 5; ++i) qelTerminate("f", 1, "m");
  }).join();
  qel::HostCall call;
  EXPECT_TRUE(call.outermostWithReports());
  const std::vector<qel::Report> got = qel::takeReports();
  // The first kProcessLimit reports are kept, followed by one entry that summarizes the 5 dropped
  // ones.
  ASSERT_EQ(got.size(), qel::kProcessLimit + 1);
  EXPECT_EQ(got.back().text.find("5 more reports"), 0u) << got.back().text;
  {
    qel::HostCall nested;
    qelTerminate("f", 1, "m");
    EXPECT_FALSE(nested.outermostWithReports());  // delivered by the outermost call
  }
  // The report raised inside the nested call stays pending for this outer call.
  EXPECT_TRUE(call.outermostWithReports());
}

}  // namespace
