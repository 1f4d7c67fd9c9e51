#include "net/curl_http_client.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "sandbox/compression.h"
#include "sandbox/https_server.h"
#include "testkit/temp_dir.h"
#include "testkit/trust.h"
#include "testkit/wire_tap.h"

namespace morvane::net {
namespace {

using sandbox::HttpsServer;

class CurlHttpClientTest : public ::testing::Test {
 protected:
  CurlHttpClientTest() {
    server_.get("/echo", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("plain answer", "application/x-test");
    });
    server_.post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("got " + request.body, "application/x-test");
    });
    server_.get("/gzip", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Encoding", "gzip");
      response.set_content(sandbox::gzipCompress("unzipped 京东"), "application/x-test");
    });
    server_.get("/deflate", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Encoding", "deflate");
      response.set_content(sandbox::deflateCompress("inflated"), "application/x-test");
    });
    server_.get("/html", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(2000, 'x'), "text/html");  // compressed by the server (br)
    });
    server_.get("/moved", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/echo"); });
    server_.get("/broken", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("server says no", "application/x-test");
    });
    server_.get("/slow", [](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      response.set_content("late", "application/x-test");
    });
    server_.get("/large", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(4096, 'y'), "application/x-test");
    });
    server_.start();
  }

  HttpRequest request(const std::string& path, Headers headers = {}) {
    HttpRequest r;
    r.url = server_.baseUrl() + path;
    r.headers = std::move(headers);
    return r;
  }

  HttpsServer server_;
  testkit::WireTap tap_{server_};
  CurlHttpClient client_{testkit::trustTestAuthority()};
};

TEST_F(CurlHttpClientTest, SendsExactlyTheGivenHeadersInTheirOrder) {
  const Headers profile = {{"Cookie", "pt_key=k;pt_pin=p;"},
                           {"Accept", "*/*"},
                           {"Connection", "close"},
                           {"Referer", "https://member.example/shopcard/?"},
                           {"Accept-Encoding", "gzip, deflate, br"},
                           {"Host", server_.hostPort()},
                           {"User-Agent", "agent"},
                           {"Accept-Language", "zh-cn"}};
  const HttpResult result = client_.send(request("/echo", profile));
  ASSERT_TRUE(result.response) << result.error;
  EXPECT_EQ(result.response->body, "plain answer");
  const auto recorded = tap_.requests().at(0);
  EXPECT_EQ(recorded.method, "GET");
  EXPECT_EQ(recorded.headers, profile);
}

TEST_F(CurlHttpClientTest, AddsNoAcceptOrFormTypeOfItsOwn) {
  HttpRequest post = request("/echo", {{"User-Agent", "agent"}});
  post.method = Method::Post;
  post.body = "x=1&y=2";
  const HttpResult result = client_.send(post);
  ASSERT_TRUE(result.response) << result.error;
  EXPECT_EQ(result.response->body, "got x=1&y=2");
  const auto recorded = tap_.requests().at(0);
  EXPECT_EQ(recorded.headerNames(), (std::vector<std::string>{"Host", "User-Agent", "Content-Length"}));
  EXPECT_EQ(recorded.body, "x=1&y=2");
}

TEST_F(CurlHttpClientTest, EncodesWhatMayNotStandInAnAddressAndKeepsTheRest) {
  ASSERT_TRUE(client_.send(request("/echo?shopId=1 2&name=京东&sign=a%2Fb&q=\"x\"&k=v/w:x@y")).response);
  EXPECT_EQ(tap_.requests().at(0).rawQuery, "shopId=1%202&name=%E4%BA%AC%E4%B8%9C&sign=a%2Fb&q=%22x%22&k=v/w:x@y");
}

TEST_F(CurlHttpClientTest, DecodesCompressedBodiesAndFollowsRedirects) {
  const Headers accept = {{"Accept-Encoding", "gzip, deflate, br"}};
  EXPECT_EQ(client_.send(request("/gzip", accept)).response->body, "unzipped 京东");
  EXPECT_EQ(client_.send(request("/deflate", accept)).response->body, "inflated");
  EXPECT_EQ(client_.send(request("/html", accept)).response->body, std::string(2000, 'x'));
  const HttpResult moved = client_.send(request("/moved"));
  ASSERT_TRUE(moved.response);
  EXPECT_EQ(moved.response->body, "plain answer");
}

