#!/usr/bin/env python3
"""Third-party notices and an SPDX 2.3 SBOM, from what a program's link took.

  notices.py components --map MAP --build DIR [--link-folder DIR] --source DIR [--prefix DIR] --out FILE
  notices.py components --files PATH... --out FILE
      After the link: every file the linker map names (the archive members
      it took, the objects and shared libraries it loaded) and every header
      the program's own objects were compiled from (their .o.d files) is
      traced to the Debian package it came from: a prefix's components.tsv
      (scripts/libs) for the cross builds' libraries, dpkg for the system's.
      The components, grouped by source package, go to FILE as JSON. A file
      that no package owns is an error: nothing is left out unnoticed.
  notices.py markdown --title TITLE --version V --homepage URL --source DIR COMPONENTS... --out FILE
      THIRD-PARTY.md for the programs whose components are given.
  notices.py spdx --name NAME --version V --homepage URL --source DIR COMPONENTS --out FILE
      The SPDX 2.3 JSON document of one program.

Both outputs repeat byte for byte: sorted, and dated SOURCE_DATE_EPOCH.
"""

import argparse
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys

# The licences of what is taken, as SPDX names them, where the copyright
# file's paragraph for "*" does not say it: ca-certificates' has none (its
# certificates are Mozilla's certdata.txt); linux's is the kernel's, of which
# only the headers for programs are taken, under their syscall note;
# cross-toolchain-base repackages those headers and glibc for the cross
# compilers, its "*" is the packaging's.
TAKEN_LICENCES = {
    "ca-certificates": "MPL-2.0",
    "linux": "GPL-2.0-only WITH Linux-syscall-note",
    "cross-toolchain-base": "LGPL-2.1-or-later AND GPL-2.0-only WITH Linux-syscall-note",
}
# Debian's free-form copyright files (not the machine-readable form) say
# their licence in prose.
FREE_FORM_LICENCES = {
    "glibc": "LGPL-2.1-or-later",
    "gcc-12": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "gcc-12-cross": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "gcc-mingw-w64": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "c-ares": "MIT",
}
# Debian's short names where SPDX names the same licence otherwise.
DEBIAN_TO_SPDX = {
    "Expat": "MIT",
    "BSD-3-clause": "BSD-3-Clause",
    "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-google": "BSD-3-Clause",
    "zlib": "Zlib",
    "GPL-2": "GPL-2.0-only",
    "GPL-2+": "GPL-2.0-or-later",
    "GPL-3+": "GPL-3.0-or-later",
    "LGPL-2.1": "LGPL-2.1-only",
    "LGPL-2.1+": "LGPL-2.1-or-later",
    "public-domain": "LicenseRef-public-domain",
}
SPDX_ID_CHARACTERS = re.compile(r"[^A-Za-z0-9.-]")


def fail(message):
    sys.exit(f"notices: {message}")


# ---- what the link took -------------------------------------------------

def linked_files(map_path, build):
    """The archives the link took members of, the objects and shared
    libraries it loaded, and the archive members (archive, member) taken;
    a relative path is the folder's where the link ran."""
    def whole(path):
        return os.path.normpath(os.path.join(build, path))

    archives, loaded, members = set(), set(), set()
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("LOAD "):
                path = line[5:].strip()
                if not path.endswith(".a") and not path.startswith("linker stubs"):
                    loaded.add(whole(path))
                continue
            found = re.match(r"^(\S+\.a)\(([^()]+)\)", line)
            if found:
                archive = whole(found.group(1))
                archives.add(archive)
                members.add((archive, found.group(2)))
    return archives, loaded, members


def dependency_headers(depfile):
    with open(depfile, encoding="utf-8", errors="replace") as text:
        words = text.read().replace("\\\n", " ").split(":", 1)[-1].split()
    return {word for word in words if word != "\\"}


def own_objects_headers(build, archives, loaded, members):
    """The headers the program's own objects were compiled from: the .o.d
    beside each object of the build folder that the link took."""
    headers = set()
    for path in loaded:
        if path.startswith(build + os.sep) and os.path.exists(path + ".d"):
            headers |= dependency_headers(path + ".d")
    for archive in archives:
        if not archive.startswith(build + os.sep):
            continue
        target = os.path.basename(archive)[3:-2]  # libNAME.a
        taken = {member for (where, member) in members if where == archive}
        for folder, _, files in os.walk(os.path.join(os.path.dirname(archive), "CMakeFiles", target + ".dir")):
            for name in files:
                # x.cpp.o.d, or x.cpp.obj.d where the objects are Windows'
                if name.endswith(".d") and name[:-2] in taken:
                    headers |= dependency_headers(os.path.join(folder, name))
    return headers


