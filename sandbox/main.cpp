// morvane-sandbox: the loopback world for trying Morvane without accounts.
//
//   morvane-sandbox [SCENARIO] [--env-file FILE] [--shop-ids FILE] [--config FILE] [--more-accounts N]
//
// Serves the scenario's platform, the maker's notice and published list and
// every push service on 127.0.0.1 (free ports, a throwaway certificate
// authority), prints the environment a run needs as shell lines (or writes
// them to FILE), a whole MorvaneConfig.ini for a run against it when asked,
// shows every push that arrives, and stops cleanly on SIGINT,
// SIGTERM or SIGHUP. Without SCENARIO it plays the demo world installed beside it.
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/platform.h"
#include "sandbox/push_services.h"
#include "sandbox/scenario.h"
#include "sys/files.h"
#include "text/lines.h"
#include "text/printable.h"

namespace {

using namespace morvane::sandbox;
namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: morvane-sandbox [SCENARIO] [--env-file FILE] [--shop-ids FILE] [--config FILE] [--more-accounts N]\n"
    "  SCENARIO            the world to play (default: the demo world installed beside the program)\n"
    "  --env-file FILE     write the environment a run needs to FILE instead of printing it\n"
    "  --shop-ids FILE     write the scenario's shop ids to FILE (a shopid.txt for the run)\n"
    "  --config FILE       write to FILE (mode 600: it holds the accounts' cookies) a whole MorvaneConfig.ini\n"
    "                      for a run against this sandbox: every channel set, with values made up for it\n"
    "  --more-accounts N   add N accounts (会员1 to 会员N, up to 10000) to the scenario's: a crowd\n"
    "                      whose run report is long\n";
constexpr int kMostMoreAccounts = 10000;
constexpr std::size_t kShownLines = 6;

struct Options {
  std::optional<fs::path> scenario;
  std::optional<fs::path> envFile;
  std::optional<fs::path> shopIdsFile;
  std::optional<fs::path> configFile;
  int moreAccounts = 0;
};

std::optional<Options> parseOptions(int argc, char** argv, std::string& problem) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--env-file" || arg == "--shop-ids" || arg == "--config") {
      if (i + 1 == argc) {
        problem = arg + " needs a file name";
        return std::nullopt;
      }
      (arg == "--env-file"   ? options.envFile
       : arg == "--shop-ids" ? options.shopIdsFile
                             : options.configFile) = fs::path(argv[++i]);
    } else if (arg == "--more-accounts") {
      const std::string count = i + 1 < argc ? argv[++i] : "";
      const bool digits =
          !count.empty() && count.size() <= 5 && count.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoi(count) > kMostMoreAccounts) {
        problem = "--more-accounts needs a number from 0 to " + std::to_string(kMostMoreAccounts);
        return std::nullopt;
      }
      options.moreAccounts = std::stoi(count);
    } else if (arg == "--help" || arg == "-h") {
      problem = "";
      return std::nullopt;
    } else if (arg.starts_with("-") || options.scenario) {
      problem = "unexpected argument: " + arg;
      return std::nullopt;
    } else {
      options.scenario = fs::path(arg);
    }
  }
  return options;
}

// The demo world: share/morvane/ beside the program's bin/ folder, both when
// installed and in the build tree.
fs::path demoWorld() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return program.parent_path().parent_path() / "share" / "morvane" / "demo-world.json";
}

std::string shellQuoted(const std::string& value) {
  std::string quoted = "'";
  for (const char c : value) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Replaced atomically: a reader waiting for the file never meets half of it.
void writeWhole(const fs::path& file, const std::string& text) {
  std::string error;
  if (!morvane::sys::replaceFile(file.string(), text, error)) throw std::runtime_error(error);
}

// The same, readable by its owner alone.
void writePrivate(const fs::path& file, const std::string& text) {
  writeWhole(file, "");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  writeWhole(file, text);
}

void show(const SeenPush& push) {
  std::ostringstream out;
  out << "[push] " << push.channel << ": " << morvane::text::printable(push.title) << "\n";
  const std::vector<std::string_view> lines = morvane::text::splitLines(push.text);
  for (std::size_t i = 0; i < lines.size() && i < kShownLines; ++i) {
    out << "       | " << morvane::text::printable(lines[i], morvane::text::Layout::Keep) << "\n";
  }
  if (lines.size() > kShownLines) out << "       | … " << lines.size() - kShownLines << " more lines\n";
  std::cout << out.str() << std::flush;
}

int serve(const Options& options, const sigset_t& stopSignals) {
  const fs::path scenarioFile = options.scenario.value_or(demoWorld());
  Scenario scenario;
  try {
    scenario = readScenario(scenarioFile);
  } catch (const ScenarioError& error) {
    std::cerr << "morvane-sandbox: " << error.what() << "\n";
    return 2;
  }

  for (int i = 1; i <= options.moreAccounts; ++i) {
    scenario.accounts.push_back({"jd_crowd_" + std::to_string(i), "会员" + std::to_string(i)});
  }

  SandboxPlatform platform;
  SandboxPushServices pushes;
  play(scenario, platform);
  pushes.setListener(show);

  std::map<std::string, std::string> environment = platform.environment();
  environment.merge(pushes.environment());
  std::string lines;
  for (const auto& [name, value] : environment) lines += "export " + name + "=" + shellQuoted(value) + "\n";
  lines += "export MORVANE_SANDBOX_COOKIES=" + shellQuoted(cookiesOf(scenario)) + "\n";

  std::cout << "# morvane-sandbox: " << scenarioFile.string() << " (" << scenario.shops.size() << " shops, "
            << scenario.accounts.size() << " accounts), platform " << platform.server().baseUrl() << ", pushes "
            << pushes.server().baseUrl() << "\n";
  if (options.shopIdsFile) {
    std::string ids;
    for (const PlatformShop& shop : scenario.shops) ids += shop.shopId + "\n";
    writeWhole(*options.shopIdsFile, ids);
  }
  // Written before the environment, which callers wait for.
  if (options.configFile) writePrivate(*options.configFile, pushes.settingsFile(cookiesOf(scenario)));
  if (options.envFile) {
    writeWhole(*options.envFile, lines);
    std::cout << "# environment written to " << options.envFile->string() << "\n";
  } else {
    std::cout << lines;
  }
  std::cout << "# serving until SIGINT, SIGTERM or SIGHUP\n" << std::flush;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
  std::cout << "# morvane-sandbox: stopped (" << name << ")\n" << std::flush;
  // The environment names a certificate that goes with this process.
  if (options.envFile) {
    std::error_code ignored;
    fs::remove(*options.envFile, ignored);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string problem;
  const auto options = parseOptions(argc, argv, problem);
  if (!options) {
    (problem.empty() ? std::cout : std::cerr)
        << (problem.empty() ? "" : "morvane-sandbox: " + problem + "\n") << kUsage;
    return problem.empty() ? 0 : 2;
  }
  // Blocked before any thread starts, so that every thread inherits the
  // mask and the signals wait for sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);  // a closed terminal: the keys must still go
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    return serve(*options, stopSignals);
  } catch (const std::exception& error) {
    std::cerr << "morvane-sandbox: " << error.what() << "\n";
    return 1;
  }
}
