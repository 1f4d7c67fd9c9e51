// The cost of a whole walk: the real program against loopback worlds, beside
// a bare libcurl loop and Python's standard library making the same requests,
// its pacing, many accounts at once, and the scale figures of the shop list
// and the progress record. Rounds are interleaved and every figure is the
// median of its rounds; compare only figures of the same run.
//
//   walk_bench [--rounds N] [--only 123456] [--static PROGRAM]
//
// Started by scripts/bench, which builds the programs it names.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "sandbox/authority.h"
#include "testkit/test_world.h"
#include "text/percent.h"

namespace {

namespace fs = std::filesystem;
using namespace morvane;
using namespace std::chrono_literals;

constexpr char kClosingLine[] = "进程睡眠10分钟后自动退出";
constexpr long long kBeans = 20;

// What a finished child process used.
struct Usage {
  double user = 0;  // seconds
  double system = 0;
  double peakMegabytes = 0;
  double peakAnonymousMegabytes = 0;  // the run's own memory, without file pages
  int peakThreads = 0;
  bool ok = false;
  double cpu() const { return user + system; }
};

// A look at a running process: its threads and its peak resident memory so
// far. The peak is read from /proc (VmHWM) rather than taken from wait4:
// Linux hands a child the resident size of the process that forked it as its
// starting peak, and this process holds whole request logs.
struct Sample {
  int threads = 0;
  double peakMegabytes = 0;
  double anonymousMegabytes = 0;
};

Sample sample(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Sample taken;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) taken.threads = std::atoi(line.c_str() + 8);
    if (line.starts_with("VmHWM:")) taken.peakMegabytes = std::atof(line.c_str() + 6) / 1024.0;
    if (line.starts_with("RssAnon:")) taken.anonymousMegabytes = std::atof(line.c_str() + 8) / 1024.0;
  }
  return taken;
}

