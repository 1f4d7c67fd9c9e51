// The kill soak: the real program walks a loopback platform and is killed
// with SIGKILL at random moments, then started again, until the walk is
// done. After every kill the progress record must be a whole record whose
// totals never went down, the next start must clear the killed process's
// temporary files, and at the end the record's joins must be the platform's,
// but for joins the platform made in the moment a kill cut the program off
// before it could write them down.
//
//   kill_soak [KILLS] [SEED]     (defaults: 50 kills, a seed from the clock)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "records/progress_record.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kBeans = 20;
constexpr char kDone[] = "进程睡眠10分钟后自动退出";
constexpr char kAllDone[] = "上次已完成所有shopid";
const std::vector<std::string> kPins = {"jd_a", "jd_b", "jd_c"};

struct Totals {
  long long beans = 0;
  long long joins = 0;
};

class Soak {
 public:
  Soak(int kills, unsigned seed) : kills_(kills), random_(seed) {
    // Enough shops that every kill lands inside the walk.
    shopCount_ = 24 + 6 * kills;
    std::filesystem::create_symlink(MORVANE_BINARY, app_.path() / "morvane");
    app_.write("shopid.txt", platform_.addBeanShops(shopCount_, kBeans));
    std::string cookies;
    for (const std::string& pin : kPins) {
      const sandbox::PlatformAccount account{pin, "用户" + pin};
      platform_.addAccount(account);
      cookies += account.cookie() + "&";
    }
    platform_.setJoinsMakeMembers(true);
    concurrent_ = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
    app_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE = " + cookies +
                                        "\nopenCardBean = 10\nsleepNum = 0.01\nrecord = true\nonlyRecord = false\n"
                                        "memory = true\nprintlog = true\nisRemoteSid = false\nTG_BOT_TOKEN =\n"
                                        "TG_USER_ID =\nPUSH_PLUS_TOKEN =\nTG_PROXY_IP =\nTG_PROXY_PORT =\n"
                                        "TG_API_HOST =\nQYWX_AM =\nConcurrent = " +
                                        std::string(concurrent_ ? "true" : "false") + "\nBARK =\n");
  }

  int run() {
    std::cout << "kill soak: " << kills_ << " kills, " << shopCount_ << " shops, " << kPins.size() << " accounts, "
              << (concurrent_ ? "concurrent" : "single-account") << " mode" << std::endl;
    for (int kill = 1; kill <= kills_; ++kill) {
      testkit::Process program = start();
      if (!checkStartCleared(program)) return 1;
      const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 600)(random_));
      std::this_thread::sleep_for(delay);
      if (finished(program.output())) {
        std::cout << "the walk finished before kill " << kill << std::endl;
        return finish(program);
      }
      program.kill();
      program.waitForExit(10s);
      killedPids_.push_back(program.pid());
      if (!checkRecordAfterKill(kill, delay)) return 1;
    }
    testkit::Process last = start();
    if (!checkStartCleared(last)) return 1;
    if (!last.waitForOutput(kDone, 600s)) return fail("the last run did not finish:\n" + last.output());
    return finish(last);
  }

 private:
  testkit::Process start() {
    std::map<std::string, std::string> env = platform_.environment();
    env["PATH"] = "/usr/bin:/bin";
    return testkit::Process((app_.path() / "morvane").string(), app_.path().parent_path().string(), env);
  }

  static bool finished(const std::string& output) {
    return output.find(kDone) != std::string::npos || output.find(kAllDone) != std::string::npos;
  }

  // Once a run is past its start-up, no temporary file of a killed run is left.
  bool checkStartCleared(testkit::Process& program) {
    if (!program.waitForOutput("获取账号...", 60s)) {
      return failed("the program did not get past its start-up:\n" + program.output());
    }
    for (const auto& folder : {app_.path(), app_.path() / "log"}) {
      if (!std::filesystem::exists(folder)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        for (const int pid : killedPids_) {
          if (name.find(".tmp-" + std::to_string(pid) + "-") != std::string::npos) {
            return failed("a killed run's temporary file survived the next start: " + name);
          }
        }
      }
    }
    return true;
  }

  // Every account's totals on disk (none yet: zeros), or nullopt when the
  // record is torn or foreign, which fails the soak.
  std::optional<std::map<std::string, Totals>> readRecord(std::string& problem) const {
    if (!app_.exists("log/memory.json")) {
      std::map<std::string, Totals> none;
      for (const std::string& pin : kPins) none[pin] = {};
      return none;
    }
    const auto record = records::Record::parse(app_.read("log/memory.json"), nullptr, false);
    if (!record.is_object()) {
      problem = "log/memory.json is not a whole record:\n" + app_.read("log/memory.json");
      return std::nullopt;
    }
    std::map<std::string, Totals> totals;
    for (const std::string& pin : kPins) {
      const auto beans = record.find(pin);
      const auto joins = record.find(pin + "_ok");
      if ((beans != record.end() && !beans->is_number_integer()) ||
          (joins != record.end() && !joins->is_number_integer())) {
        problem = "the totals of " + pin + " are not whole numbers";
        return std::nullopt;
      }
      totals[pin] = {beans == record.end() ? 0 : beans->get<long long>(),
                     joins == record.end() ? 0 : joins->get<long long>()};
    }
    return totals;
  }

  bool checkRecordAfterKill(int kill, std::chrono::milliseconds delay) {
    std::string problem;
    const auto totals = readRecord(problem);
    if (!totals) return failed("after kill " + std::to_string(kill) + ": " + problem);
    long long joins = 0;
    for (const std::string& pin : kPins) {
      const Totals& now = totals->at(pin);
      const Totals& before = last_[pin];
      if (now.beans < before.beans || now.joins < before.joins) {
        return failed("after kill " + std::to_string(kill) + ": the totals of " + pin + " went down");
      }
      joins += now.joins;
    }
    last_ = *totals;
    std::cout << "kill " << kill << " after " << delay.count() << " ms: record whole, " << joins << " joins recorded, "
              << platform_.joinsMade() << " made by the platform" << std::endl;
    return true;
  }

  int finish(testkit::Process& program) {
    program.interrupt();
    const int code = program.waitForExit(30s);
    if (code != 0 && code != 3) return fail("the last run ended with code " + std::to_string(code));
    std::string problem;
    const auto totals = readRecord(problem);
    if (!totals) return fail(problem);
    long long recorded = 0;
    for (const std::string& pin : kPins) {
      const Totals& t = totals->at(pin);
      if (t.beans != kBeans * t.joins) return fail("the beans of " + pin + " do not match its joins");
      recorded += t.joins;
    }
    const auto made = static_cast<long long>(platform_.joinsMade());
    // Below all: the offer query goes out with a random account's cookie, and
    // an account already a member makes the shop look joined for the one
    // whose turn it is, by the rule.
    const long long all = static_cast<long long>(shopCount_) * static_cast<long long>(kPins.size());
    // A kill can cut off the joins in flight: one per worker, or one per
    // account and worker in concurrent mode.
    const long long inFlight = 2 * (concurrent_ ? static_cast<long long>(kPins.size()) : 1);
    const long long lost = made - recorded;
    std::cout << "done: " << killedPids_.size() << " kills, " << made << " of " << all
              << " possible joins made by the platform, " << recorded << " recorded, " << lost
              << " cut off by a kill between the platform's answer and the record" << std::endl;
    if (lost < 0 || lost > inFlight * static_cast<long long>(killedPids_.size())) {
      return fail("the record's joins differ from the platform's by more than the kills can explain");
    }
    std::cout << "kill soak passed" << std::endl;
    return 0;
  }

  static int fail(const std::string& what) {
    std::cout << "kill soak FAILED: " << what << std::endl;
    return 1;
  }
  static bool failed(const std::string& what) {
    fail(what);
    return false;
  }

  const int kills_;
  std::mt19937 random_;
  int shopCount_ = 0;
  bool concurrent_ = false;
  testkit::TempDir app_;
  testkit::TestPlatform platform_;
  std::vector<int> killedPids_;
  std::map<std::string, Totals> last_;
};

}  // namespace
}  // namespace morvane

int main(int argc, char** argv) {
  const int kills = argc > 1 ? std::atoi(argv[1]) : 50;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                 : static_cast<unsigned>(std::random_device{}());
  std::cout << "seed " << seed << " (replay: scripts/soak " << kills << " " << seed << ")" << std::endl;
  return morvane::Soak(kills, seed).run();
}
