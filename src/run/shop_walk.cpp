#include "run/shop_walk.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/header_profiles.h"
#include "platform/join.h"
#include "platform/offer.h"
#include "run/offer_turn.h"
#include "run/task_thread.h"
#include "text/decimal.h"

namespace morvane::run {
namespace {

using platform::Account;
using platform::OfferDecision;
using platform::OfferVerdict;

constexpr char kConcurrentError[] = "【Error】：多账号并发报错，请求过快建议适当调整 sleepNum 参数限制速度 \n";

// The run report's line for a worker stopped at `position` by `reason`.
std::string workerStoppedLine(int threadNum, std::size_t position, const std::string& reason) {
  return "【Error】线程" + std::to_string(threadNum) + "在第【" + std::to_string(position) +
         "】店铺出错并停止，余下的店铺本次未处理（开启 memory 时下次从这里继续）：" + reason;
}

// The name must be one setHeaders knows, since its result is dereferenced directly. The walk uses
// "mall", "mh5" and "JDApp".
net::Headers profile(const RunContext& context, const std::string& cookie, const char* name) {
  return *platform::setHeaders(context.platform.endpoints, cookie, name);
}

// A turn's failure, carried to the place that reports it.
struct TurnFailure {
  std::string description;
};

// Joins for `account` with a known offer, adds the beans to the record and
// prints the running total. Throws TurnFailure.
void joinAndCount(RunContext& context, const std::string& venderId, const std::string& shopId,
                  const OfferDecision& offer, const Account& account, int accountNumber) {
  std::string error;
  const auto answer =
      platform::bindWithVender(context.platform, venderId, shopId, offer.activityId, platform::kJoinChannel,
                               profile(context, account.cookie, "JDApp"), error);
  // A missing answer does not end the turn here: it is printed and still handed to getResult,
  // which gives the verdict on it.
  if (!answer) context.console.print(error);
  const platform::JoinResult result = platform::getResult(context.console, answer, account.userName, accountNumber);
  if (!result.failure.empty()) throw TurnFailure{result.failure};
  // Neither joined nor failed ends the turn quietly, with no beans counted and no pause.
  if (!result.joined) return;
  // A Join record uses the account's pin and the beans, so the position and count arguments are 0.
  // The returned value is the running total, shown as 0 when there is none.
  const auto total = context.record.memoryFun(0, 0, records::RecordKind::Join, account.pinName, offer.beans, 0, 0);
  context.console.print("账号" + std::to_string(accountNumber) + ":【" + account.userName + "】累计获得：" +
                        std::to_string(total.value_or(0)) + " 京豆");
  pause(context);
}

// The shop's vendor id and the position record that follows it. Throws
// TurnFailure.
std::string venderIdAndPosition(RunContext& context, std::size_t position, const std::string& shopId,
                                const Account& account, int threadNum, std::size_t userCount,
                                std::size_t endShopidNum) {
  std::string error;
  // The vendor lookup is made with an empty cookie, so it is not tied to the account whose turn it
  // is.
  const auto venderId = platform::getVenderId(context.platform, shopId, profile(context, "", "mall"), error);
  if (!venderId) throw TurnFailure{error};
  pause(context);
  // Saved before the offer is queried, so the record already names this shop while its offer and
  // join are still under way.
  context.record.memoryFun(position, threadNum, records::RecordKind::Position, account.pinName, 0, userCount,
                           endShopidNum);
  return *venderId;
}

OfferDecision offerOrFailure(const OfferOutcome& outcome) {
  if (!outcome.failure.empty()) throw TurnFailure{outcome.failure};
  // Reached when the query reported no failure text yet left no decision, as after a decision
  // error that queryOffer has printed.
  if (!outcome.decision) throw TurnFailure{"没有得到入会礼包的结果，跳过此店铺"};
  return *outcome.decision;
}

// Every account's turn at one shop, one after the other: one offer query
// serves the accounts after it, but for an account that is a member
// already, after which the next account queries again. Each query carries
// the cookie of the account whose turn it is: an answer made for another
// account would take that one's membership for this one's.
void walkSingleAccount(RunContext& context, std::size_t position, std::size_t endNum, const ShopList& shopids,
                       const std::vector<Account>& accounts, int threadNum) {
  const std::string shopId(shopids[position]);
  bool offerKnown = false;
  OfferDecision offer;
  std::string venderId;
  int accountNumber = 1;
  for (const Account& account : accounts) {
    if (position % 10 == 0 && position != 0) progress_bar(context, position, endNum, threadNum, shopids.size() / 2);
    try {
      if (!shopId.empty()) {
        venderId = venderIdAndPosition(context, position, shopId, account, threadNum, accounts.size(), shopids.size());
        if (!offerKnown) {
          offer = offerOrFailure(queryOffer(context, venderId, profile(context, account.cookie, "mh5"), shopId,
                                            account.userName, accountNumber));
        }
        pause(context);
        if (platform::passesToNextAccount(offer)) {
          ++accountNumber;
          continue;
        }
        if (offer.verdict != OfferVerdict::Join) return;  // nothing to join: the shop's turns end
        offerKnown = true;
        joinAndCount(context, venderId, shopId, offer, account, accountNumber);
      }
    } catch (const TurnFailure& failure) {
      ++accountNumber;
      context.console.print(failure.description);
      continue;
    } catch (const std::exception& failure) {
      ++accountNumber;
      context.console.print(failure.what());
      continue;
    }
    ++accountNumber;
  }
}

// Starts one task per account, then waits for every task that started,
// whatever happens: the tasks borrow the account, the list and the context.
// A task that could not start, or whose turn ended in a failure that escaped
// it, fails the shop (thrown after all tasks are done).
void walkConcurrently(RunContext& context, std::size_t position, std::size_t endNum, const ShopList& shopids,
                      const std::vector<Account>& accounts, int threadNum) {
  std::vector<TaskThread> tasks;
  // With the room reserved, adding a task does not move the ones already running.
  tasks.reserve(accounts.size());
  std::string failure;
  try {
    int accountNumber = 1;
    for (const Account& account : accounts) {
      try {
        // accountNumber is captured by copy because the loop raises it while the task may still be
        // reading it. The borrowed references hold since the tasks are joined before this function
        // returns.
        tasks.emplace_back(
            [&context, position, &account, endNum, accountNumber, &shopids, threadNum, count = accounts.size()] {
              concurrentTurn(context, position, account, endNum, accountNumber, shopids, threadNum, count);
            });
      } catch (const std::exception& e) {
        // Thrown out of the starting loop, so no further accounts are started; the outer handler
        // keeps the text and control goes on to the joins.
        throw std::runtime_error("无法启动账号" + std::to_string(accountNumber) + "的任务：" + e.what());
      }
      ++accountNumber;
      // Spaces out the starts so that the accounts' first requests do not all leave together.
      pause(context);
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  int accountNumber = 1;
  for (TaskThread& task : tasks) {
    task.join();
    // Only the first failure is kept, and one from the starting loop takes precedence over those
    // of the tasks.
    if (const std::string taskFailure = task.failure(); !taskFailure.empty() && failure.empty()) {
      failure = "账号" + std::to_string(accountNumber) + "的任务出错：" + taskFailure;
    }
    ++accountNumber;
    // Once something has failed the pauses are dropped, but the remaining tasks are still joined.
    if (!failure.empty()) continue;
    try {
      pause(context);
    } catch (const std::exception& e) {
      failure = e.what();  // the remaining tasks are still waited for
    }
  }
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace

void stopWorker(RunContext& context, std::size_t i, int threadNum, const ShopList& shopids,
                const std::vector<Account>& accounts, const std::string& reason) {
  // The position record needs an account's pin, so without accounts only the message is put out.
  if (!accounts.empty()) {
    context.record.memoryFun(i, threadNum, records::RecordKind::Position, accounts.front().pinName, 0, accounts.size(),
                             shopids.size());
  }
  context.console.message(workerStoppedLine(threadNum, i, reason));
}

void concurrentTurn(RunContext& context, std::size_t position, const Account& account, std::size_t endNum,
                    int accountNumber, const ShopList& shopids, int threadNum, std::size_t userCount) {
  // Every account has its own task for this position, so tying the line to account 1 prints it
  // once per shop.
  if (position % 10 == 0 && position != 0 && accountNumber == 1) {
    progress_bar(context, position, endNum, threadNum, shopids.size() / 2);
  }
  const std::string shopId(shopids[position]);
  if (shopId.empty()) return;
  try {
    const std::string venderId =
        venderIdAndPosition(context, position, shopId, account, threadNum, userCount, shopids.size());
    const OfferDecision offer = offerOrFailure(queryOffer(context, venderId, profile(context, account.cookie, "mh5"),
                                                          shopId, account.userName, accountNumber));
    pause(context);
    // Other verdicts need nothing more, as queryOffer has already recorded and printed them.
    if (offer.verdict == OfferVerdict::Join) joinAndCount(context, venderId, shopId, offer, account, accountNumber);
  } catch (const TurnFailure& failure) {
    // Accounts at one shop tend to fail together, so only account 1 prints. Both handlers end the
    // failure here, so it does not reach walkConcurrently and stop the worker.
    if (accountNumber == 1) context.console.print(kConcurrentError + failure.description);
  } catch (const std::exception& failure) {
    if (accountNumber == 1) context.console.print(std::string(kConcurrentError) + failure.what());
  }
}

void OpenVipCrad(RunContext& context, std::size_t startNum, std::size_t endNum, const ShopList& shopids,
                 const std::vector<Account>& accounts, int threadNum) {
  const bool concurrent = settings::isTrue(context.settings.Concurrent);
  // A start at or past endNum, as for a half with nothing left, runs no iteration at all.
  for (std::size_t i = startNum; i < endNum; ++i) {
    try {
      // Worker 1 announces the mode for both workers, once, at its first position.
      if (threadNum == 1 && i == startNum) {
        context.console.message(concurrent ? "当前模式: 双线程，多账号并发运行" : "当前模式: 双线程，单账号运行");
      }
      if (concurrent) {
        walkConcurrently(context, i, endNum, shopids, accounts, threadNum);
      } else {
        walkSingleAccount(context, i, endNum, shopids, accounts, threadNum);
      }
    } catch (const std::exception& failure) {
      // Goes no further than the failing shop: the position saved is i itself, so that shop is
      // included when the walk is resumed.
      stopWorker(context, i, threadNum, shopids, accounts, failure.what());
      return;
    }
  }
}

std::string progressPercent(std::size_t start, std::size_t end, int threadNum, std::size_t midNum) {
  double share = 1.0;
  // Equal values count as complete, which also avoids a zero divisor when end equals midNum for
  // worker 2.
  if (start != end) {
    // Worker 2's share is measured from midNum: with midNum 50 and end 100, position 60 is 10 of
    // 50, or 20%. Converting before subtracting keeps the unsigned values from wrapping round.
    share = threadNum == 1 ? static_cast<double>(start) / static_cast<double>(end)
                           : (static_cast<double>(start) - static_cast<double>(midNum)) /
                                 (static_cast<double>(end) - static_cast<double>(midNum));
  }
  // Rounds to two decimals of a percent: a share of 1/3 becomes 3333.33, then 3333, then 33.33.
  return text::formatDecimal(std::round(share * 100.0 * 100.0) / 100.0);
}

void progress_bar(RunContext& context, std::size_t start, std::size_t end, int threadNum, std::size_t midNum) {
  context.console.write("\r");
  context.console.write("\n###[" + console::nowtime(context.clock) + "]:线程" + std::to_string(threadNum) +
                        "【当前进度: " + progressPercent(start, end, threadNum, midNum) + "%】\n\n");
}

}  // namespace morvane::run
