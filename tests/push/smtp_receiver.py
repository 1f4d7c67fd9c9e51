#!/usr/bin/python3
"""A real SMTP server for the e-mail channel's tests: Debian's aiosmtpd on
loopback, with a login and TLS (from the start, or after STARTTLS), writing
each message it accepts into FOLDER as N.eml, its envelope in N.envelope.
  smtp_receiver.py FOLDER CERT KEY smtps|starttls USER PASSWORD
Prints "listening PORT" once it serves; runs until it is stopped."""
import pathlib
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

folder, cert, key, mode, user, password = sys.argv[1:7]
folder = pathlib.Path(folder)


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and \
        auth_data.password.decode() == password
    return AuthResult(success=ok)


class Keeper:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Keeper.count += 1
        (folder / f"{Keeper.count}.eml").write_bytes(envelope.original_content or envelope.content)
        (folder / f"{Keeper.count}.envelope").write_text(
            envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        return "250 OK"


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
# A free port of loopback (the controller checks that it serves by
# connecting to its port, which must be known before).
with socket.socket() as probe:
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
options = dict(authenticator=authenticator, auth_require_tls=True)
if mode == "smtps":
    controller = Controller(Keeper(), hostname="127.0.0.1", port=port, ssl_context=context, **options)
else:
    controller = Controller(Keeper(), hostname="127.0.0.1", port=port, tls_context=context, require_starttls=True,
                            **options)
controller.start()
print("listening", port, flush=True)
try:
    while True:
        time.sleep(3600)
finally:
    controller.stop()
