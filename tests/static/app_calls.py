#!/usr/bin/env python3
"""The system calls a program made, held to Android's app filter.

Each list in android-app-syscalls/ (<arch>.<tag>.txt, "NUMBER NAME" lines)
names the calls one Android version lets an app make; any other ends the
program with SIGSYS.

  app_calls.py trace ARCH LOG     every call in qemu's -strace LOG, with
                                  how often it was made and the versions
                                  that would stop it; exits 1 if any would
  app_calls.py trapped ARCH LOG   the calls strace's LOG saw trapped
                                  ("si_syscall=__NR_<name>"), each with the
                                  versions that would stop it; exits 1 if
                                  there was one

ARCH is the lists' name: x86_64, arm64 or arm.
"""
import collections
import pathlib
import re
import sys

LISTS = pathlib.Path(__file__).resolve().parent / "android-app-syscalls"


def version_key(tag):
    # android-8.0.0_r1 < android-14.0.0_r50 < main
    numbers = [int(n) for n in re.findall(r"\d+", tag)]
    return (tag == "main", numbers)


def load_lists(arch):
    """{tag: {name: number}} for every version of ARCH, oldest first."""
    lists = {}
    for path in LISTS.glob(f"{arch}.*.txt"):
        tag = path.name[len(arch) + 1 : -len(".txt")]
        calls = {}
        for line in path.read_text().splitlines():
            number, name = line.split()
            calls[name] = int(number)
        lists[tag] = calls
    if not lists:
        sys.exit(f"app_calls: no list for the architecture {arch} in {LISTS}")
    return dict(sorted(lists.items(), key=lambda item: version_key(item[0])))


def stopping(lists, call):
    """The versions whose filter would stop CALL: a name, or a number that
    qemu could not name ("#293")."""
    if call.startswith("#"):
        number = int(call[1:])
        return [tag for tag, calls in lists.items() if number not in calls.values()]
    return [tag for tag, calls in lists.items() if call not in calls]


def verdict(lists, call):
    tags = stopping(lists, call)
    if not tags:
        return "allowed in every version"
    if len(tags) == len(lists):
        return "STOPPED in every version"
    return "STOPPED in " + ", ".join(tags)


def shown(call):
    return f"call number {call[1:]} (qemu has no name for it)" if call.startswith("#") else call


# qemu's -strace lines start with the thread's id and the call; a thread
# may print its whole call inside another's unfinished line, so calls are
# found anywhere after an id that starts some line.
CALL = re.compile(r"(?:^|(?<=[^\w\"]))(\d+) (?:([a-z_][a-z0-9_]*)\(|Unknown syscall (\d+))")


def calls_in_trace(text):
    threads = set(re.findall(r"^(\d+) ", text, re.MULTILINE))
    counts = collections.Counter()
    for thread, name, number in CALL.findall(text):
        if thread in threads:
            counts[name or "#" + number] += 1
    return counts


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("trace", "trapped"):
        sys.exit(__doc__)
    mode, arch, log = sys.argv[1:]
    lists = load_lists(arch)
    text = pathlib.Path(log).read_text(errors="replace")
    stopped = False
    if mode == "trace":
        counts = calls_in_trace(text)
        if not counts:
            sys.exit(f"app_calls: {log} holds no call")
        print(f"{len(counts)} calls, {sum(counts.values())} made, against {len(lists)} versions")
        for call, count in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
            print(f"  {shown(call):<24} {count:>7}  {verdict(lists, call)}")
            stopped = stopped or bool(stopping(lists, call))
    else:
        for name in dict.fromkeys(re.findall(r"si_syscall=__NR_(\w+)", text)):
            print(f"the filter stopped the call {name} ({verdict(lists, name)})")
            stopped = True
    return 1 if stopped else 0


if __name__ == "__main__":
    sys.exit(main())