TEST_F(CurlHttpClientTest, GivesTheTextWhateverTheStatus) {
  const HttpResult result = client_.send(request("/broken"));
  ASSERT_TRUE(result.response);
  EXPECT_EQ(result.response->status, 500);
  EXPECT_EQ(result.response->body, "server says no");
}

TEST_F(CurlHttpClientTest, FailuresAreDescribedAndNeverAnAnswer) {
  HttpsServer untrusted(sandbox::throwawayAuthority().untrusted);
  testkit::WireTap untrustedTap(untrusted);
  untrusted.get("/echo",
                [](const httplib::Request&, httplib::Response& response) { response.set_content("x", "a/b"); });
  untrusted.start();
  HttpRequest toUntrusted = request("/echo");
  toUntrusted.url = untrusted.baseUrl() + "/echo";
  const HttpResult notTrusted = client_.send(toUntrusted);
  EXPECT_FALSE(notTrusted.response);
  EXPECT_NE(notTrusted.error.find("certificate"), std::string::npos) << notTrusted.error;
  EXPECT_TRUE(untrustedTap.requests().empty());

  CurlHttpClient systemTrust;  // the system's store does not know the test authority either
  EXPECT_FALSE(systemTrust.send(request("/echo")).response);

  TransportOptions missingStore;
  missingStore.caFile = "/nonexistent/trust-store.pem";
  const HttpResult noStore = CurlHttpClient(missingStore).send(request("/echo"));
  EXPECT_FALSE(noStore.response);
  EXPECT_NE(noStore.error.find("/nonexistent/trust-store.pem"), std::string::npos) << noStore.error;

  TransportOptions shortLimits = testkit::trustTestAuthority();
  shortLimits.maxBodyBytes = 1024;
  shortLimits.timeoutOverride = 0.3;
  CurlHttpClient impatient(shortLimits);
  const HttpResult late = impatient.send(request("/slow"));
  EXPECT_FALSE(late.response);
  EXPECT_NE(late.error.find("请求失败"), std::string::npos);
  const HttpResult large = impatient.send(request("/large"));
  EXPECT_FALSE(large.response);
  EXPECT_NE(large.error.find("应答超过 1 KiB"), std::string::npos) << large.error;
  // A request may hold its answer to less than the transport's cap.
  for (const std::size_t cap : {std::size_t{4095}, std::size_t{4096}}) {
    HttpRequest capped = request("/large");
    capped.maxAnswerBytes = cap;
    const HttpResult answer = client_.send(capped);
    EXPECT_EQ(answer.response.has_value(), cap == 4096) << cap;
    if (!answer.response) {
      EXPECT_NE(answer.error.find("应答超过 4095 字节"), std::string::npos) << answer.error;
    }
  }

  tap_.setResetConnections(true);
  const HttpResult reset = client_.send(request("/echo"));
  EXPECT_FALSE(reset.response);
  EXPECT_FALSE(reset.error.empty());
}

TEST_F(CurlHttpClientTest, ConnectionsOnManyThreadsShareTheTrustStoreAndKeepVerifying) {
  HttpsServer untrusted(sandbox::throwawayAuthority().untrusted);
  testkit::WireTap untrustedTap(untrusted);
  untrusted.get("/echo",
                [](const httplib::Request&, httplib::Response& response) { response.set_content("x", "a/b"); });
  untrusted.start();
  std::atomic<int> answered{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i) {
        HttpRequest r = request("/echo");
        if ((t + i) % 4 == 3) r.url = untrusted.baseUrl() + "/echo";
        const HttpResult result = client_.send(r);
        (result.response && result.response->body == "plain answer" ? answered : refused)++;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered, 24);
  EXPECT_EQ(refused, 8);
  EXPECT_TRUE(untrustedTap.requests().empty());
}

// Copies the authority's certificate into `dir` under its hashed name, as
// /etc/ssl/certs and Android's cacerts folder hold theirs.
void addHashed(const testkit::TempDir& dir, const std::string& caFile) {
  std::FILE* file = std::fopen(caFile.c_str(), "r");
  ASSERT_NE(file, nullptr);
  X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  ASSERT_NE(certificate, nullptr);
  char name[16];
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate));
  X509_free(certificate);
  std::filesystem::copy_file(caFile, dir.path() / name);
}

