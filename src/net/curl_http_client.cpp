#include "net/curl_http_client.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "sys/system.h"
#include "text/ascii.h"
#include "text/percent.h"

namespace morvane::net {
namespace {

struct Collected {
  std::string body;
  std::size_t limit = 0;
  bool overLimit = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* userData) {
  auto* collected = static_cast<Collected*>(userData);
  const std::size_t bytes = size * count;
  if (collected->body.size() + bytes > collected->limit) {
    collected->overLimit = true;
    return 0;  // ends the transfer
  }
  collected->body.append(data, bytes);
  return bytes;
}

// "32 MiB", "64 KiB" or "100 字节": the largest unit that counts a size whole.
std::string sizeInUnits(std::size_t bytes) {
  if (bytes != 0 && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes != 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " 字节";
}

bool hasHeader(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (text::equalsIgnoringAsciiCase(key, name)) return true;
  }
  return false;
}

// The header list libcurl sends. Markers with no value come first: they
// stop libcurl from adding Accept, Accept-Encoding (it still decodes), a form
// Content-Type or Expect of its own,
// and an empty "Host:" makes it send the given Host in the given place
// instead of first. libcurl still drops a given Host, and the Cookie, when a
// redirect leads to another host.
curl_slist* headerList(const Headers& headers, bool withBody) {
  curl_slist* list = nullptr;
  const auto add = [&](const std::string& line) { list = curl_slist_append(list, line.c_str()); };
  if (hasHeader(headers, "Host")) add("Host:");
  if (!hasHeader(headers, "Accept")) add("Accept:");
  if (!hasHeader(headers, "Accept-Encoding")) add("Accept-Encoding:");
  if (withBody && !hasHeader(headers, "Content-Type")) add("Content-Type:");
  add("Expect:");
  for (const auto& [name, value] : headers) {
    // "Name;" is libcurl's way of sending a header with an empty value.
    std::string line = name;
    if (value.empty()) {
      line += ';';
    } else {
      line.append(": ").append(value);
    }
    add(line);
  }
  return list;
}

std::once_flag g_curlInitialised;

// The trust store in `file` or else `folder`, with the verification flags
// libcurl gives the stores it loads itself; null when it cannot be read.
X509_STORE* loadTrustStore(const std::string& file, const std::string& folder) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  const int loaded =
      file.empty() ? X509_STORE_load_path(store, folder.c_str()) : X509_STORE_load_file(store, file.c_str());
  if (loaded != 1) {
    X509_STORE_free(store);
    ERR_clear_error();
    return nullptr;
  }
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

// libcurl's hook into a connection's TLS set-up, after its own: the
// connection verifies against the shared store.
CURLcode useSharedTrustStore(CURL*, void* sslContext, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

constexpr int kCancelPollMilliseconds = 100;

// curl_easy_perform waits up to a second between looks at its progress; a
// request that a user may cancel runs on a multi handle instead, which is
// asked every tenth of a second.
CURLcode performCancellably(CURL* curl, const std::function<bool()>& cancelled) {
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi, curl);
  CURLcode code = CURLE_OK;
  int running = 1;
  while (true) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) code = message->data.result;
      }
      break;
    }
    if (cancelled()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kCancelPollMilliseconds, nullptr);
  }
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return code;
}

// libcurl refuses a request head above 1 MiB with a misleading "out of
// memory"; a head this large is refused here first, by what it is.
constexpr std::size_t kMaxRequestHeadBytes = std::size_t{512} << 10;

std::size_t headBytes(const HttpRequest& request) {
  std::size_t bytes = request.url.size();
  for (const auto& [name, value] : request.headers) bytes += name.size() + value.size() + 4;
  return bytes;
}

// A header line break would let a value add header lines of its own.
bool headersHoldLineBreaks(const Headers& headers) {
  const auto breaks = [](const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
  };
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return breaks(header.first) || breaks(header.second); });
}

struct Origin {
  std::string scheme, host, port;
};

// The origin of an absolute address as libcurl reads it (the scheme in lower
// case, the default port filled in); nullopt when it cannot be read.
std::optional<Origin> originOf(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::nullopt;
  std::optional<Origin> origin;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* parts[3] = {nullptr, nullptr, nullptr};
    if (curl_url_get(parsed, CURLUPART_SCHEME, &parts[0], 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &parts[1], 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &parts[2], CURLU_DEFAULT_PORT) == CURLUE_OK) {
      origin = Origin{text::lowerAscii(parts[0]), text::lowerAscii(parts[1]), parts[2]};
    }
    for (char* part : parts) curl_free(part);
  }
  curl_url_cleanup(parsed);
  return origin;
}