// Runs a program with a clean environment in `folder`, its output in `log`,
// its input closed. With `closingLine`, the program is interrupted once its
// output holds the line (morvane's closing wait).
Usage runMeasured(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const fs::path& folder, const fs::path& log, const char* closingLine = nullptr) {
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> args, envs;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  for (const std::string& line : envText) envs.push_back(const_cast<char*>(line.c_str()));
  args.push_back(nullptr);
  envs.push_back(nullptr);

  // The read end sees its end once the child has replaced itself with the
  // program: until then /proc shows this process's copied memory.
  int execed[2];
  if (pipe2(execed, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    execve(args[0], args.data(), envs.data());
    _exit(127);
  }
  close(execed[1]);
  char ignored = 0;
  while (read(execed[0], &ignored, 1) > 0) {
  }
  close(execed[0]);
  Usage usage;
  std::ifstream reader;
  std::string seen;
  bool interrupted = false;
  while (true) {
    int status = 0;
    rusage used{};
    if (wait4(pid, &status, WNOHANG, &used) == pid) {
      usage.user = static_cast<double>(used.ru_utime.tv_sec) + static_cast<double>(used.ru_utime.tv_usec) / 1e6;
      usage.system = static_cast<double>(used.ru_stime.tv_sec) + static_cast<double>(used.ru_stime.tv_usec) / 1e6;
      const bool exited = WIFEXITED(status) || (interrupted && WIFSIGNALED(status));
      usage.ok = exited && (closingLine != nullptr ? interrupted : WEXITSTATUS(status) == 0);
      return usage;
    }
    const Sample now = sample(pid);
    usage.peakThreads = std::max(usage.peakThreads, now.threads);
    usage.peakMegabytes = std::max(usage.peakMegabytes, now.peakMegabytes);
    usage.peakAnonymousMegabytes = std::max(usage.peakAnonymousMegabytes, now.anonymousMegabytes);
    if (closingLine != nullptr && !interrupted) {
      if (!reader.is_open()) reader.open(log, std::ios::binary);
      reader.clear();
      std::string chunk(1 << 16, '\0');
      reader.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      seen.append(chunk.data(), static_cast<std::size_t>(reader.gcount()));
      if (seen.find(closingLine) != std::string::npos) {
        usage.peakMegabytes = std::max(usage.peakMegabytes, sample(pid).peakMegabytes);
        kill(pid, SIGINT);
        interrupted = true;
      }
      if (seen.size() > 4096) seen.erase(0, seen.size() - 4096);
    }
    std::this_thread::sleep_for(5ms);
  }
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A loopback platform with `shops` shops that all give kBeans beans and
// `accounts` accounts with their nicknames.
struct World {
  World(int shops, int accounts) : shopCount(shops), accountCount(accounts) {
    shopIds = platform.addBeanShops(shops, kBeans) + "\n";
    for (int i = 1; i <= accounts; ++i) {
      const sandbox::PlatformAccount account{"jd_bench_" + std::to_string(i), "用户" + std::to_string(i)};
      platform.addAccount(account);
      cookies += account.cookie() + "&";
    }
    cookies.pop_back();
  }
  testkit::TestPlatform platform;
  int shopCount;
  int accountCount;
  std::string shopIds;
  std::string cookies;
};

struct Paths {
  fs::path binaries;       // the build's bin/ folder
  fs::path staticProgram;  // the static x86-64 program (row 6)
  fs::path bench;          // the build's bench/ folder
  fs::path scratch;
  fs::path trustStore;
};

struct WalkRun {
  Usage usage;
  std::vector<testkit::RecordedRequest> requests;
  // Ran to its end, with every join the world offers and every request
  // the walk makes there: a refused connection fails no walk by itself.
  bool complete = false;
};

// One run of the real program (the build's, or `program`) over the world, in
// a folder of its own. With `withoutFlush` the flushes to disk are left out
// (no_flush_shim), to show what they cost.
WalkRun walk(World& world, const Paths& paths, const std::string& name, double sleepNum, bool concurrent,
             bool withoutFlush = false, const fs::path& program = {}) {
  const fs::path folder = paths.scratch / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::create_symlink(program.empty() ? paths.binaries / "morvane" : program, folder / "morvane");
  std::ofstream(folder / "shopid.txt") << world.shopIds;
  std::ofstream(folder / "MorvaneConfig.ini")
      << "[main]\nJD_COOKIE = " << world.cookies << "\nopenCardBean = 10\nsleepNum = " << sleepNum
      << "\nrecord = true\nonlyRecord = false\nmemory = true\nprintlog = true\nisRemoteSid = false\n"
      << "TG_BOT_TOKEN =\nTG_USER_ID =\nPUSH_PLUS_TOKEN =\nTG_PROXY_IP =\nTG_PROXY_PORT =\nTG_API_HOST =\n"
      << "QYWX_AM =\nConcurrent = " << (concurrent ? "true" : "false") << "\nBARK =\n";

  auto env = world.platform.environment();
  env["SSL_CERT_FILE"] = paths.trustStore.string();
  env["PATH"] = "/usr/bin:/bin";
  env["LANG"] = "C.UTF-8";
  env["HOME"] = folder.string();
  if (withoutFlush) env["LD_PRELOAD"] = (paths.bench / "libno_flush_shim.so").string();
  world.platform.tap().clearRequests();
  WalkRun run;
  run.usage = runMeasured({(folder / "morvane").string()}, env, folder, folder / "console.log", kClosingLine);
  run.requests = world.platform.tap().requests();
  // The notice and one account check each, then at every shop a vendor
  // look-up and a join for each account, and one offer query for them all
  // or one each in concurrent mode.
  const auto shops = static_cast<std::size_t>(world.shopCount);
  const auto accounts = static_cast<std::size_t>(world.accountCount);
  const std::size_t requests = 1 + accounts + shops * (concurrent ? 3 * accounts : 2 * accounts + 1);
  run.complete = run.usage.ok && world.platform.calls("bindWithVender").size() == shops * accounts &&
                 run.requests.size() == requests;
  return run;
}

// The recorded requests as the lines curl_floor and stdlib_client.py replay.
fs::path writeRequests(const std::vector<testkit::RecordedRequest>& requests, const std::string& baseUrl,
                       const fs::path& file) {
  std::ofstream out(file);
  for (const testkit::RecordedRequest& request : requests) {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [header, value] : request.headers) {
      if (header != "Content-Length") headers.push_back({header, value});
    }
    const std::string url = baseUrl + request.path + (request.rawQuery.empty() ? "" : "?" + request.rawQuery);
    out << nlohmann::json{{"method", request.method}, {"url", url}, {"headers", headers}, {"body", request.body}}.dump(
               -1, ' ', false, nlohmann::json::error_handler_t::replace)
        << "\n";
  }
  return file;
}

// The whole digits after `key` in the decoded query, or "".
std::string numberAfter(const std::string& query, const std::string& key) {
  const std::size_t at = query.find(key);
  if (at == std::string::npos) return "";
  std::size_t begin = at + key.size();
  while (begin < query.size() && (query[begin] == '"' || query[begin] == ':' || query[begin] == '=')) ++begin;
  std::size_t end = begin;
  while (end < query.size() && std::isdigit(static_cast<unsigned char>(query[end])) != 0) ++end;
  return query.substr(begin, end - begin);
}

// A walk's pacing from its request log. Per worker: the time between its
// requests (from one answer to the next connection) beside the pauses it
// must make there. A shop page is followed by one pause, and by the offer
// step's pause as well when the turn makes no query; an offer query by two
// (after the answer, then the offer step); a join by one (all of this
// world's joins succeed). The requests' own time (the handshakes and the
// answers) is the server's and the network's and is shown apart. The worker
// with the longer walk is reported.
struct Pacing {
  double between = 0;   // seconds between the worker's requests
  double required = 0;  // seconds of pauses required there
  double inRequests = 0;
  double walk = 0;  // from its first connection to its last answer
};

Pacing pacingOf(const std::vector<testkit::RecordedRequest>& requests, int shopCount, double sleepNum) {
  const int midNum = shopCount / 2;
  std::map<int, std::vector<std::pair<char, const testkit::RecordedRequest*>>> workers;
  for (const testkit::RecordedRequest& request : requests) {
    const std::string query = text::percentDecodeUtf8(request.rawQuery);
    char kind = 0;
    std::string shop;
    if (request.path == "/" && query.starts_with("shopId=")) {
      kind = 'V';
      shop = numberAfter(query, "shopId");
    } else if (request.path == "/client.action" && query.find("functionId=getShopOpenCardInfo") != std::string::npos) {
      kind = 'Q';
      shop = std::to_string(std::atol(numberAfter(query, "venderId").c_str()) - 100);
    } else if (request.path == "/client.action" && query.find("functionId=bindWithVender") != std::string::npos) {
      kind = 'J';
      shop = numberAfter(query, "shopId");
    } else {
      continue;
    }
    const int position = std::atoi(shop.c_str()) - 101;  // addBeanShops numbers shops from 101
    workers[position < midNum ? 1 : 2].emplace_back(kind, &request);
  }
  Pacing longest;
  for (auto& [worker, sequence] : workers) {
    std::sort(sequence.begin(), sequence.end(),
              [](const auto& a, const auto& b) { return a.second->connected < b.second->connected; });
    Pacing pacing;
    int pauses = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      const auto& [kind, request] = sequence[i];
      pacing.inRequests += std::chrono::duration<double>(request->answered - request->connected).count();
      if (i + 1 == sequence.size()) break;
      const auto& [nextKind, next] = sequence[i + 1];
      pacing.between += std::chrono::duration<double>(next->connected - request->answered).count();
      if (kind == 'V') pauses += nextKind == 'J' ? 2 : 1;
      if (kind == 'Q') pauses += 2;
      if (kind == 'J') pauses += 1;
    }
    pacing.required = pauses * sleepNum;
    pacing.walk =
        std::chrono::duration<double>(sequence.back().second->answered - sequence.front().second->connected).count();
    if (pacing.walk > longest.walk) longest = pacing;
  }
  return longest;
}

