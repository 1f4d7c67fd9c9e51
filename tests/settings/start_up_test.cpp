#include "settings/start_up.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "console/exit_request.h"
#include "settings/channel_settings.h"
#include "testkit/fake_clock.h"
#include "testkit/temp_dir.h"

namespace morvane::settings {
namespace {

// startUp changes the working directory, which belongs to the whole process, so the fixture saves
// it and puts it back for the tests that follow.
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() : previousFolder_(std::filesystem::current_path()) {}
  // The destructor body runs before the members are destroyed, so the process has left the
  // temporary folder by the time dir_ goes away.
  ~StartUpTest() override { std::filesystem::current_path(previousFolder_); }

  StartUp run() { return startUp((dir_.path() / "morvane").string(), lookup(), console_, clock_); }
  // Turns the expected exception into a value. ADD_FAILURE does not stop the test, so a start that
  // returns normally is recorded as a failure and the caller goes on with a default request.
  console::ExitRequest runExpectingExit() {
    try {
      run();
    } catch (const console::ExitRequest& request) {
      return request;
    }
    ADD_FAILURE() << "start-up did not end the run";
    return {};
  }
  // Reads env_ when a name is asked for, and keeps an absent variable (nullopt) distinct from one
  // set to an empty string.
  EnvironmentLookup lookup() {
    return [this](const std::string& name) -> std::optional<std::string> {
      const auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
  }

  std::filesystem::path previousFolder_;
  testkit::TempDir dir_;
  std::map<std::string, std::string> env_;
  std::ostringstream out_;
  std::istringstream in_;
  console::Console console_{out_, in_};
  testkit::FakeClock clock_;
};

TEST_F(StartUpTest, MovesIntoTheProgramFolderAndFixesTheRunValues) {
  dir_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE=\nopenCardBean=5\nsleepNum=1\n");
  const StartUp result = run();
  EXPECT_EQ(std::filesystem::current_path(), dir_.path());
  EXPECT_EQ(result.values.pwd, dir_.pwd());
  EXPECT_EQ(result.values.version, kVersion);
  EXPECT_EQ(result.values.timestamp, 1772352000000);
  EXPECT_EQ(result.values.today.size(), 10u);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "log"));
  EXPECT_EQ(result.settings.JD_COOKIE, "");  // present though empty
  // The file has no record key, which causes this message. The run still succeeds, so openCardBean
  // and sleepNum were kept from the file: without them, and with env_ empty, the start would be
  // refused.
  EXPECT_EQ(out_.str(), "参数配置有误，请检查MorvaneConfig.ini\nError: [main] 段缺少 record\n尝试从Env环境获取！\n");
}

TEST_F(StartUpTest, ASecondRunInTheSameFolderEndsAtOnceWithCodeFive) {
  // The cookie, the threshold and the pace are the values without which a start is refused, so
  // this is enough to run with no file.
  env_ = {{"JD_COOKIE", "pt_key=k;pt_pin=p;"}, {"openCardBean", "5"}, {"sleepNum", "0"}};
  {
    // Must stay alive during the second run, because it owns the lock; leaving the block releases
    // it. Both runs happen in one process, so the lock has to conflict even there.
    const StartUp first = run();
    ASSERT_EQ(first.folderLock->state(), sys::FileLock::State::Held);
    out_.str("");
    const console::ExitRequest second = runExpectingExit();
    EXPECT_EQ(second.code, 5);
    EXPECT_EQ(second.kind, console::ExitKind::Direct);
    EXPECT_EQ(second.waitSeconds, 0);
    EXPECT_NE(out_.str().find("另一个 Morvane 正在此文件夹中运行（log/morvane.lock 已被锁定），本次运行结束\n"),
              std::string::npos)
        << out_.str();
  }
  // The first run has ended: the folder is free again.
  EXPECT_EQ(run().folderLock->state(), sys::FileLock::State::Held);
}

