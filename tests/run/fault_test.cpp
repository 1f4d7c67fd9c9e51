// Faults of the network on every kind of request the program makes: a
// platform request (shop page, offer query, join), the maker's notice and the
// pushes. Each fault is printed, the run goes on where it should go on, and
// nothing is joined, counted or recorded that did not happen.
#include <gtest/gtest.h>

#include <tuple>

#include "push/dispatch.h"
#include "run/makers_notice.h"
#include "run/shop_walk.h"
#include "testkit/run_fixture.h"
#include "testkit/test_world.h"

namespace morvane::run {
namespace {

using sandbox::Json;
using testkit::Fault;

constexpr Fault kFaults[] = {Fault::ResetMidBody, Fault::Stall,         Fault::Html,    Fault::Garbage,
                             Fault::ServerError,  Fault::TruncatedGzip, Fault::GzipBomb};

// The transport of these tests gives up long before a stalled server answers.
net::TransportOptions impatient() {
  net::TransportOptions options = testkit::trustTestAuthority();
  options.timeoutOverride = 1.0;
  return options;
}

class FaultFixture : public testkit::RunFixture {
 protected:
  FaultFixture() {
    settings_.record = settings::Flag::True;
    settings_.memory = settings::Flag::True;
    settings_.printlog = settings::Flag::False;
    for (const auto& account : platformAccounts_) {
      platform_.addAccount(account);
      accounts_.push_back({account.cookie(), *account.nickname, account.pin});
    }
    for (const auto& [shopId, venderId] : {std::pair{"S1", "7001"}, {"S2", "7002"}}) {
      sandbox::PlatformShop shop = sandbox::shopWith(shopId, venderId);
      shop.rules = Json::array({sandbox::beanRule(20, venderId == std::string("7001") ? 9001 : 9002)});
      platform_.addShop(shop);
    }
    settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
    settings_.channels["TG_USER_ID"] = "42";
    settings_.channels["PUSH_PLUS_TOKEN"] = "pptoken";
    settings_.channels["BARK"] = "barkkey";
    settings_.channels["QYWX_AM"] = "corp,corpsecret,@all,1000002";
    notifyMode_ = {"pushplus", "telegram_bot", "wecom_app", "bark"};
  }