// "a / b" figures of the table.
struct Row {
  std::string what;
  std::string figure;
  std::string goal;
  std::string result;
};

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

std::string verdict(bool met) { return met ? "met" : "NOT MET"; }

fs::path sourceBench() { return fs::path(MORVANE_SOURCE_DIR) / "bench"; }

// The figures of a bench program's output line.
std::vector<double> figuresOf(const fs::path& log) {
  std::ifstream in(log);
  std::vector<double> figures;
  for (double value = 0; in >> value;) figures.push_back(value);
  return figures;
}

// Every round's figures.
struct Figures {
  std::vector<double> ourCpu, unflushedCpu, floorCpu, pythonCpu, ourPeak, pythonPeak;
  std::vector<double> pacedBetween, pacedRequired, pacedInRequests, pacedWalk, pacingRatio, unflushedPacingRatio;
  std::vector<double> manyCpu, manyPeak, manyThreads;
  std::vector<double> listSeconds, listPeak, listPython, rewriteFlushed, rewriteUnflushed;
  std::vector<double> staticCpu, staticPeak, staticAnonymous, dynamicCpu, dynamicPeak, dynamicAnonymous;
  std::size_t requestsPerWalk = 0, pacedRequests = 0, manyRequests = 0;
};

class Bench {
 public:
  explicit Bench(Paths paths) : paths_(std::move(paths)) {}

