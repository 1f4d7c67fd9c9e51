/*
 * Turns the progress record's counters into the closing console report, matching accounts to
 * counters by pinName and summing the beans on the way.
 */
#include "run/statistics.h"

#include "records/progress_record.h"
#include "text/decimal.h"
#include "text/json.h"

namespace morvane::run {
namespace {

using text::wholeMember;

}  // namespace

void printStatistics(RunContext& context, const std::vector<platform::Account>& accounts) {
  const records::ProgressRecord::Totals totals = context.record.totals();
  if (!totals.record) return;
  const records::Record& record = *totals.record;

  context.console.message("\n###【本次统计 " + console::nowtime(context.clock) + "】###\n");
  if (!totals.unsaved.empty()) {
    context.console.message("进度记录未能保存（" + totals.unsaved + "），以下统计来自本次运行中的记录");
  }
  long long allGetBean = 0;
  int n = 0;
  for (const platform::Account& account : accounts) {
    // Numbers follow the account list from 1, so an account without counters still takes its
    // number.
    ++n;
    const auto beans = wholeMember(record, account.pinName);
    // Beans are kept under the pinName itself, joins under the pinName with "_ok" appended.
    const auto joins = wholeMember(record, account.pinName + "_ok");
    const std::string head = "账号" + std::to_string(n) + ":【" + account.userName + "】\n\t└成功入会【";
    // Both counters are needed: an account with only one shows 0 and 0, and its beans stay out of
    // the total.
    if (beans && joins) {
      context.console.message(head + std::to_string(*joins) + "】个，收获【" + std::to_string(*beans) + "】京豆");
      allGetBean = text::saturatingAdd(allGetBean, *beans);
    } else {
      context.console.message(head + "0】个，收获【0】京豆");
    }
  }
  context.console.message("\n本次总累计获得：" + std::to_string(allGetBean) + " 京豆");
}

}  // namespace morvane::run