// Whether a request to `from` may be sent again to `to`: the same origin,
// or plain HTTP turned into HTTPS on the same host name.
bool sameOriginRedirect(const std::string& from, const std::string& to) {
  const auto a = originOf(from);
  const auto b = originOf(to);
  if (!a || !b || a->host != b->host) return false;
  if (a->scheme == b->scheme) return a->port == b->port;
  return a->scheme == "http" && b->scheme == "https";
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The redirects of a same-origin request that are followed, one after another.
constexpr int kMaxSameOriginRedirects = 10;

}  // namespace

TransportOptions transportOptionsFor(const TrustStoreSearch& trust, const std::string& nameServers) {
  TransportOptions options;
  options.caFile = trust.file;
  options.caFolder = trust.folder;
  options.nameServers = nameServers;
  return options;
}

CurlHttpClient::CurlHttpClient(TransportOptions options) : options_(std::move(options)) {
  std::call_once(g_curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::~CurlHttpClient() {
  for (void* handle : idleHandles_) curl_easy_cleanup(static_cast<CURL*>(handle));
  X509_STORE_free(static_cast<X509_STORE*>(trustStore_));
}

void* CurlHttpClient::trustStore() {
  std::call_once(trustStoreLoaded_, [this] {
    if (!options_.caFile.empty() || !options_.caFolder.empty()) {
      trustStore_ = loadTrustStore(options_.caFile, options_.caFolder);
    }
  });
  return trustStore_;
}

void* CurlHttpClient::takeHandle() {
  {
    std::lock_guard lock(poolMutex_);
    if (!idleHandles_.empty()) {
      void* handle = idleHandles_.back();
      idleHandles_.pop_back();
      return handle;
    }
  }
  return curl_easy_init();
}

void CurlHttpClient::giveBack(void* handle) {
  std::lock_guard lock(poolMutex_);
  idleHandles_.push_back(handle);
}

void CurlHttpClient::prepareConnection(void* handle, double timeoutSeconds) {
  CURL* curl = static_cast<CURL*>(handle);
  // Verification stays on. Without a file of its own to read, libcurl
  // leaves the connection's store empty for the shared one; the reset
  // restores the built-in file and path.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  if (void* store = trustStore()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, useSharedTrustStore);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, store);
  } else if (!options_.caFile.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
  } else if (!options_.caFolder.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, options_.caFolder.c_str());
  } else if (sys::hasCertificateStore()) {
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  }
  // Nothing carries over from one request to the next.
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A libcurl without c-ares refuses the option; its resolver then reads the
  // system's configuration, and a name it cannot find fails the request.
  if (!options_.nameServers.empty()) curl_easy_setopt(curl, CURLOPT_DNS_SERVERS, options_.nameServers.c_str());
  const double timeout = options_.timeoutOverride.value_or(timeoutSeconds);
  if (timeout > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::lround(timeout * 1000));
}