  // 1 and 2: the walk, then the floor and Python on its requests.
  void walkAndReplays(bool withPython) {
    std::fprintf(stderr, " whole walk");
    const WalkRun run = walk(whole_, paths_, "whole", 0, false);
    check(run.complete, "the 1000 x 2 walk");
    const double count = static_cast<double>(run.requests.size());
    figures_.requestsPerWalk = run.requests.size();
    figures_.ourCpu.push_back(run.usage.cpu() / count * 1000);
    figures_.ourPeak.push_back(run.usage.peakMegabytes);
    const fs::path replay =
        writeRequests(run.requests, whole_.platform.server().baseUrl(), paths_.scratch / "requests.jsonl");

    std::fprintf(stderr, ", without the flush");
    const WalkRun unflushed = walk(whole_, paths_, "whole-unflushed", 0, false, true);
    check(unflushed.complete, "the 1000 x 2 walk without the flush");
    figures_.unflushedCpu.push_back(unflushed.usage.cpu() / static_cast<double>(unflushed.requests.size()) * 1000);

    std::fprintf(stderr, ", floor");
    const Usage floor =
        runMeasured({(paths_.bench / "curl_floor").string(), replay.string(), paths_.trustStore.string()}, plainEnv(),
                    paths_.scratch, paths_.scratch / "floor.log");
    check(floor.ok, "curl_floor");
    figures_.floorCpu.push_back(floor.cpu() / count * 1000);
    if (!withPython) return;

    std::fprintf(stderr, ", python");
    const Usage python = runMeasured({"/usr/bin/python3", (sourceBench() / "stdlib_client.py").string(),
                                      replay.string(), paths_.trustStore.string()},
                                     plainEnv(), paths_.scratch, paths_.scratch / "python.log");
    check(python.ok, "stdlib_client.py");
    figures_.pythonCpu.push_back(python.cpu() / count * 1000);
    figures_.pythonPeak.push_back(python.peakMegabytes);
  }

