// The floor a whole walk is measured against: a bare libcurl loop that makes
// a recorded request sequence with one handle, its trust store parsed once,
// and a fresh connection and TLS session for every request, as the program's
// own requests are made. Bodies are discarded. With --threads 2 the requests
// are shared out between two such loops on two threads, as the walk's two
// workers share them.
//
//   curl_floor REQUESTS.jsonl TRUST-STORE.pem [--threads N]
// Each line of REQUESTS.jsonl:
//   {"method": "GET", "url": "...", "headers": [["Name", "value"], ...], "body": "..."}
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::atomic<int> g_failures{0};

// Makes every `step`-th request from `first` on.
void loop(const std::vector<nlohmann::json>& requests, const char* trustStore, std::size_t first, std::size_t step) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_CAINFO, trustStore);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  for (std::size_t i = first; i < requests.size(); i += step) {
    const nlohmann::json& request = requests[i];
    curl_slist* headers = nullptr;
    for (const auto& header : request["headers"]) {
      const std::string text = header[0].get<std::string>() + ": " + header[1].get<std::string>();
      headers = curl_slist_append(headers, text.c_str());
    }
    const std::string url = request["url"].get<std::string>();
    const std::string body = request["body"].get<std::string>();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request["method"] == "POST") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK && g_failures++ == 0) {
      std::fprintf(stderr, "curl_floor: %s: %s\n", url.c_str(), curl_easy_strerror(code));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
  }
  curl_easy_cleanup(curl);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t threads = 1;
  if (argc == 5 && std::strcmp(argv[3], "--threads") == 0) threads = std::max(1, std::atoi(argv[4]));
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: curl_floor REQUESTS.jsonl TRUST-STORE.pem [--threads N]\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::vector<nlohmann::json> requests;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) requests.push_back(nlohmann::json::parse(line));

  std::vector<std::thread> loops;
  for (std::size_t t = 1; t < threads; ++t) loops.emplace_back(loop, std::cref(requests), argv[2], t, threads);
  loop(requests, argv[2], 0, threads);
  for (std::thread& thread : loops) thread.join();
  if (g_failures > 0) std::fprintf(stderr, "curl_floor: %d requests failed\n", g_failures.load());
  return g_failures > 0 ? 1 : 0;
}
