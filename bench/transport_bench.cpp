// CPU per HTTPS request on loopback: our transport, beside a bare libcurl
// loop with one reused handle whose parsed trust store is kept, and beside
// the naive pattern of a new handle per request. The trust store is the
// system's plus the test authority, as a run with SSL_CERT_FILE would have.
//
//   build/bench/bench/transport_bench [requests]
#include <curl/curl.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "net/curl_http_client.h"
#include "sandbox/authority.h"
#include "sandbox/https_server.h"

namespace {

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Milliseconds of this thread's CPU per call of `request`.
double cpuPerRequest(int count, const std::function<bool()>& request) {
  request();  // warm-up
  const double start = threadCpuSeconds();
  for (int i = 0; i < count; ++i) {
    if (!request()) {
      std::fprintf(stderr, "request failed\n");
      std::exit(1);
    }
  }
  return (threadCpuSeconds() - start) * 1000.0 / count;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void setCommonOptions(CURL* curl, const std::string& url, const std::string& bundle) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  curl_global_init(CURL_GLOBAL_DEFAULT);

  // The system's trust store plus the test authority, in one PEM file.
  const auto folder = std::filesystem::temp_directory_path() / ("morvane-bench-ca-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string bundle = (folder / "bundle.pem").string();
  const int certificates = morvane::sandbox::writeSystemStoreWithAuthority(bundle);

  morvane::sandbox::HttpsServer server;
  server.get("/ping", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("pong", "application/x-test");
  });
  server.start();
  const std::string url = server.baseUrl() + "/ping";

  morvane::net::TransportOptions options;
  options.caFile = bundle;
  morvane::net::CurlHttpClient client(options);
  const double ours = cpuPerRequest(count, [&] {
    morvane::net::HttpRequest request;
    request.url = url;
    request.headers = {{"Accept", "*/*"}, {"Connection", "close"}};
    return client.send(request).response.has_value();
  });

  CURL* reused = curl_easy_init();
  setCommonOptions(reused, url, bundle);
  curl_easy_setopt(reused, CURLOPT_CAPATH, nullptr);
  const double bare = cpuPerRequest(count, [&] { return curl_easy_perform(reused) == CURLE_OK; });
  curl_easy_cleanup(reused);

  const double naive = cpuPerRequest(count / 10 + 1, [&] {
    CURL* fresh = curl_easy_init();
    setCommonOptions(fresh, url, bundle);
    const bool ok = curl_easy_perform(fresh) == CURLE_OK;
    curl_easy_cleanup(fresh);
    return ok;
  });

  std::printf("trust store: %d certificates; %d requests each (naive: %d)\n", certificates, count, count / 10 + 1);
  std::printf("morvane transport       : %.3f ms CPU per request\n", ours);
  std::printf("bare libcurl, one handle: %.3f ms CPU per request\n", bare);
  std::printf("new handle per request  : %.3f ms CPU per request\n", naive);
  std::printf("ours / bare = %.2f, naive / ours = %.1f\n", ours / bare, naive / ours);
  std::filesystem::remove_all(folder);
  return 0;
}