  // 3.
  void pacing() {
    std::fprintf(stderr, " pacing");
    const WalkRun run = walk(paced_, paths_, "paced", kPacedSleep, false);
    check(run.complete, "the paced walk");
    const Pacing pacing = pacingOf(run.requests, paced_.shopCount, kPacedSleep);
    figures_.pacedBetween.push_back(pacing.between);
    figures_.pacedRequired.push_back(pacing.required);
    figures_.pacedInRequests.push_back(pacing.inRequests);
    figures_.pacedWalk.push_back(pacing.walk);
    figures_.pacingRatio.push_back(pacing.between / pacing.required);
    figures_.pacedRequests = run.requests.size();

    std::fprintf(stderr, ", without the flush");
    const WalkRun unflushed = walk(paced_, paths_, "paced-unflushed", kPacedSleep, false, true);
    check(unflushed.complete, "the paced walk without the flush");
    const Pacing unflushedPacing = pacingOf(unflushed.requests, paced_.shopCount, kPacedSleep);
    figures_.unflushedPacingRatio.push_back(unflushedPacing.between / unflushedPacing.required);
  }

  // 4.
  void manyAccounts() {
    std::fprintf(stderr, " 200 accounts");
    const WalkRun run = walk(many_, paths_, "many", 0, true);
    check(run.complete, "the 200-account walk");
    figures_.manyRequests = run.requests.size();
    figures_.manyCpu.push_back(run.usage.cpu() / static_cast<double>(run.requests.size()) * 1000);
    figures_.manyPeak.push_back(run.usage.peakMegabytes);
    figures_.manyThreads.push_back(run.usage.peakThreads);
  }

  // 5.
  void scale() {
    std::fprintf(stderr, " shop list");
    const Usage list = runMeasured({(paths_.bench / "shop_list_bench").string(), "--figures"}, plainEnv(),
                                   paths_.scratch, paths_.scratch / "list.log");
    const auto listFigures = figuresOf(paths_.scratch / "list.log");
    check(list.ok && listFigures.size() >= 4, "shop_list_bench");
    if (listFigures.size() >= 4) {
      figures_.listSeconds.push_back(listFigures[0]);
      figures_.listPeak.push_back(listFigures[1]);
      figures_.listPython.push_back(listFigures[2] / listFigures[0]);
    }
    std::fprintf(stderr, ", record");
    for (const bool flushed : {true, false}) {
      auto env = plainEnv();
      if (!flushed) env["LD_PRELOAD"] = (paths_.bench / "libno_flush_shim.so").string();
      const Usage record =
          runMeasured({(paths_.bench / "record_bench").string()}, env, paths_.scratch, paths_.scratch / "record.log");
      const auto figures = figuresOf(paths_.scratch / "record.log");
      check(record.ok && !figures.empty(), "record_bench");
      if (!figures.empty()) (flushed ? figures_.rewriteFlushed : figures_.rewriteUnflushed).push_back(figures[0]);
    }
  }

  // 6: the walk of row 1 by the static program, and by the dynamic one
  // beside it in the same round.
  void staticProgram() {
    std::fprintf(stderr, " static program");
    const WalkRun ours = walk(whole_, paths_, "static", 0, false, false, paths_.staticProgram);
    check(ours.complete, "the static program's walk");
    figures_.staticCpu.push_back(ours.usage.cpu() / static_cast<double>(ours.requests.size()) * 1000);
    figures_.staticPeak.push_back(ours.usage.peakMegabytes);
    figures_.staticAnonymous.push_back(ours.usage.peakAnonymousMegabytes);
    std::fprintf(stderr, ", dynamic");
    const WalkRun dynamic = walk(whole_, paths_, "dynamic", 0, false);
    check(dynamic.complete, "the dynamic program's walk");
    figures_.dynamicCpu.push_back(dynamic.usage.cpu() / static_cast<double>(dynamic.requests.size()) * 1000);
    figures_.dynamicPeak.push_back(dynamic.usage.peakMegabytes);
    figures_.dynamicAnonymous.push_back(dynamic.usage.peakAnonymousMegabytes);
  }