TEST_F(CurlHttpClientTest, AFolderOfHashedCertificatesServesAsTheTrustStore) {
  testkit::TempDir hashed;
  addHashed(hashed, sandbox::throwawayAuthority().caFile);
  TransportOptions fromFolder;
  fromFolder.caFolder = hashed.pwd();
  const HttpResult answered = CurlHttpClient(fromFolder).send(request("/echo"));
  ASSERT_TRUE(answered.response) << answered.error;
  EXPECT_EQ(answered.response->body, "plain answer");

  // A folder that holds nothing trusts nothing: the server never hears a word.
  testkit::TempDir empty;
  TransportOptions fromEmpty;
  fromEmpty.caFolder = empty.pwd();
  const HttpResult refused = CurlHttpClient(fromEmpty).send(request("/echo"));
  EXPECT_FALSE(refused.response);
  EXPECT_NE(refused.error.find("请求失败"), std::string::npos) << refused.error;
  EXPECT_EQ(tap_.requests().size(), 1u);
}

TEST_F(CurlHttpClientTest, SpeaksOnlyHttpsForRequestsAndRedirects) {
  // A plain HTTP server on loopback that must never hear a byte.
  httplib::Server plain;
  std::atomic<int> heard{0};
  plain.Get("/.*", [&](const httplib::Request&, httplib::Response& response) {
    ++heard;
    response.set_content("{\"ok\":true}", "application/json");
  });
  const int port = plain.bind_to_any_port("127.0.0.1");
  std::thread listening([&] { plain.listen_after_bind(); });
  const std::string plainBase = "http://127.0.0.1:" + std::to_string(port);
  server_.get("/to-plain", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(plainBase + "/bot123:secret/sendMessage");
  });

  for (const std::string& url :
       std::vector<std::string>{plainBase + "/bot123:secret/sendMessage", "HTTP://127.0.0.1:" + std::to_string(port),
                                "ftp://127.0.0.1/x", "127.0.0.1:" + std::to_string(port) + "/x"}) {
    HttpRequest toPlain;
    toPlain.url = url;
    const HttpResult refused = client_.send(toPlain);
    EXPECT_FALSE(refused.response) << url;
    EXPECT_NE(refused.error.find("https://"), std::string::npos) << refused.error;
    EXPECT_EQ(refused.error.find("secret"), std::string::npos) << refused.error;
  }
  const HttpResult redirected = client_.send(request("/to-plain"));
  EXPECT_FALSE(redirected.response);
  EXPECT_EQ(redirected.error.find("secret"), std::string::npos) << redirected.error;
  HttpRequest upperCase = request("/echo");
  upperCase.url.replace(0, 5, "HTTPS");
  EXPECT_TRUE(client_.send(upperCase).response);
  EXPECT_EQ(heard, 0);

  // A request that allows it may speak plain HTTP to a literal address on
  // the user's own network, never to a name.
  HttpRequest toOwnNetwork;
  toOwnNetwork.plainHttp = PlainHttp::ToPrivateAddresses;
  toOwnNetwork.url = "http://localhost:" + std::to_string(port) + "/x";
  EXPECT_FALSE(client_.send(toOwnNetwork).response);
  EXPECT_EQ(heard, 0);
  toOwnNetwork.url = plainBase + "/x";
  const HttpResult allowed = client_.send(toOwnNetwork);
  ASSERT_TRUE(allowed.response) << allowed.error;
  EXPECT_EQ(allowed.response->body, "{\"ok\":true}");
  plain.stop();
  listening.join();
  EXPECT_EQ(heard, 1);
}