# ---- who owns each file -------------------------------------------------

def prefix_owners(prefix):
    owners = {}
    with open(os.path.join(prefix, "components.tsv"), encoding="utf-8") as rows:
        for row in rows:
            path, source, version, package, copyright_file, patch = row.rstrip("\n").split("\t")
            owners[os.path.normpath(os.path.join(prefix, path))] = {
                "source": source, "version": version, "package": package or None,
                "copyright": os.path.join(prefix, copyright_file), "patch": patch}
    return owners


def dpkg_owners(paths):
    """The binary package of each path, by dpkg's database; a path is tried
    as written, with /usr/ added or taken off (merged /usr), and resolved."""
    def spellings(path):
        yield path
        yield "/usr" + path if not path.startswith("/usr/") else path[4:]
        yield os.path.realpath(path)

    wanted = {spelling: path for path in paths for spelling in spellings(path)}
    owner = {}
    for chunk in [sorted(wanted)[i:i + 500] for i in range(0, len(wanted), 500)]:
        run = subprocess.run(["dpkg-query", "-S", *chunk], capture_output=True, text=True, check=False)
        for line in run.stdout.splitlines():
            packages, _, path = line.partition(": ")
            if "," in packages or path not in wanted:
                continue  # a diversion's or a folder's line
            owner.setdefault(wanted[path], packages)
    missing = sorted(set(paths) - set(owner))
    if missing:
        fail("no Debian package owns " + ", ".join(missing[:5]) + (" …" if len(missing) > 5 else ""))
    facts = {}
    packages = sorted(set(owner.values()))
    run = subprocess.run(["dpkg-query", "-W", "-f=${binary:Package}\t${Version}\t${source:Package}\t${source:Version}\n",
                          *packages], capture_output=True, text=True, check=True)
    for line in run.stdout.splitlines():
        package, _, source, source_version = line.split("\t")
        plain = package.split(":")[0]
        facts[package] = facts[plain] = {
            "source": source, "version": source_version, "package": plain,
            "copyright": f"/usr/share/doc/{plain}/copyright", "patch": ""}
    return {path: facts[package] for path, package in owner.items()}


def components(args):
    if args.files:
        # Files that go into a container image as they are, each traced alike.
        files = set()
        for path in args.files:
            for folder, _, names in os.walk(path) if os.path.isdir(path) else [(os.path.dirname(path), [], [path])]:
                files |= {os.path.join(folder, name) for name in names
                          if os.path.isfile(os.path.join(folder, name)) and not os.path.islink(os.path.join(folder, name))}
    else:
        if not (args.map and args.build and args.source):
            fail("components needs --map, --build and --source, or --files")
        build = os.path.realpath(args.build)
        source = os.path.realpath(args.source)
        archives, loaded, members = linked_files(args.map, os.path.realpath(args.link_folder or args.build))
        files = archives | loaded | own_objects_headers(build, archives, loaded, members)
        files = {os.path.normpath(path if os.path.isabs(path) else os.path.join(build, path)) for path in files}
        ours = {path for path in files if os.path.realpath(path).startswith((build + os.sep, source + os.sep))}
        files -= ours
    owners = prefix_owners(args.prefix) if args.prefix else {}
    found = {path: owners[path] for path in files if path in owners}
    found.update(dpkg_owners(sorted(files - set(found))))

    grouped = {}
    for path, owner in sorted(found.items()):
        key = (owner["source"], owner["version"])
        entry = grouped.setdefault(key, {"source": owner["source"], "version": owner["version"], "packages": set(),
                                         "copyrights": {}, "patch": "", "linked": set()})
        if owner["package"]:
            entry["packages"].add(owner["package"])
        with open(owner["copyright"], encoding="utf-8", errors="replace") as text:
            entry["copyrights"][owner["package"] or owner["source"]] = text.read()
        entry["patch"] = entry["patch"] or owner["patch"]
        entry["linked"].add("files" if args.files else linked_as(path))
    result = []
    for key in sorted(grouped):
        entry = grouped[key]
        texts = sorted(set(entry["copyrights"].values()))
        result.append({"source": entry["source"], "version": entry["version"], "packages": sorted(entry["packages"]),
                       "licence": licence_of(entry["source"], texts[0]), "copyrights": texts,
                       "patch": entry["patch"],
                       "linked": next(kind for kind in ("static", "shared", "headers", "files") if kind in entry["linked"])})
    write(args.out, json.dumps(result, indent=1, ensure_ascii=False) + "\n")