  const Figures& figures() const { return figures_; }
  bool allOk() const { return allOk_; }

 private:
  static constexpr double kPacedSleep = 0.05;

  static std::map<std::string, std::string> plainEnv() { return {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}; }

  void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "\nwalk_bench: %s did not run as it should (its files are in %s)\n", what.c_str(),
                 paths_.scratch.c_str());
    allOk_ = false;
  }

  Paths paths_;
  World whole_{1000, 2};
  World paced_{100, 2};
  World many_{50, 200};
  Figures figures_;
  bool allOk_ = true;
};

std::vector<Row> tableRows(const Figures& f, const std::string& wanted) {
  const auto has = [&](char item) { return wanted.find(item) != std::string::npos; };
  std::vector<Row> rows;
  const double ours = median(f.ourCpu);
  if (has('1')) {
    const double floor = median(f.floorCpu), toFloor = ours / floor;
    rows.push_back({"1. whole walk, 1000 shops x 2 accounts (" + std::to_string(f.requestsPerWalk) + " requests)",
                    format("%.3f ms CPU/request; bare libcurl %.3f", ours, floor), "<= 1.15x the floor",
                    format("%.2fx ", toFloor) + verdict(toFloor <= 1.15)});
    rows.push_back({"   the same walk without the flush to disk (shown apart)",
                    format("%.3f ms CPU/request", median(f.unflushedCpu)), "",
                    format("%.2fx", median(f.unflushedCpu) / floor)});
  }
  if (has('2')) {
    const double cpuTimes = median(f.pythonCpu) / ours, peakTimes = median(f.pythonPeak) / median(f.ourPeak);
    rows.push_back(
        {"2. the same requests, Python stdlib (new TLS context each)",
         format("%.3f ms CPU/request, peak %.1f MB; ours peak %.1f MB", median(f.pythonCpu), median(f.pythonPeak),
                median(f.ourPeak)),
         ">= 15x CPU, >= 3x memory",
         format("%.1fx CPU, %.1fx memory ", cpuTimes, peakTimes) + verdict(cpuTimes >= 15 && peakTimes >= 3)});
  }
  if (has('3')) {
    const double ratio = median(f.pacingRatio);
    rows.push_back(
        {"3. pacing, sleepNum 0.05, 100 shops x 2 accounts (" + std::to_string(f.pacedRequests) + " requests)",
         format("%.3f s between requests, pauses required %.3f s", median(f.pacedBetween), median(f.pacedRequired)) +
             format(" (walk %.3f s, %.3f s in requests)", median(f.pacedWalk), median(f.pacedInRequests)),
         "within 2%", format("%+.2f%% ", (ratio - 1) * 100) + verdict(ratio >= 0.98 && ratio <= 1.02)});
    rows.push_back({"   the same walk without the flush to disk (shown apart)", "", "",
                    format("%+.2f%%", (median(f.unflushedPacingRatio) - 1) * 100)});
  }
  if (has('4')) {
    const bool compared = has('1');
    const double ratio = compared ? median(f.manyCpu) / ours : 0;
    rows.push_back({"4. concurrent, 200 accounts x 50 shops (" + std::to_string(f.manyRequests) + " requests)",
                    format("peak %.0f threads, %.1f MB, %.3f ms CPU/request", median(f.manyThreads), median(f.manyPeak),
                           median(f.manyCpu)),
                    "<= 64 MB, <= 1.2x the walk's CPU",
                    (compared ? format("%.2fx ", ratio) : std::string("(walk not run) ")) +
                        verdict(median(f.manyPeak) <= 64 && (!compared || ratio <= 1.2))});
  }
  if (has('5')) {
    rows.push_back({"5a. million-line shop list",
                    format("%.3f s, peak %.1f MB", median(f.listSeconds), median(f.listPeak)), "keep 0.31 s, 45.6 MB",
                    format("%.1fx faster than Python", median(f.listPython))});
    rows.push_back(
        {"5b. progress-record rewrite, 1000 accounts",
         format("%.3f ms with the flush, %.3f ms without", median(f.rewriteFlushed), median(f.rewriteUnflushed)),
         "< 1 ms without the flush", verdict(median(f.rewriteUnflushed) < 1)});
  }
  if (has('6')) {
    const double cpu = median(f.staticCpu), dynamicCpu = median(f.dynamicCpu), change = cpu / dynamicCpu - 1;
    const double peak = median(f.staticPeak);
    rows.push_back(
        {"6. static x86-64 program, the walk of row 1",
         format("peak %.1f MB (%.1f MB anonymous), %.3f ms CPU/request", peak, median(f.staticAnonymous), cpu) +
             format("; dynamic: peak %.1f MB (%.1f MB anonymous), %.3f ms", median(f.dynamicPeak),
                    median(f.dynamicAnonymous), dynamicCpu),
         "<= 8 MB, CPU <= 5% above the dynamic",
         format("%+.1f%% CPU ", change * 100) + verdict(peak <= 8 && change <= 0.05)});
  }
  return rows;
}

