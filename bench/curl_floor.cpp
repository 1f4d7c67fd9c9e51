// The floor a whole walk is measured against: a bare libcurl loop that makes
// a recorded request sequence with one handle, its trust store parsed once,
// and a fresh connection and TLS session for every request, as the program's
// own requests are made. Bodies are discarded.
//
//   curl_floor REQUESTS.jsonl TRUST-STORE.pem
// Each line of REQUESTS.jsonl:
//   {"method": "GET", "url": "...", "headers": [["Name", "value"], ...], "body": "..."}
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: curl_floor REQUESTS.jsonl TRUST-STORE.pem\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_CAINFO, argv[2]);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);

  std::ifstream in(argv[1]);
  int failures = 0;
  for (std::string line; std::getline(in, line);) {
    const auto request = nlohmann::json::parse(line);
    curl_slist* headers = nullptr;
    for (const auto& header : request["headers"]) {
      const std::string text = header[0].get<std::string>() + ": " + header[1].get<std::string>();
      headers = curl_slist_append(headers, text.c_str());
    }
    const std::string url = request["url"].get<std::string>();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const std::string body = request["body"].get<std::string>();
    if (request["method"] == "POST") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    failures += curl_easy_perform(curl) != CURLE_OK;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
  }
  curl_easy_cleanup(curl);
  if (failures > 0) std::fprintf(stderr, "curl_floor: %d requests failed\n", failures);
  return failures > 0 ? 1 : 0;
}
