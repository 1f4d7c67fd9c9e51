// morvane: joins shop memberships for the user's own accounts where the
// joining gift reaches the bean threshold. The command line's options, or
// start-up then the run driver; the one place that ends the process.
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/delayed_exit.h"
#include "net/curl_http_client.h"
#include "net/name_servers.h"
#include "net/trust_store.h"
#include "platform/client.h"
#include "platform/endpoints.h"
#include "push/dispatch.h"
#include "push/service_addresses.h"
#include "records/progress_record.h"
#include "records/record_files.h"
#include "run/push_check.h"
#include "run/run_context.h"
#include "run/run_driver.h"
#include "run/settings_check.h"
#include "settings/channel_settings.h"
#include "settings/command_line.h"
#include "settings/start_up.h"
#include "settings/version.h"
#include "sys/random.h"
#include "sys/signals.h"
#include "sys/system.h"
#include "text/printable.h"

namespace {

// The options that answer at once; returns for a run or a test push.
void answerAtOnce(const morvane::settings::CommandLine& line, morvane::console::Console& console) {
  using namespace morvane;
  switch (line.command) {
    case settings::Command::Version:
      console.print(settings::versionLine());
      sys::endProcess(console::codeOf(console::ExitCause::Answered));
    case settings::Command::Help:
      console.print(settings::usage());
      sys::endProcess(console::codeOf(console::ExitCause::Answered));
    case settings::Command::Unknown:
      // A mistake goes to standard error, as commands do; --help's usage to
      // standard output.
      std::cerr << "未知的参数：" << text::printable(line.unknown) << "\n" << settings::usage() << std::endl;
      sys::endProcess(console::codeOf(console::ExitCause::UnknownOption));
    case settings::Command::Run:
    case settings::Command::TestPush:
    case settings::Command::Check:
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  sys::installInterruptHandler(console::codeOf(console::ExitCause::Interrupted));
  sys::prepareConsole();
  console::RealClock clock;
  console::Console console(std::cout, std::cin);
  // The arguments after the program's name (a program started with none at
  // all has argc 0).
  const settings::CommandLine line =
      settings::parseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + std::max(argc, 0)));
  answerAtOnce(line, console);
  // Before any other thread: the zone's files may be missing (no tzdata).
  if (const std::string zone = sys::settleTimeZone(); !zone.empty()) console.print(console::missingZoneLine(zone));
  const std::string startPath = argv[0] != nullptr ? argv[0] : "";
  const net::TrustStoreSearch trust = net::systemTrustStore(sys::environmentVariable);
  if (net::trustStoreMissing(trust)) console.print(net::missingTrustStoreLine(trust));
  net::CurlHttpClient http(
      net::transportOptionsFor(trust, net::nameServersFor(sys::environmentVariable, net::readSmallTextFile)));
  const platform::Endpoints endpoints = platform::endpointsFromEnvironment(sys::environmentVariable);
  sys::Random random;
  const push::ServiceAddresses pushServices(sys::environmentVariable);
  const run::MakerAddresses maker = run::makerAddressesFromEnvironment(sys::environmentVariable);
  // Declared out here: workers cut loose by an interrupt use them until the
  // process ends, which happens without leaving this scope.
  std::optional<settings::StartUp> startUp;
  std::optional<records::ProgressRecord> record;
  std::optional<records::RecordFiles> files;
  std::vector<std::string> notifyMode;
  push::SettingLookup pushSettings;
  std::optional<push::Pushes> pushes;
  std::optional<platform::PlatformClient> platform;
  std::optional<run::RunContext> context;
  try {
    // --check reads the settings as a run does (the reading's own lines
    // kept out of its report) and says what a run would make of them.
    if (line.command == settings::Command::Check) {
      std::ostringstream readingLines;
      std::istringstream noInput;
      console::Console quiet(readingLines, noInput);
      const settings::SettingsReport report =
          settings::reportSettings(sys::programPath(startPath), sys::environmentVariable, quiet);
      sys::endProcess(console::codeOf(run::checkSettings(report, console)));
    }
    // A test push reads the settings alone (nothing is required, checked or
    // locked); a run goes through the whole start-up. Both push alike.
    const bool testPush = line.command == settings::Command::TestPush;
    std::optional<settings::SettingsRead> read;
    if (testPush) {
      read.emplace(settings::readSettings(sys::programPath(startPath), sys::environmentVariable, console));
    } else {
      startUp.emplace(settings::startUp(sys::programPath(startPath), sys::environmentVariable, console, clock));
    }
    const settings::Settings& settings = testPush ? read->settings : startUp->settings;
    notifyMode = settings::notifyMode(settings);
    pushSettings = settings::channelSettings(settings);
    pushes.emplace(push::PushSetup{pushSettings, pushServices, http, console, clock, &http, settings::kUserAgent},
                   notifyMode);
    if (testPush) {
      const auto reading = read->fileIncomplete ? run::SettingsReading::Stopped : run::SettingsReading::Whole;
      sys::endProcess(console::codeOf(run::checkPushes(*pushes, notifyMode, reading, console)));
    }
    record.emplace(startUp->settings, startUp->values, console);
    files.emplace(startUp->settings, startUp->values, console);
    platform.emplace(platform::PlatformClient{http, endpoints, random, startUp->values.timestamp});
    context.emplace(run::RunContext{startUp->settings, startUp->values, console, clock, http, *platform, *record,
                                    *files, *pushes, maker});
    run::start(*context);
  } catch (const console::ExitRequest& request) {
    sys::endProcess(console::finishExit(request, console, clock,
                                        console::exitWaitFrom(sys::environmentVariable("MORVANE_EXIT_WAIT"))));
  } catch (const std::exception& e) {
    console.print(std::string("程序内部错误：") + e.what());
    sys::endProcess(console::codeOf(console::ExitCause::InternalError));
  }
}