void printTable(const std::vector<Row>& rows, int rounds) {
  std::size_t widths[3] = {0, 0, 0};
  for (const Row& row : rows) {
    widths[0] = std::max(widths[0], row.what.size());
    widths[1] = std::max(widths[1], row.figure.size());
    widths[2] = std::max(widths[2], row.goal.size());
  }
  std::printf("Morvane benchmarks: medians of %d interleaved rounds\n", rounds);
  for (const Row& row : rows) {
    std::printf("%-*s | %-*s | %-*s | %s\n", static_cast<int>(widths[0]), row.what.c_str(), static_cast<int>(widths[1]),
                row.figure.c_str(), static_cast<int>(widths[2]), row.goal.c_str(), row.result.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  std::string wanted = "123456";
  std::string staticProgram;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      wanted = argv[++i];
    } else if (std::strcmp(argv[i], "--static") == 0 && i + 1 < argc) {
      staticProgram = argv[++i];
    } else {
      std::fprintf(stderr, "usage: walk_bench [--rounds N] [--only 123456] [--static PROGRAM]\n");
      return 2;
    }
  }
  if (wanted.find('6') != std::string::npos && staticProgram.empty()) {
    std::fprintf(stderr, "walk_bench: row 6 needs the static program (--static PROGRAM)\n");
    return 2;
  }
  const auto has = [&](char item) { return wanted.find(item) != std::string::npos; };
  if (has('2')) wanted += '1';  // Python replays the walk's requests

  Paths paths;
  paths.binaries = MORVANE_BIN_DIR;
  paths.bench = MORVANE_BENCH_DIR;
  paths.staticProgram = fs::absolute(staticProgram);
  paths.scratch = fs::temp_directory_path() / ("morvane-walk-bench-" + std::to_string(getpid()));
  fs::create_directories(paths.scratch);
  paths.trustStore = paths.scratch / "trust-store.pem";
  sandbox::writeSystemStoreWithAuthority(paths.trustStore.string());
  const fs::path scratch = paths.scratch;
  Bench bench(std::move(paths));
  for (int round = 1; round <= rounds; ++round) {
    std::fprintf(stderr, "round %d of %d:", round, rounds);
    if (has('1')) bench.walkAndReplays(has('2'));
    if (has('3')) bench.pacing();
    if (has('4')) bench.manyAccounts();
    if (has('5')) bench.scale();
    if (has('6')) bench.staticProgram();
    std::fprintf(stderr, "\n");
  }
  printTable(tableRows(bench.figures(), wanted), rounds);
  if (bench.allOk()) fs::remove_all(scratch);
  return bench.allOk() ? 0 : 1;
}
