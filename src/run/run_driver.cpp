#include "run/run_driver.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "console/exit_request.h"
#include "push/dispatch.h"
#include "records/progress_record.h"
#include "records/record_files.h"
#include "run/accounts.h"
#include "run/banner.h"
#include "run/makers_notice.h"
#include "run/shop_list.h"
#include "run/shop_walk.h"
#include "run/statistics.h"
#include "run/task_thread.h"
#include "sys/signals.h"
#include "text/decimal.h"

namespace morvane::run {
namespace {

using Accounts = std::vector<platform::Account>;

ShopList obtainShopList(RunContext& context) {
  if (settings::isTrue(context.settings.isRemoteSid)) {
    context.console.message("已启用远程获取shopid");
    return getRemoteShopid(context);
  }
  context.console.message("从本地shopid.txt获取shopid");
  return getShopID(context);
}

std::vector<std::string> pinsOf(const Accounts& accounts) {
  std::vector<std::string> pins;
  for (const auto& account : accounts) pins.push_back(account.pinName);
  return pins;
}

// The workers of the plan, each on a thread of its own. The shop and account
// lists are shared with them, since they may outlive this call after an
// interrupt. A worker that cannot start, or that fails beyond its own
// handling, is reported, and its start position is kept for the next run.
void walkInWorkers(RunContext& context, const WalkPlan& plan, const std::shared_ptr<const ShopList>& shops,
                   const std::shared_ptr<const Accounts>& accounts) {
  // The whole walk is a waiting point: an interrupt ends the waiting below.
  const sys::WaitingPoint waiting;
  // Each thread is kept with its range so that a failure found after joining can be reported under
  // the right worker number.
  std::vector<std::pair<WorkerRange, TaskThread>> workers;
  for (const WorkerRange range : plan.workers) {
    try {
      // The range is captured by copy because the loop variable is gone before the thread has
      // finished; the shared pointers are copied so that each worker holds the lists itself.
      workers.emplace_back(range, TaskThread([&context, shops, accounts, range] {
                             OpenVipCrad(context, range.startNum, range.endNum, *shops, *accounts, range.threadNum);
                           }));
    } catch (const std::exception& e) {
      // The loop goes on after this, so one worker failing to start does not keep the other from
      // walking its half.
      stopWorker(context, range.startNum, range.threadNum, *shops, *accounts, std::string("无法启动：") + e.what());
    }
  }
  // In start order; an interrupt ends the waiting and the workers go on
  // while the run reports.
  for (auto& [range, worker] : workers) {
    if (worker.joinUnlessInterrupted() == WaitOutcome::Interrupted) return;
    if (const std::string failure = worker.failure(); !failure.empty()) {
      context.console.message("【Error】线程" + std::to_string(range.threadNum) + "出错并停止：" + failure);
    }
  }
  const std::size_t midNum = shops->size() / 2;
  // Equal start and end make progressPercent give 100, whatever the worker number or midNum.
  for (const WorkerRange range : plan.workers) progress_bar(context, 1, 1, range.threadNum, midNum);
}

// The previous run had finished both halves: ask whether to run again.
void askAfterFinishedRun(RunContext& context) {
  console::Console& out = context.console;
  out.print("");
  out.print("上次已完成所有shopid，");
  out.print("");
  out.print("Ps:您可以关注公众号或TG频道获取最新shopid。");
  out.print("最新 shopid 列表：项目仓库 publish/shopid.txt");
  out.print("也可设置 isRemoteSid = true，每次运行自动获取最新列表");
  out.print("");
  out.print("请输入 0 或 1");
  out.print("0 : 退出。");
  out.print("1 : 重新跑一次，以防有漏");
  std::optional<std::string> answer;
  {
    const sys::WaitingPoint waiting;  // an interrupt ends the reading
    answer = out.readLine("正在等待您的选择：");
    if (sys::interruptPending()) answer.reset();
  }
  const auto choice = answer ? text::parseWholeNumber(*answer) : std::nullopt;
  if (choice == 1) {
    out.print("Ok,那就重新跑一次~");
    if (std::string error; !records::rmCount(context.values, error)) {
      out.print(error);
      console::exitCodeFun(console::ExitCause::NoAnswerAtPrompt);
    }
    return;
  }
  if (choice == 0) {
    out.print("Ok,已退出~");
    console::exitCodeFun(console::ExitCause::QuitAtPrompt);
  }
  console::exitCodeFun(console::ExitCause::NoAnswerAtPrompt);
}

std::string elapsedLine(double seconds) {
  // snprintf cuts the text at the buffer's size instead of writing past it. Seconds are shown to
  // three decimals: 12.3456 becomes 12.346.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "\n------- 入会总耗时 : %.03f 秒 seconds -------", seconds);
  return buffer;
}

}  // namespace

std::pair<std::size_t, std::size_t> resumePositions(RunContext& context, std::size_t midNum, std::size_t endNum,
                                                    const std::vector<std::string>& pins) {
  // The two halves are passed as 0 to midNum and midNum to endNum, matching the ranges planWalk
  // hands out.
  const records::ResumeDecision decision = context.record.isMemory(context.clock, 0, midNum, midNum, endNum, pins);
  if (decision.kind == records::ResumeDecision::Kind::AllDone) askAfterFinishedRun(context);
  return {decision.startNum1, decision.startNum2};
}

WalkPlan planWalk(std::size_t endShopidNum, std::size_t startNum1, std::size_t startNum2) {
  if (endShopidNum <= 1) return {{{1, startNum1, 1}}, true};
  // Integer halving gives the odd entry to worker 2: with 5 shops, worker 1 ends before position 2
  // and worker 2 covers positions 2 to 4 when nothing is resumed.
  return {{{1, startNum1, endShopidNum / 2}, {2, startNum2, endShopidNum}}, false};
}

void start(RunContext& context) {
  console::Console& out = context.console;
  out.print(scriptHeader(context.values.version));
  if (settings::isTrue(context.settings.record)) records::saveUsageText(context.files, context.values.version);
  isUpdate(context);

  auto shops = std::make_shared<ShopList>(obtainShopList(context));
  shops->removeDuplicates();
  const std::size_t endShopidNum = shops->size();
  const std::size_t midNum = endShopidNum / 2;
  out.message("获取到店铺数量: " + std::to_string(endShopidNum - 1));
  out.message("您已设置入会条件：" + std::to_string(context.settings.openCardBean.value_or(0)) + " 京豆");
  out.print("获取账号...");

  auto accounts = std::make_shared<const Accounts>(iscookie(context));
  out.message("共" + std::to_string(accounts->size()) + "个有效账号");

  const auto started = context.clock.monotonicNow();
  const auto [start1, start2] = resumePositions(context, midNum, endShopidNum, pinsOf(*accounts));
  const WalkPlan plan = planWalk(endShopidNum, start1, start2);
  if (plan.onMainThread) {
    OpenVipCrad(context, start1, 1, *shops, *accounts, 1);
  } else {
    walkInWorkers(context, plan, shops, accounts);
  }
  const std::chrono::duration<double> elapsed = context.clock.monotonicNow() - started;

  printStatistics(context, *accounts);
  context.clock.sleep(1);
  out.message(elapsedLine(elapsed.count()));
  out.print(std::string(30, '*') + "\n" + scriptHeader(context.values.version) + "\n" + closingRemarks());
  context.pushes.send(kPushTitle, out.report());
  console::exitCodeFun(console::ExitCause::Finished);
}

}  // namespace morvane::run
