#!/usr/bin/env python3
"""A name server on loopback for the static program's proof: answers A
queries for the names given with 127.0.0.1, every other query of those names
with no answer, and any other name with "no such name". Serves UDP on
ADDRESS:PORT until killed; writes "ready" to stdout once listening.

Usage: name_server.py ADDRESS PORT NAME...
"""
import socket
import struct
import sys

A, CLASS_IN = 1, 1


def question_end(packet, start):
    """The offset after the name starting at `start`, and the name."""
    labels, i = [], start
    while True:
        length = packet[i]
        if length == 0:
            return i + 1, ".".join(labels).lower()
        if length & 0xC0:
            raise ValueError("compressed names do not occur in questions")
        labels.append(packet[i + 1:i + 1 + length].decode("ascii", "replace"))
        i += 1 + length


def answer(packet, names):
    ident, flags, qdcount = struct.unpack("!HHH", packet[:6])
    if qdcount != 1:
        return None
    end, name = question_end(packet, 12)
    qtype, qclass = struct.unpack("!HH", packet[end:end + 4])
    question = packet[12:end + 4]
    rd = flags & 0x0100
    if name.rstrip(".") not in names:
        return struct.pack("!HHHHHH", ident, 0x8000 | 0x0400 | rd | 0x0080 | 3, 1, 0, 0, 0) + question
    if qtype != A or qclass != CLASS_IN:
        return struct.pack("!HHHHHH", ident, 0x8000 | 0x0400 | rd | 0x0080, 1, 0, 0, 0) + question
    record = struct.pack("!HHHIH", 0xC00C, A, CLASS_IN, 60, 4) + socket.inet_aton("127.0.0.1")
    return struct.pack("!HHHHHH", ident, 0x8000 | 0x0400 | rd | 0x0080, 1, 1, 0, 0) + question + record


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    address, port, names = sys.argv[1], int(sys.argv[2]), {n.lower().rstrip(".") for n in sys.argv[3:]}
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind((address, port))
    print("ready", flush=True)
    while True:
        packet, peer = server.recvfrom(512)
        try:
            reply = answer(packet, names)
        except (ValueError, IndexError, struct.error):
            reply = None
        if reply is not None:
            server.sendto(reply, peer)


if __name__ == "__main__":
    main()
