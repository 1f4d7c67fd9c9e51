// A whole run's context inside a test: a temporary working folder, settings
// to fill, a captured console, a fake clock, and either the loopback platform
// over the real transport or the in-process transport.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/exit_request.h"
#include "net/curl_http_client.h"
#include "platform/endpoints.h"
#include "push/channel_table.h"
#include "push/dispatch.h"
#include "run/run_context.h"
#include "settings/channel_settings.h"
#include "settings/run_values.h"
#include "settings/settings.h"
#include "testkit/fake_clock.h"
#include "testkit/fake_transport.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"
#include "testkit/trust.h"

namespace morvane::testkit {

// Everything a run's context holds but the transport, which the fixture
// below brings: a temporary working folder, settings to fill, a captured
// console, a fake clock.
class RunParts {
 protected:
  // The run's values in the test's folder, on a fixed day.
  static settings::RunValues testValues(const TempDir& dir) {
    settings::RunValues values;
    values.pwd = dir.pwd();
    values.timestamp = 1772352000000;
    values.today = "2026-03-01";
    return values;
  }

  RunParts(net::HttpClient& transport, const platform::Endpoints& endpoints, const run::MakerAddresses& maker)
      : transport_(transport), endpoints_(endpoints), maker_(maker) {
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

  // One message through the channel of that name in notify_mode, as
  // dispatch sends each part.
  push::Delivery sendThrough(std::string_view channel, const std::string& title, const std::string& content) {
    return push::sendOne(*push::channelNamed(channel), pushSetup_, title, content);
  }

  net::HttpClient& transport_;
  TempDir dir_;
  settings::Settings settings_;
  settings::RunValues values_ = testValues(dir_);
  std::vector<std::string> notifyMode_;
  std::ostringstream out_;
  std::istringstream in_;
  console::Console console_{out_, in_};
  FakeClock clock_;
  platform::Endpoints endpoints_;
  sys::Random random_{20261215};
  platform::PlatformClient client_{transport_, endpoints_, random_, values_.timestamp};
  records::ProgressRecord record_{settings_, values_, console_};
  records::RecordFiles files_{settings_, values_, console_};
  push::ServiceAddresses pushServices_;
  net::CurlHttpClient mail_{trustTestAuthority()};
  push::SettingLookup pushSettings_ = settings::channelSettings(settings_);
  push::PushSetup pushSetup_{pushSettings_, pushServices_, transport_, console_, clock_, &mail_, kUserAgent};
  push::Pushes dispatch_{pushSetup_, notifyMode_};
  // What the pushes of the tests name themselves by.
  static constexpr const char* kUserAgent = "Morvane/test";
  run::MakerAddresses maker_;
  run::RunContext context_{settings_, values_, console_, clock_,    transport_,
                           client_,   record_, files_,   dispatch_, maker_};
};

// The loopback world and the real transport (real TLS, real verification),
// made before the run's parts that use them.
struct LoopbackWorld {
  TestPlatform platform_;
  net::CurlHttpClient http_{trustTestAuthority()};
};

// A whole run's context against the loopback platform.
class RunFixture : public ::testing::Test, protected LoopbackWorld, protected RunParts {
 protected:
  RunFixture() : RunParts(http_, platform_.endpoints(), {{platform_.noticeUrl()}, {platform_.shopListUrl()}}) {}
};

// The in-process transport, made before the run's parts that use it.
struct OfflineWorld {
  FakeTransport http_;
};

// A whole run's context over the in-process transport: for reading answers,
// where TLS and a server add nothing. Every platform role is "platform.test".
class OfflineRunFixture : public ::testing::Test, protected OfflineWorld, protected RunParts {
 protected:
  static constexpr char kNoticeUrl[] = "https://maker.test/publish/notice.json";
  static constexpr char kShopListUrl[] = "https://maker.test/publish/shopid.txt";

  static platform::Endpoints offlineEndpoints() {
    return {"platform.test", "platform.test", "platform.test", "platform.test", "platform.test"};
  }

  OfflineRunFixture() : RunParts(http_, offlineEndpoints(), {{kNoticeUrl}, {kShopListUrl}}) {}
};

}  // namespace morvane::testkit
