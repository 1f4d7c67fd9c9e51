#!/usr/bin/env python3
"""The notices and the SBOM against what a link really took.

  notices_test.py fixture TOOL SOURCE       a small program linked here
  notices_test.py programs BUILD            the build's own programs

fixture: a static program (its own code in an archive of the build, its
object named as on Windows) over zlib (an archive), nlohmann/json (headers
alone) and an archive of a made-up prefix whose components.tsv names it
(built here, with a patch); the components name those and nothing the link
did not take (no curl, no OpenSSL); the page and the SBOM say them, with the
patch's text; an archive that no package owns fails the tool by name.
programs: every shared library the loader gives the built programs (ldd, not
the linker's map) is in their SBOM and notices, each licence of an SBOM is
one SPDX knows (Debian's list of SPDX identifiers), and the page and the
SBOM name the same packages.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*command, cwd=None, env=None):
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, check=False)


def table_rows(page):
    return {(found.group(1), found.group(2)) for found in re.finditer(r"^\| `([^`]+)` \| ([^ |]+) \|", page, re.M)}


def spdx_packages(document):
    return {(package["name"], package["versionInfo"]) for package in document["packages"]
            if package["SPDXID"] != "SPDXRef-Package-morvane"}


def fixture(tool, source):
    with tempfile.TemporaryDirectory() as work:
        build = os.path.join(work, "build")
        prefix = os.path.join(work, "prefix")
        os.makedirs(build)
        os.makedirs(os.path.join(prefix, "usr/lib"))
        os.makedirs(os.path.join(prefix, "notices"))
        with open(os.path.join(build, "main.cpp"), "w", encoding="utf-8") as out:
            out.write('#include <nlohmann/json.hpp>\n#include <zlib.h>\n#include <cstdio>\n'
                      'extern "C" int made_up(void);\n'
                      'int main() { std::puts((nlohmann::json::parse("[1]").dump() + zlibVersion()).c_str());'
                      ' return made_up(); }\n')
        for name in ("fake", "unowned"):
            with open(os.path.join(build, f"{name}.c"), "w", encoding="utf-8") as out:
                out.write(f"int made_up(void) {{ return 0; }}\nint {name}_only(void) {{ return 1; }}\n")
            made = run("gcc", "-c", f"{name}.c", "-o", f"{name}.o", cwd=build)
            check(made.returncode == 0, f"compiling {name}.c: {made.stderr}")
        run("ar", "rcs", os.path.join(prefix, "usr/lib/libfake.a"), "fake.o", cwd=build)
        run("ar", "rcs", os.path.join(build, "..", "libunowned.a"), "unowned.o", cwd=build)
        with open(os.path.join(prefix, "notices/fake.copyright"), "w", encoding="utf-8") as out:
            out.write("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                      "Files: *\nCopyright: made up\nLicense: Zlib\n")
        with open(os.path.join(prefix, "components.tsv"), "w", encoding="utf-8") as out:
            out.write("usr/lib/libfake.a\tfake\t1.0-1\t\tnotices/fake.copyright\tscripts/patches/glibc-android.patch\n")
        # The program's own code in an archive of the build, as CMake lays it
        # out, its object named as on Windows (x.cpp.obj, x.cpp.obj.d).
        objects = os.path.join(build, "CMakeFiles", "morvane_core.dir")
        os.makedirs(objects)
        compiled = run("g++", "-std=c++20", "-O2", "-MD", "-MF", os.path.join(objects, "main.cpp.obj.d"), "-c",
                       "main.cpp", "-o", os.path.join(objects, "main.cpp.obj"), cwd=build)
        check(compiled.returncode == 0, f"compiling main.cpp: {compiled.stderr}")
        run("ar", "rcs", "libmorvane_core.a", os.path.join(objects, "main.cpp.obj"), cwd=build)

        def components(archive, name):
            linked = run("g++", "-static", "libmorvane_core.a", archive, "-l:libz.a", "-o", name,
                         f"-Wl,-Map={name}.map", cwd=build)
            check(linked.returncode == 0, f"linking {name}: {linked.stderr}")
            return run(sys.executable, tool, "components", "--map", f"{name}.map", "--build", build,
                       "--source", source, "--prefix", prefix, "--out", f"{name}.json", cwd=build)

        made = components(os.path.join(prefix, "usr/lib/libfake.a"), "program")
        if made.returncode != 0:
            check(False, f"components: {made.stderr}")
            return
        with open(os.path.join(build, "program.json"), encoding="utf-8") as text:
            found = {entry["source"]: entry for entry in json.load(text)}
        for source_package, linked in (("zlib", "static"), ("nlohmann-json3", "headers"), ("fake", "static"),
                                       ("glibc", "static"), ("gcc-12", "static")):
            check(found.get(source_package, {}).get("linked") == linked,
                  f"the fixture's components lack {source_package} ({linked}): {sorted(found)}")
        for absent in ("curl", "openssl", "re2", "brotli"):
            check(absent not in found, f"the fixture's components name {absent}, which it does not link")
        check(found.get("fake", {}).get("packages") == [] and found["fake"]["licence"] == "Zlib",
              f"the prefix's archive is not its own source's: {found.get('fake')}")

        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
        page = os.path.join(build, "THIRD-PARTY.md")
        sbom = os.path.join(build, "program.spdx.json")
        for verb in (["markdown", "--title", "fixture", "--out", page],
                     ["spdx", "--name", "fixture", "--out", sbom]):
            made = run(sys.executable, tool, verb[0], "--version", "1.2.0", "--homepage", "https://example.invalid",
                       "--source", source, *verb[1:], os.path.join(build, "program.json"), env=env)
            check(made.returncode == 0, f"{verb[0]}: {made.stderr}")
        with open(page, encoding="utf-8") as text:
            markdown = text.read()
        with open(sbom, encoding="utf-8") as text:
            document = json.load(text)
        with open(os.path.join(source, "scripts/patches/glibc-android.patch"), encoding="utf-8") as text:
            patch = text.read()
        check(patch.strip() in markdown, "the page does not carry the patch's text")
        check(table_rows(markdown) == spdx_packages(document),
              f"the page and the SBOM differ: {table_rows(markdown) ^ spdx_packages(document)}")
        check(document["creationInfo"]["created"] == "2023-11-14T22:13:20Z", "the SBOM is not dated SOURCE_DATE_EPOCH")
        check(document["spdxVersion"] == "SPDX-2.3", "not an SPDX 2.3 document")

        refused = components(os.path.join(work, "libunowned.a"), "unowned")
        check(refused.returncode != 0 and "libunowned.a" in refused.stderr,
              f"an archive no package owns was not refused by name: {refused.returncode} {refused.stderr}")


def spdx_identifiers():
    known = set()
    for path in ("/usr/share/nodejs/spdx-license-ids/index.json", "/usr/share/nodejs/spdx-exceptions/index.json"):
        with open(path, encoding="utf-8") as text:
            known |= set(json.load(text))
    return known


def programs(build):
    notices = os.path.join(build, "notices")
    with open(os.path.join(notices, "THIRD-PARTY.md"), encoding="utf-8") as text:
        page = text.read()
    with open(os.path.join(notices, "morvane.spdx.json"), encoding="utf-8") as text:
        document = json.load(text)
    named = table_rows(page)
    in_sbom = spdx_packages(document)
    check(in_sbom <= named, f"the SBOM names packages that the page does not: {in_sbom - named}")
    known = spdx_identifiers()
    for package in document["packages"]:
        for word in re.split(r"[ ()]+", package["licenseDeclared"]):
            check(word in ("", "AND", "OR", "WITH", "NOASSERTION") or word in known or word.startswith("LicenseRef-"),
                  f"{package['name']}: {word} is no SPDX identifier")
    for program, names in (("morvane", in_sbom), ("bin/morvane-sandbox", named)):
        path = os.path.join(build, program)
        # What the program itself links (its NEEDED entries), where the
        # loader finds each; not what those libraries link in turn.
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", run("readelf", "-d", path).stdout)
        listed = run("ldd", path)
        check(listed.returncode == 0 and needed, f"ldd or readelf {path}: {listed.stderr}")
        found = dict(re.findall(r"^\s*(\S+) => (/\S+)", listed.stdout, re.M))
        libraries = [found[name] for name in needed if name in found]
        check(len(libraries) == len(needed), f"the loader finds not every library {path} needs: {needed}")
        check(libraries, f"ldd named no library of {path}")
        # dpkg knows a library by one of its spellings under merged /usr.
        spellings = [spelling for library in libraries
                     for spelling in (library, os.path.realpath(library), library.replace("/usr/lib/", "/lib/"))]
        owners = run("dpkg-query", "-S", *spellings)
        packages = {line.split(":")[0] for line in owners.stdout.splitlines()}
        unowned = [library for library in libraries
                   if not any(line.endswith((": " + library, ": " + os.path.realpath(library),
                                             ": " + library.replace("/usr/lib/", "/lib/")))
                              for line in owners.stdout.splitlines())]
        check(not unowned, f"no package owns {unowned}")
        sources = run("dpkg-query", "-W", "-f=${source:Package} ${source:Version}\n", *sorted(packages))
        for line in sources.stdout.splitlines():
            source_package, version = line.split(" ")
            check((source_package, version) in names,
                  f"{program} loads a library of {source_package} {version}, which its notices do not name")


def main():
    if sys.argv[1] == "fixture":
        fixture(sys.argv[2], sys.argv[3])
    else:
        programs(sys.argv[2])
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