HttpResult CurlHttpClient::send(const HttpRequest& request) {
  // Cookies, tokens and keys travel in addresses, headers and bodies: never
  // in clear.
  const bool plain = !isHttpsAddress(request.url);
  if (plain && !(request.plainHttp == PlainHttp::ToPrivateAddresses && isPrivateHttpAddress(request.url))) {
    return {std::nullopt, "请求失败：地址不是 https:// 地址，已拒绝"};
  }
  if (headersHoldLineBreaks(request.headers)) return {std::nullopt, "请求失败：请求头含有换行，已拒绝"};
  if (headBytes(request) > kMaxRequestHeadBytes) {
    return {std::nullopt, "请求失败：请求头超过 " + std::to_string(kMaxRequestHeadBytes >> 10) + " KiB，已放弃"};
  }
  CURL* curl = static_cast<CURL*>(takeHandle());
  if (curl == nullptr) return {std::nullopt, "请求失败：无法创建网络连接"};
  curl_easy_reset(curl);

  std::string url = text::percentEncodeAddress(request.url);
  const bool withBody = request.method != Method::Get;
  curl_slist* headers = headerList(request.headers, withBody);
  Collected collected;
  collected.limit =
      request.maxAnswerBytes == 0 ? options_.maxBodyBytes : std::min(request.maxAnswerBytes, options_.maxBodyBytes);
  char errorBuffer[CURL_ERROR_SIZE] = "";

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
  // A same-origin request's redirects are looked at and followed below.
  const bool anyHttps = request.redirects == Redirects::AnyHttps;
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, anyHttps ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 30L);
  prepareConnection(curl, request.timeoutSeconds);
  // Decode whatever the server compressed; the header itself comes from the
  // caller's list.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.empty() ? "" : ("http://" + request.proxy).c_str());
  if (!request.proxy.empty() && !request.proxyCredentials.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, request.proxyCredentials.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  if (withBody) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    if (request.method == Method::Put) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  }

  CURLcode code = CURLE_OK;
  long refusedRedirect = 0;
  for (int redirects = 0;; ++redirects) {
    code = request.cancelled ? performCancellably(curl, request.cancelled) : curl_easy_perform(curl);
    if (code != CURLE_OK || anyHttps) break;
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (!isRedirectStatus(status) || location == nullptr) break;
    std::string next = location;
    if (!sameOriginRedirect(url, next) || redirects == kMaxSameOriginRedirects) {
      refusedRedirect = status;
      break;
    }
    url = std::move(next);
    collected.body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, isHttpsAddress(url) ? "https" : "http");
    // Every status repeats the request with its method and body. A browser
    // would fetch the new address after 301, 302 and 303, but a push
    // answered that way would then be judged by the answer to a request
    // that never carried it.
  }
  HttpResult result;
  if (refusedRedirect != 0) {
    result.error = "请求失败：服务器以 HTTP " + std::to_string(refusedRedirect) +
                   " 转向另一个来源（主机、端口或协议不同）或转向过多，请求未重发";
  } else if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.response = HttpResponse{status, std::move(collected.body), std::nullopt};
    // libcurl reads both forms of the header and counts a date from now.
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
      result.response->retryAfter = static_cast<double>(retryAfter);
    }
  } else if (code == CURLE_ABORTED_BY_CALLBACK && request.cancelled) {
    result.error = "请求已中断";
  } else if (collected.overLimit) {
    result.error = "请求失败：应答超过 " + sizeInUnits(collected.limit) + "，已放弃";
  } else {
    result.error = std::string("请求失败：") + (errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
    result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    result.connectionRefused = code == CURLE_COULDNT_CONNECT;
  }
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  giveBack(curl);
  return result;
}

namespace {

// The message, handed to libcurl piece by piece.
struct Outgoing {
  const std::string* text;
  std::size_t sent = 0;
};

std::size_t giveMessage(char* buffer, std::size_t size, std::size_t count, void* userData) {
  auto* outgoing = static_cast<Outgoing*>(userData);
  const std::size_t bytes = std::min(size * count, outgoing->text->size() - outgoing->sent);
  std::copy_n(outgoing->text->data() + outgoing->sent, bytes, buffer);
  outgoing->sent += bytes;
  return bytes;
}

}  // namespace

MailResult CurlHttpClient::send(const MailRequest& request) {
  CURL* curl = static_cast<CURL*>(takeHandle());
  if (curl == nullptr) return {false, "发送失败：无法创建网络连接"};
  curl_easy_reset(curl);
  const bool implicit = request.security == MailSecurity::ImplicitTls;
  const std::string url = (implicit ? "smtps://" : "smtp://") + request.host;
  const std::string from = "<" + request.from + ">";
  curl_slist* recipients = nullptr;
  for (const std::string& to : request.to) recipients = curl_slist_append(recipients, ("<" + to + ">").c_str());
  Outgoing outgoing{&request.message};
  char errorBuffer[CURL_ERROR_SIZE] = "";

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, implicit ? "smtps" : "smtp");
  // Encryption is required: without STARTTLS the transfer fails before the
  // login.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  prepareConnection(curl, request.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.message.size()));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, giveMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &outgoing);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode code = curl_easy_perform(curl);
  MailResult result;
  result.sent = code == CURLE_OK;
  long lastReply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &lastReply);
  result.answered = lastReply != 0;
  if (!result.sent) {
    result.error = std::string("发送失败：") + (errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
  }
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
  curl_slist_free_all(recipients);
  giveBack(curl);
  return result;
}

}  // namespace morvane::net
