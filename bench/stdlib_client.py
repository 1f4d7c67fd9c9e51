"""The usual stack a whole walk is measured against: Python's standard
library making a recorded request sequence the way scripts of this kind do,
with a new TLS context (the trust store loaded again) and a new connection
for every request. Bodies are read and gzip ones decoded.

    python3 stdlib_client.py REQUESTS.jsonl TRUST-STORE.pem
"""
import gzip
import http.client
import json
import ssl
import sys
import urllib.parse


def main():
    requests_file, trust_store = sys.argv[1], sys.argv[2]
    failures = 0
    with open(requests_file, encoding="utf-8") as lines:
        for line in lines:
            request = json.loads(line)
            url = urllib.parse.urlsplit(request["url"])
            context = ssl.create_default_context(cafile=trust_store)
            connection = http.client.HTTPSConnection(url.hostname, url.port, context=context, timeout=60)
            path = url.path + ("?" + url.query if url.query else "")
            try:
                connection.request(request["method"], path, body=request["body"].encode("utf-8") or None,
                                   headers=dict(request["headers"]))
                answer = connection.getresponse()
                body = answer.read()
                if answer.getheader("Content-Encoding") == "gzip":
                    body = gzip.decompress(body)
            except (OSError, http.client.HTTPException):
                failures += 1
            finally:
                connection.close()
    if failures:
        print("stdlib_client: %d requests failed" % failures, file=sys.stderr)
        sys.exit(1)


main()