#ifndef _WIN32
// A link in the lock's place would make the lock create or hold the file it
// points at: the lock fails with the usual line, and the target stays absent.
TEST_F(StartUpTest, ALinkInTheLocksPlaceIsNotFollowed) {
  env_ = {{"JD_COOKIE", "pt_key=k;pt_pin=p;"}, {"openCardBean", "5"}, {"sleepNum", "0"}};
  std::filesystem::create_directory(dir_.path() / "log");
  std::filesystem::create_symlink(dir_.path() / "elsewhere", dir_.path() / "log" / "morvane.lock");
  const StartUp result = run();
  // A lock that cannot be taken does not end the run, unlike one held by another run, which ends
  // it with code 5.
  EXPECT_EQ(result.folderLock->state(), sys::FileLock::State::Failed);
  EXPECT_FALSE(dir_.exists("elsewhere"));
  EXPECT_NE(out_.str().find("无法锁定本文件夹，无法防止两次运行重叠：无法打开 "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("log/morvane.lock"), std::string::npos) << out_.str();
}
#endif

TEST_F(StartUpTest, TemporariesLeftByAnEndedProcessAreClearedAtStart) {
  dir_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE=\nopenCardBean=5\nsleepNum=1\n");
  std::filesystem::create_directory(dir_.path() / "log");
  // Left by a process of our own id, as a container's next run would have it.
  const std::string own = std::to_string(::getpid());
  for (const std::string& name : std::vector<std::string>{
           "log/memory.json.tmp-" + own + "-7", "MorvaneConfig.ini.tmp-" + own + "-0", "Readme.md.tmp-" + own + "-2"}) {
    dir_.write(name, "torn");
  }
  // Has the shape of a temporary name, but notes is not a file the program writes, so it must
  // survive.
  dir_.write("log/notes.tmp-1-1", "not ours");
  run();
  // The two entries are notes.tmp-1-1 and morvane.lock, which stays on disk after the discarded
  // StartUp has let it go. A surviving memory.json temporary would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "log"), {}), 2);  // with the lock
  EXPECT_TRUE(dir_.exists("log/notes.tmp-1-1"));
  EXPECT_FALSE(dir_.exists("MorvaneConfig.ini.tmp-" + own + "-0"));
  EXPECT_FALSE(dir_.exists("Readme.md.tmp-" + own + "-2"));
}

TEST_F(StartUpTest, TheEnvironmentStandsInForAMissingFile) {
  env_ = {{"JD_COOKIE", "pt_key=k;pt_pin=p;"}, {"openCardBean", "10"}, {"sleepNum", "0"}, {"BARK", "bk"}};
  const StartUp result = run();
  EXPECT_EQ(result.settings.openCardBean, 10);
  EXPECT_EQ(settings::notifyMode(result.settings), std::vector<std::string>{"bark"});
  EXPECT_NE(out_.str().find("参数配置有误，请检查MorvaneConfig.ini\nError: "), std::string::npos);
}

TEST_F(StartUpTest, NoCookieAnywhereEndsDirectlyWithCodeOneAfterAMinute) {
  // "short" has five characters and a cookie needs at least eleven, so it counts as no cookie at
  // all.
  env_ = {{"JD_COOKIE", "short"}, {"openCardBean", "10"}, {"sleepNum", "0"}};
  const console::ExitRequest exit = runExpectingExit();
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.kind, console::ExitKind::Direct);
  EXPECT_EQ(exit.waitSeconds, 60);
  EXPECT_NE(out_.str().find("[MorvaneConfig.ini] 和 [Env环境] 都无法获取到您的cookies，请配置!\nError: "),
            std::string::npos);
  // The refusal comes before the log folder is created, so a failed start leaves none behind.
  EXPECT_FALSE(dir_.exists("log"));
}

TEST_F(StartUpTest, AThresholdOrPaceThatIsMissingOrWrongIsRefusedByName) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* key;
  };
  // The rows cover an absent value, text that is no number, a number with a trailing letter, and
  // -1, which is a number but is refused as a pace.
  const Case cases[] = {
      {{{"sleepNum", "1"}}, "openCardBean"},
      {{{"openCardBean", "10"}}, "sleepNum"},
      {{{"openCardBean", "10"}, {"sleepNum", "-1"}}, "sleepNum"},
      {{{"openCardBean", "lots"}, {"sleepNum", "1"}}, "openCardBean"},
      {{{"openCardBean", "10"}, {"sleepNum", "1s"}}, "sleepNum"},
  };
  for (const Case& c : cases) {
    env_ = c.env;
    // Added to every row so that a missing cookie cannot be what ends the run.
    env_["JD_COOKIE"] = "pt_key=k;pt_pin=p;";
    out_.str("");
    const console::ExitRequest exit = runExpectingExit();
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.kind, console::ExitKind::Direct);
    const std::string printed = out_.str();
    // Earlier lines may mention other keys, so the search starts at the refusal itself. Without
    // that marker substr throws, which fails the test.
    const std::string refusal = printed.substr(printed.find("参数错误"));
    EXPECT_NE(refusal.find(c.key), std::string::npos) << refusal;
  }
}

}  // namespace
}  // namespace morvane::settings