// A request that carries a secret header is sent again only to its own
// origin (and from plain HTTP to HTTPS on the same host): another host, port
// or scheme never hears it, and the failure names the status.
TEST_F(CurlHttpClientTest, ARedirectToAnotherOriginIsRefusedUnlessTheRequestAllowsIt) {
  HttpsServer other;
  testkit::WireTap otherTap{other};
  other.post("/x",
             [](const httplib::Request&, httplib::Response& response) { response.set_content("other", "text/plain"); });
  other.start();
  httplib::Server plain;
  plain.Post("/up", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server_.baseUrl() + "/echo", 308);
  });
  const int plainPort = plain.bind_to_any_port("127.0.0.1");
  std::thread listening([&] { plain.listen_after_bind(); });
  const std::string localhost = "https://localhost:" + std::to_string(server_.port());
  const std::string plainBase = "http://127.0.0.1:" + std::to_string(server_.port());
  const auto redirect = [&](const std::string& path, const std::string& to, int status) {
    server_.post(path, [to, status](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(to, status);
    });
  };
  redirect("/to-other-port", other.baseUrl() + "/x", 307);
  redirect("/to-other-host", localhost + "/echo", 308);
  redirect("/to-plain", plainBase + "/echo", 307);
  redirect("/to-same-307", "/echo", 307);
  for (const int status : {301, 302, 303}) {
    redirect("/to-same-" + std::to_string(status), server_.baseUrl() + "/echo", status);
  }

  struct Case {
    std::string url;
    Redirects redirects;
    std::optional<std::string> answer;  // nullopt: refused, naming the status
    std::string status;
  };
  const Case cases[] = {
      {server_.baseUrl() + "/to-other-port", Redirects::SameOrigin, std::nullopt, "307"},
      {server_.baseUrl() + "/to-other-host", Redirects::SameOrigin, std::nullopt, "308"},
      {server_.baseUrl() + "/to-plain", Redirects::SameOrigin, std::nullopt, "307"},
      {server_.baseUrl() + "/to-same-307", Redirects::SameOrigin, "got secret body", ""},
      // Never fetched with a GET instead: its answer would be taken for the
      // push's.
      {server_.baseUrl() + "/to-same-301", Redirects::SameOrigin, "got secret body", ""},
      {server_.baseUrl() + "/to-same-302", Redirects::SameOrigin, "got secret body", ""},
      {server_.baseUrl() + "/to-same-303", Redirects::SameOrigin, "got secret body", ""},
      {"http://127.0.0.1:" + std::to_string(plainPort) + "/up", Redirects::SameOrigin, "got secret body", ""},
      {server_.baseUrl() + "/to-other-port", Redirects::AnyHttps, "other", ""},
  };
  for (const Case& c : cases) {
    otherTap.clearRequests();
    HttpRequest r;
    r.method = Method::Post;
    r.url = c.url;
    r.plainHttp = PlainHttp::ToPrivateAddresses;
    r.redirects = c.redirects;
    r.headers = {{"X-Gotify-Key", "s3cret-key"}};
    r.body = "secret body";
    const HttpResult result = client_.send(r);
    if (c.answer) {
      ASSERT_TRUE(result.response) << c.url << " " << result.error;
      EXPECT_EQ(result.response->body, *c.answer) << c.url;
    } else {
      EXPECT_FALSE(result.response) << c.url;
      EXPECT_NE(result.error.find("HTTP " + c.status), std::string::npos) << result.error;
      EXPECT_EQ(result.error.find("s3cret"), std::string::npos) << result.error;
      EXPECT_TRUE(otherTap.requests().empty()) << c.url;
    }
  }
  plain.stop();
  listening.join();
}

// A header value with a line break would add header lines of its own.
TEST_F(CurlHttpClientTest, AHeaderWithALineBreakIsNeverSent) {
  for (const Headers& headers : {Headers{{"X-Gotify-Key", "k3y\r\nX-Injected: 1"}},
                                 Headers{{"Authorization", "Bearer k3y\n"}}, Headers{{"X-Bad\r\nName", "v"}}}) {
    tap_.clearRequests();
    const HttpResult result = client_.send(request("/echo", headers));
    EXPECT_FALSE(result.response);
    EXPECT_NE(result.error.find("换行"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find("k3y"), std::string::npos) << result.error;
    EXPECT_TRUE(tap_.requests().empty());
  }
}

TEST_F(CurlHttpClientTest, APutCarriesItsBody) {
  server_.put("/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("put " + request.body, "application/x-test");
  });
  HttpRequest put = request("/echo");
  put.method = Method::Put;
  put.body = "京东";
  const HttpResult result = client_.send(put);
  ASSERT_TRUE(result.response) << result.error;
  EXPECT_EQ(result.response->body, "put 京东");
}

}  // namespace
}  // namespace morvane::net