def linked_as(path):
    if re.search(r"\.(so(\.\d+)*|dll)$", path):
        return "shared"
    if re.search(r"\.(a|o|obj|lib)$", path):
        return "static"
    return "headers"


TAKEN_AS = {"static": "linked in", "shared": "shared library", "headers": "headers compiled in",
            "files": "files in the image"}
RELATIONSHIP = {"static": "STATIC_LINK", "shared": "DYNAMIC_LINK", "headers": "CONTAINS", "files": "CONTAINS"}


def licence_of(source, copyright_text):
    """The licence of the files "*" in a machine-readable copyright file, as
    SPDX names it; the tables' where that is not what is taken, or for a
    free-form one."""
    if source in TAKEN_LICENCES:
        return TAKEN_LICENCES[source]
    if copyright_text.startswith("Format:"):
        for paragraph in copyright_text.split("\n\n"):
            if re.search(r"^Files:.*(^|\s)\*(\s|$)", paragraph, re.M):
                found = re.search(r"^License:\s*(.+)$", paragraph, re.M)
                if found:
                    return " OR ".join(spdx_name(name.strip()) for name in found.group(1).split(" or "))
    if source in FREE_FORM_LICENCES:
        return FREE_FORM_LICENCES[source]
    fail(f"the licence of {source} cannot be read from its copyright file; name it in FREE_FORM_LICENCES")


def spdx_name(debian):
    with_exception = re.match(r"^(\S+) with (\S+) exception$", debian)
    if with_exception:
        return f"{spdx_name(with_exception.group(1))} WITH {with_exception.group(2)}-exception"
    if debian in DEBIAN_TO_SPDX:
        return DEBIAN_TO_SPDX[debian]
    if re.fullmatch(r"[A-Za-z0-9.+-]+", debian) and debian in KNOWN_SPDX:
        return debian
    return "LicenseRef-" + SPDX_ID_CHARACTERS.sub("-", debian)


# SPDX identifiers that Debian writes the same way.
KNOWN_SPDX = {"MIT", "Zlib", "Apache-2.0", "curl", "ISC", "BSL-1.0", "ZPL-2.1", "X11", "BSD-4-Clause"}


# ---- the outputs --------------------------------------------------------

def load(paths):
    merged = {}
    for path in paths:
        with open(path, encoding="utf-8") as text:
            for entry in json.load(text):
                merged[(entry["source"], entry["version"])] = entry
    return [merged[key] for key in sorted(merged)]


def common_licences(texts):
    names = set()
    for text in texts:
        names |= set(re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+[A-Za-z0-9+])", text))
    found = {}
    for name in sorted(names):
        path = f"/usr/share/common-licenses/{name}"
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as text:
                found[name] = text.read()
    return found


def fenced(text):
    fence = "```"
    while fence in text:
        fence += "`"
    return f"{fence}text\n{text.rstrip()}\n{fence}\n"


def markdown(args):
    entries = load(args.components)
    with open(os.path.join(args.source, "LICENSE"), encoding="utf-8") as text:
        licence = text.read()
    out = [f"# Third-party notices: {args.title}\n\n",
           "Morvane is under the MIT licence (LICENSE, at the end of this file). The programs link the "
           "libraries below, each from the Debian source package named (built by Debian, or here from that "
           "source where the last column says so); this list is made when "
           "the programs are linked, from the files the link took and the headers their code was "
           "compiled from.\n\n",
           "| Source package | Version | Licence | Taken as | From Debian's packages |\n|---|---|---|---|---|\n"]
    for entry in entries:
        packages = ", ".join(f"`{name}`" for name in entry["packages"]) or "built here from the source package"
        if entry["patch"]:
            packages += f"; changed by `{entry['patch']}` (below)"
        out.append(f"| `{entry['source']}` | {entry['version']} | {entry['licence']} | {TAKEN_AS[entry['linked']]} "
                   f"| {packages} |\n")
    out.append("\n## Where the sources are\n\n"
               "Each source package in its version: `apt-get source NAME=VERSION` on Debian 12, or "
               "https://snapshot.debian.org/package/NAME/VERSION/ (a version's epoch, \"1:\", left out "
               "there).\n")
    for entry in entries:
        if entry["patch"]:
            with open(os.path.join(args.source, entry["patch"]), encoding="utf-8") as text:
                patch = text.read()
            out.append(f"\nThe static programs' C library is Debian's `{entry['source']}` {entry['version']} with "
                       f"the objects that `{entry['patch']}` changes rebuilt from that source; the patch, also "
                       f"at {args.homepage}/blob/v{args.version}/{entry['patch']}:\n\n{fenced(patch)}")
    out.append("\n## Licence texts\n")
    for entry in entries:
        out.append(f"\n### {entry['source']} {entry['version']}\n\n")
        for text in entry["copyrights"]:
            out.append(fenced(text))
    shared = common_licences(text for entry in entries for text in entry["copyrights"])
    if shared:
        out.append("\n## The licences the texts above name in /usr/share/common-licenses\n")
        for name, text in shared.items():
            out.append(f"\n### {name}\n\n{fenced(text)}")
    out.append(f"\n## Morvane\n\n{fenced(licence)}")
    write(args.out, "".join(out))