  void walkBothShops() {
    const ShopList list = ShopList::fromLines("S1\nS2");
    OpenVipCrad(faulty_, 0, list.size(), list, accounts_, 1);
  }
  std::size_t count(const std::string& piece) const {
    std::size_t n = 0;
    const std::string text = printed();
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  // Only S2's joins are counted: 20 beans and one join for each account.
  void expectOnlyTheSecondShopCounted() {
    const auto record = records::getMemory(values_);
    ASSERT_TRUE(record);
    for (const char* pin : {"jd_a", "jd_b"}) {
      EXPECT_EQ(record->value(pin, 0LL), 20) << pin;
      EXPECT_EQ(record->value(std::string(pin) + "_ok", 0LL), 1) << pin;
    }
    EXPECT_EQ(count("累计获得：20 京豆"), 2u) << printed();
    EXPECT_EQ(count("累计获得：40 京豆"), 0u);
  }
  void expectNoSecretPrinted() {
    for (const char* secret : {"pt_key", "AAJjd_a", "123:tgtoken", "pptoken", "barkkey", "corpsecret", "tok123"}) {
      EXPECT_EQ(printed().find(secret), std::string::npos) << secret;
    }
  }

  const std::vector<sandbox::PlatformAccount> platformAccounts_ = {{"jd_a", "甲"}, {"jd_b", "乙"}};
  std::vector<platform::Account> accounts_;
  testkit::TestPushServices pushes_;
  net::CurlHttpClient impatient_{impatient()};
  push::Pushes impatientDispatch_{{pushSettings_, pushServices_, impatient_, console_, clock_, &mail_}, notifyMode_};
  platform::PlatformClient impatientClient_{impatient_, endpoints_, random_, values_.timestamp};
  RunContext faulty_{settings_, values_, console_,           clock_, impatient_, impatientClient_,
                     record_,   files_,  impatientDispatch_, maker_};
};

enum class PlatformCall { ShopPage, Offer, Join };

class PlatformFaultTest : public FaultFixture, public ::testing::WithParamInterface<std::tuple<PlatformCall, Fault>> {};

TEST_P(PlatformFaultTest, TheFaultyShopIsReportedAndSkippedAndTheNextOneJoined) {
  const auto [call, fault] = GetParam();
  platform_.tap().setFault(fault, [call = call](const httplib::Request& request) {
    const std::string body = request.get_param_value("body");
    const std::string function = request.get_param_value("functionId");
    switch (call) {
      case PlatformCall::ShopPage:
        return request.path == "/" && request.get_param_value("shopId") == "S1";
      case PlatformCall::Offer:
        return function == "getShopOpenCardInfo" && body.find("7001") != std::string::npos;
      case PlatformCall::Join:
        return function == "bindWithVender" && body.find("7001") != std::string::npos;
    }
    return false;
  });
  walkBothShops();

  expectOnlyTheSecondShopCounted();
  EXPECT_EQ(platform_.calls("bindWithVender").size(), call == PlatformCall::Join ? 4u : 2u);
  const std::string shopFile = dir_.read("log/shopid-2026-03-01.txt");
  // The offer files hold S1 only when its offer was read.
  EXPECT_EQ(shopFile.find("S1") != std::string::npos, call == PlatformCall::Join) << shopFile;
  // A gzip stream cut short with a matching length reaches the reader as
  // the text it held so far, which no reader takes for an answer.
  const bool transportFault = fault == Fault::ResetMidBody || fault == Fault::Stall || fault == Fault::GzipBomb;
  switch (call) {
    case PlatformCall::ShopPage:
      EXPECT_EQ(count("获取店铺 venderId 失败"), 2u) << printed();
      break;
    case PlatformCall::Offer:
      // One query serves both accounts only when it succeeds: each asks.
      EXPECT_EQ(count("查询入会礼包失败"), 2u) << printed();
      break;
    case PlatformCall::Join:
      // A join answer without a JSONP piece is passed over without a line,
      // by the rule; a failed request is always printed.
      if (transportFault) {
        EXPECT_EQ(count("入会请求失败：请求失败"), 2u) << printed();
      }
      EXPECT_EQ(count("加入店铺会员成功"), 2u);  // S2's only
      break;
  }
  if (fault == Fault::GzipBomb && call != PlatformCall::Join) {
    EXPECT_NE(printed().find("应答超过 32 MiB，已放弃"), std::string::npos) << printed();
  }
  const auto record = records::getMemory(values_);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["t1_startNum"], 1);
  expectNoSecretPrinted();
}

std::string platformCaseName(const ::testing::TestParamInfo<std::tuple<PlatformCall, Fault>>& info) {
  static const char* calls[] = {"ShopPage", "Offer", "Join"};
  return std::string(calls[static_cast<int>(std::get<0>(info.param))]) + testkit::faultName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Faults, PlatformFaultTest,
                         ::testing::Combine(::testing::Values(PlatformCall::ShopPage, PlatformCall::Offer,
                                                              PlatformCall::Join),
                                            ::testing::ValuesIn(kFaults)),
                         platformCaseName);

class NoticeAndPushFaultTest : public FaultFixture, public ::testing::WithParamInterface<Fault> {};

TEST_P(NoticeAndPushFaultTest, AFaultyNoticeStopsTheRunWithItsCode) {
  platform_.tap().setFault(GetParam(),
                           [](const httplib::Request& request) { return request.path == "/publish/notice.json"; });
  const console::ExitRequest exit = expectExit([&] { isUpdate(faulty_); });
  EXPECT_EQ(exit.code, console::codeOf(console::ExitCause::NoticeUnreadable));
  EXPECT_EQ(exit.waitSeconds, 10);
  EXPECT_NE(printed().find("请检查您的环境/版本是否正常！"), std::string::npos) << printed();
  // No footer was taken: a push carries the report alone.
  settings_.channels["GOTIFY_URL"] = pushes_.gotifyUrl();
  settings_.channels["GOTIFY_TOKEN"] = "token";
  notifyMode_ = {"gotify"};
  impatientDispatch_.send("T", "R");
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(sandbox::Json::parse(requests[0].body).at("message"), "R\n\n");
}

TEST_P(NoticeAndPushFaultTest, FaultyPushesFailOnEveryChannelAndTheRunGoesOn) {
  pushServices_ = pushes_.pushServices();
  pushes_.tap().setFault(GetParam(), [](const httplib::Request&) { return true; });
  impatientDispatch_.send("T", "C");
  EXPECT_EQ(count("推送成功！"), 0u) << printed();
  for (const char* start : {"PUSHPLUS服务启动", "tg服务启动", "bark服务启动"}) {
    EXPECT_NE(printed().find(start), std::string::npos) << start << "\n" << printed();
  }
  expectNoSecretPrinted();
}

INSTANTIATE_TEST_SUITE_P(Faults, NoticeAndPushFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& param) { return std::string(testkit::faultName(param.param)); });

// Servers whose certificate must not be trusted: one from an unknown
// authority, one from the trusted authority for another host's name.
enum class BadCertificate { Untrusted, OtherHost };

class CertificateFaultTest : public FaultFixture, public ::testing::WithParamInterface<BadCertificate> {
 protected:
  static const sandbox::ServerCertificate& certificate() {
    return GetParam() == BadCertificate::Untrusted ? sandbox::throwawayAuthority().untrusted
                                                   : sandbox::throwawayAuthority().otherHost;
  }
};

TEST_P(CertificateFaultTest, NoRequestReachesAServerThatCannotProveItsName) {
  testkit::TestPlatform impostor(certificate());
  for (const auto& account : platformAccounts_) impostor.addAccount(account);
  impostor.addShop(sandbox::shopWith("S1", "7001"));
  testkit::TestPushServices impostorPushes(certificate());
  const platform::Endpoints wrong = impostor.endpoints();
  const MakerAddresses wrongMaker{{impostor.noticeUrl()}, {impostor.shopListUrl()}};
  const push::ServiceAddresses wrongPushes = impostorPushes.pushServices();
  push::Pushes wrongDispatch({pushSettings_, wrongPushes, impatient_, console_, clock_, &mail_}, notifyMode_);
  const platform::PlatformClient wrongClient{impatient_, wrong, random_, values_.timestamp};
  RunContext context{settings_,   values_, console_, clock_,        impatient_,
                     wrongClient, record_, files_,   wrongDispatch, wrongMaker};

  const ShopList list = ShopList::fromLines("S1\nS2");
  OpenVipCrad(context, 0, list.size(), list, accounts_, 1);
  EXPECT_EQ(count("获取店铺 venderId 失败：请求失败"), 4u) << printed();
  EXPECT_FALSE(records::getMemory(values_));  // nothing happened that could be recorded

  EXPECT_EQ(expectExit([&] { isUpdate(context); }).code, console::codeOf(console::ExitCause::NoticeUnreadable));
  out_.str("");
  wrongDispatch.send("T", "C");
  EXPECT_EQ(count("推送成功！"), 0u) << printed();
  EXPECT_TRUE(impostor.tap().requests().empty());
  EXPECT_TRUE(impostorPushes.tap().requests().empty());
  expectNoSecretPrinted();
}

INSTANTIATE_TEST_SUITE_P(Certificates, CertificateFaultTest,
                         ::testing::Values(BadCertificate::Untrusted, BadCertificate::OtherHost),
                         [](const auto& param) {
                           return std::string(param.param == BadCertificate::Untrusted ? "Untrusted" : "OtherHost");
                         });

}  // namespace
}  // namespace morvane::run
