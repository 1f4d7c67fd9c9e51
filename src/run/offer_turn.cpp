#include "run/offer_turn.h"

#include <exception>

namespace morvane::run {
namespace {

using platform::OfferDecision;
using platform::OfferVerdict;

constexpr char kNoBeans[] = "\t\t└查询该店入会没有送豆，不入会";
constexpr char kOnlyRecord[] = "已开启仅记录，不入会。";

// The record files and console lines of a decision over a bean gift.
void recordBeanGift(RunContext& context, const OfferDecision& decision, const std::string& cardName,
                    const std::string& venderId, const std::string& shopId, const std::string& userName,
                    int accountNumber) {
  // Lines that describe the shop rather than the account are tied to account 1, so they are not
  // repeated when several accounts query the same shop.
  const bool first = accountNumber == 1;
  const std::string join = platform::joinAddress(context.platform.endpoints, shopId);
  const std::string cancel = platform::cancelAddress(context.platform.endpoints, venderId);
  // An unset threshold counts as 0, the same default queryOffer gives decideOffer, so the printed
  // figure is the one the beans were compared with.
  const std::string threshold = std::to_string(context.settings.openCardBean.value_or(0));
  const std::string& today = context.values.today;
  const std::string beans = std::to_string(decision.beans);

  context.files.outfile("shopid-" + today + ".txt", shopId, records::WriteMode::Append);
  if (first) {
    context.files.outfile("入会汇总.txt",
                          "[" + console::nowtime(context.clock) + "]:入会" + beans + "豆店铺【" + cardName +
                              "】\n\t加入会员:" + join + "\n\t解绑会员:" + cancel,
                          records::WriteMode::Append);
  }
  if (decision.reachesThreshold) {
    context.console.print("\t└账号" + std::to_string(accountNumber) + "【" + userName + "】" + cardName +
                          ":入会赠送【" + beans + "豆】，可入会");
    // The threshold is part of the file name, so a setting of 10 and one of 20 fill separate files
    // on the same day.
    context.files.outfile("入会" + threshold + "豆以上的shopid-" + today + ".txt", shopId, records::WriteMode::Append);
    if (decision.verdict == OfferVerdict::RecordOnly && first) context.console.print(kOnlyRecord);
    // Membership belongs to the account, so this is reported whatever the account number, into a
    // file named after the user.
    if (decision.verdict == OfferVerdict::AlreadyMember) {
      context.console.print("\t\t└[账号：" + userName +
                            "]:您已经是本店会员，请注销会员卡24小时后再来~\n注销链接:" + cancel);
      context.files.outfile(
          "可退会账号【" + userName + "】.txt",
          "[" + console::nowtime(context.clock) + "]:入会" + beans + "豆，" + cardName + "销卡：" + cancel,
          records::WriteMode::Append);
    }
    return;
  }
  if (first) {
    context.console.print("\t\t└" + cardName + ":入会送【" + beans + "】豆少于【" + threshold + "豆】,不入...");
  }
  if (decision.verdict == OfferVerdict::RecordOnly && first) context.console.print(kOnlyRecord);
}

}  // namespace

OfferOutcome queryOffer(RunContext& context, const std::string& venderId, const net::Headers& headers,
                        const std::string& shopId, const std::string& userName, int accountNumber) {
  const platform::CardAnswer answer = platform::getShopOpenCardInfo(context.platform, venderId, headers);
  if (!answer.answered) return {std::nullopt, answer.failure};
  pause(context);
  if (answer.cardName && accountNumber == 1) {
    context.console.printinfo("\t└查询入会礼包【" + *answer.cardName + "】", settings::showsDetails(context.settings));
  }
  if (!answer.card) return {std::nullopt, answer.failure};

  OfferOutcome outcome;
  std::string error;
  outcome.decision = platform::decideOffer(*answer.card, context.settings.openCardBean.value_or(0),
                                           settings::isTrue(context.settings.onlyRecord), error);
  if (!outcome.decision) {
    context.console.print(error);
    return outcome;
  }
  switch (outcome.decision->verdict) {
    case OfferVerdict::NoGifts:
      break;
    case OfferVerdict::NoBeanGift:
      if (accountNumber == 1) context.console.printinfo(kNoBeans, settings::showsDetails(context.settings));
      break;
    default:
      recordBeanGift(context, *outcome.decision, *answer.cardName, venderId, shopId, userName, accountNumber);
  }
  return outcome;
}

}  // namespace morvane::run