def spdx(args):
    entries = load([args.components])
    with open(os.path.join(args.source, "LICENSE"), encoding="utf-8") as text:
        holder = re.search(r"^Copyright \(c\) (.+)$", text.read(), re.M).group(1)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    created = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    program = "SPDXRef-Package-morvane"
    packages = [{"SPDXID": program, "name": "morvane", "versionInfo": args.version,
                 "supplier": "Organization: the Morvane authors", "downloadLocation": args.homepage,
                 "filesAnalyzed": False, "licenseConcluded": "MIT", "licenseDeclared": "MIT",
                 "copyrightText": f"Copyright (c) {holder}"}]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": program}]
    extracted = {}
    for entry in entries:
        ident = "SPDXRef-Package-deb-" + SPDX_ID_CHARACTERS.sub("-", f"{entry['source']}-{entry['version']}")
        packages.append({
            "SPDXID": ident, "name": entry["source"], "versionInfo": entry["version"],
            "supplier": "Organization: Debian", "filesAnalyzed": False,
            "downloadLocation": f"https://snapshot.debian.org/package/{entry['source']}/"
                                f"{entry['version'].split(':')[-1]}/",
            "licenseConcluded": "NOASSERTION", "licenseDeclared": entry["licence"], "copyrightText": "NOASSERTION",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": f"pkg:deb/debian/{entry['source']}@{entry['version']}"
                                                  "?arch=source"}],
            **({"comment": f"changed by {entry['patch']}"} if entry["patch"] else {})})
        relationships.append({"spdxElementId": program,
                              "relationshipType": RELATIONSHIP[entry["linked"]],
                              "relatedSpdxElement": ident})
        for name in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", entry["licence"]):
            extracted.setdefault(name, entry["copyrights"][0])
    body = {"spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT", "name": args.name,
            "creationInfo": {"created": created, "creators": ["Tool: morvane-notices", "Organization: the Morvane authors"]},
            "packages": packages, "relationships": relationships}
    if extracted:
        body["hasExtractedLicensingInfos"] = [{"licenseId": name, "extractedText": text}
                                              for name, text in sorted(extracted.items())]
    digest = hashlib.sha256(json.dumps(body, sort_keys=True).encode()).hexdigest()[:16]
    body["documentNamespace"] = f"{args.homepage}/spdx/{args.name}-{digest}"
    write(args.out, json.dumps(body, indent=1, ensure_ascii=False, sort_keys=True) + "\n")


def write(path, text):
    with open(path + ".new", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".new", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    verbs = parser.add_subparsers(dest="verb", required=True)
    one = verbs.add_parser("components")
    one.add_argument("--map")
    one.add_argument("--build")
    one.add_argument("--files", nargs="+", help="files or folders taken as they are, instead of a link's")
    one.add_argument("--source")
    one.add_argument("--link-folder", help="where the link ran (the build folder unless given)")
    one.add_argument("--prefix")
    one.add_argument("--out", required=True)
    one.set_defaults(run=components)
    # What both outputs are told: the project's version, address and tree.
    told = argparse.ArgumentParser(add_help=False)
    for name in ("--version", "--homepage", "--source", "--out"):
        told.add_argument(name, required=True)
    page = verbs.add_parser("markdown", parents=[told])
    page.add_argument("--title", required=True)
    page.add_argument("components", nargs="+")
    page.set_defaults(run=markdown)
    document = verbs.add_parser("spdx", parents=[told])
    document.add_argument("--name", required=True)
    document.add_argument("components")
    document.set_defaults(run=spdx)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
