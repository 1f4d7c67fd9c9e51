// A whole run's context inside a test: a temporary working folder, settings
// to fill, a captured console, a fake clock, the loopback platform.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/exit_request.h"
#include "net/curl_http_client.h"
#include "platform/endpoints.h"
#include "run/run_context.h"
#include "settings/run_values.h"
#include "settings/settings.h"
#include "testkit/fake_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"
#include "testkit/trust.h"

namespace morvane::testkit {

class RunFixture : public ::testing::Test {
 protected:
  // The run's values in the test's folder, on a fixed day.
  static settings::RunValues testValues(const TempDir& dir) {
    settings::RunValues values;
    values.pwd = dir.pwd();
    values.timestamp = 1772352000000;
    values.today = "2026-03-01";
    return values;
  }

  RunFixture() {
    settings_.JD_COOKIE = "";
    settings_.openCardBean = 10;
    settings_.sleepNum = 0.0;
    std::filesystem::create_directory(dir_.path() / "log");
  }

  // Runs `step`, which must end the run, and gives its exit request.
  template <class Step>
  console::ExitRequest expectExit(Step&& step) {
    try {
      step();
    } catch (const console::ExitRequest& request) {
      return request;
    }
    ADD_FAILURE() << "the run did not end";
    return {};
  }

  std::string printed() const { return out_.str(); }

  TempDir dir_;
  settings::Settings settings_;
  settings::RunValues values_ = testValues(dir_);
  std::vector<std::string> notifyMode_;
  std::ostringstream out_;
  std::istringstream in_;
  console::Console console_{out_, in_};
  FakeClock clock_;
  testkit::TestPlatform platform_;
  net::CurlHttpClient http_{trustTestAuthority()};
  platform::Endpoints endpoints_ = platform_.endpoints();
  sys::Random random_{20261215};
  platform::PlatformClient client_{http_, endpoints_, random_, values_.timestamp};
  records::ProgressRecord record_{settings_, values_, console_};
  records::RecordFiles files_{settings_, values_, console_};
  push::PushServices pushServices_;
  push::PushContext pushContext_{settings_, pushServices_, http_, console_};
  push::Pushes dispatch_{pushContext_, notifyMode_};
  run::MakerAddresses maker_{platform_.noticeUrl(), platform_.shopListUrl()};
  run::RunContext context_{settings_, values_, console_, clock_, http_, client_, record_, files_, dispatch_, maker_};
};

}  // namespace morvane::testkit
