#!/usr/bin/env python3
"""The container image, written directly as an OCI image layout in a tar
(what `podman load` and `podman run oci-archive:FILE` read): no daemon, no
network, and the same bytes from every build of one commit.

  oci_image.py --version V --program amd64=PATH [--program arm64=PATH]
               --notices FILE --licence FILE --out FILE.tar
  oci_image.py --sources     the system's folders it takes files from (the
                             image's notices name their packages)

One index names one manifest per architecture. Each image is two layers:
the program alone, and what every architecture shares: Debian's CA
certificates as one bundle, Debian's zone files, a user "morvane"
(10001:10001) that owns /data, LICENSE and the notices. The program runs as
that user in /data, started by its bare name on PATH, so that it works in
the current folder; MORVANE_EXIT_WAIT=0, since nobody reads a container's
last lines. Every time in it is SOURCE_DATE_EPOCH.
"""

import argparse
import datetime
import glob
import gzip
import hashlib
import io
import json
import os
import tarfile

USER = 10001
CERTIFICATES = "/usr/share/ca-certificates/mozilla"
ZONES = "/usr/share/zoneinfo"
INDEX = "application/vnd.oci.image.index.v1+json"
MANIFEST = "application/vnd.oci.image.manifest.v1+json"
CONFIG = "application/vnd.oci.image.config.v1+json"
LAYER = "application/vnd.oci.image.layer.v1.tar+gzip"


class Tree:
    """A layer's entries, written in name order with fixed owners and times."""

    def __init__(self, epoch):
        self.epoch = epoch
        self.entries = {}

    def folder(self, name, owner=0, mode=0o755):
        self.entries[name] = (tarfile.DIRTYPE, None, mode, owner)

    def file(self, name, data, mode=0o644):
        self.entries[name] = (tarfile.REGTYPE, data, mode, 0)

    def link(self, name, target):
        self.entries[name] = (tarfile.SYMTYPE, target, 0o777, 0)

    def tar(self):
        out = io.BytesIO()
        with tarfile.open(fileobj=out, mode="w", format=tarfile.PAX_FORMAT) as tar:
            for name in sorted(self.entries):
                kind, data, mode, owner = self.entries[name]
                info = tarfile.TarInfo(name)
                info.type, info.mode, info.mtime = kind, mode, self.epoch
                info.uid = info.gid = owner
                info.uname = info.gname = ""
                if kind == tarfile.SYMTYPE:
                    info.linkname = data
                    tar.addfile(info)
                elif kind == tarfile.REGTYPE:
                    info.size = len(data)
                    tar.addfile(info, io.BytesIO(data))
                else:
                    tar.addfile(info)
        return out.getvalue()


def read(path):
    with open(path, "rb") as source:
        return source.read()


def shared_tree(epoch, notices, licence):
    tree = Tree(epoch)
    for name in ("etc", "etc/ssl", "etc/ssl/certs", "usr", "usr/share", "usr/share/doc", "usr/share/doc/morvane"):
        tree.folder(name)
    tree.folder("data", owner=USER)
    tree.file("etc/passwd", f"morvane:x:{USER}:{USER}:Morvane:/data:/nonexistent\n".encode())
    tree.file("etc/group", f"morvane:x:{USER}:\n".encode())
    # What update-ca-certificates makes of Debian's certificates by default:
    # every one of them, in name order.
    certificates = sorted(glob.glob(os.path.join(CERTIFICATES, "*.crt")))
    if not certificates:
        raise SystemExit(f"oci_image: no certificates in {CERTIFICATES} (Debian's ca-certificates)")
    tree.file("etc/ssl/certs/ca-certificates.crt", b"".join(read(path) for path in certificates))
    # The zone files, without the leap-second variants ("right/").
    for folder, folders, files in os.walk(ZONES):
        folders[:] = [name for name in folders if not (folder == ZONES and name == "right")]
        inside = os.path.relpath(folder, "/")
        tree.folder(inside)
        for name in folders + files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                tree.link(os.path.join(inside, name), os.readlink(path))
            elif name in files:
                tree.file(os.path.join(inside, name), read(path))
    tree.file("usr/share/doc/morvane/THIRD-PARTY.md", read(notices))
    tree.file("usr/share/doc/morvane/LICENSE", read(licence))
    return tree


def program_tree(epoch, program):
    tree = Tree(epoch)
    for name in ("usr", "usr/bin"):
        tree.folder(name)
    tree.file("usr/bin/morvane", read(program), mode=0o755)
    return tree


class Layout:
    """The blobs of an OCI image layout, by digest."""

    def __init__(self):
        self.blobs = {}

    def add(self, data, media_type, **more):
        digest = "sha256:" + hashlib.sha256(data).hexdigest()
        self.blobs[digest] = data
        return {"mediaType": media_type, "digest": digest, "size": len(data), **more}

    def add_json(self, body, media_type, **more):
        return self.add(json.dumps(body, sort_keys=True, separators=(",", ":")).encode(), media_type, **more)


def layer(layout, tree):
    tar = tree.tar()
    packed = io.BytesIO()
    with gzip.GzipFile(fileobj=packed, mode="wb", mtime=0, compresslevel=9) as out:
        out.write(tar)
    # The config names a layer by its uncompressed digest.
    return layout.add(packed.getvalue(), LAYER), "sha256:" + hashlib.sha256(tar).hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sources", action="store_true")
    parser.add_argument("--version")
    parser.add_argument("--program", action="append", help="ARCH=PATH (amd64, arm64)")
    parser.add_argument("--notices")
    parser.add_argument("--licence")
    parser.add_argument("--out")
    args = parser.parse_args()
    if args.sources:
        print(CERTIFICATES)
        print(ZONES)
        return
    if not (args.version and args.program and args.notices and args.licence and args.out):
        parser.error("--version, --program, --notices, --licence and --out are needed")
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    created = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")

    layout = Layout()
    shared, shared_id = layer(layout, shared_tree(epoch, args.notices, args.licence))
    manifests = []
    for pair in args.program:
        architecture, _, path = pair.partition("=")
        program, program_id = layer(layout, program_tree(epoch, path))
        config = layout.add_json({
            "architecture": architecture, "os": "linux", "created": created,
            "config": {"User": f"{USER}:{USER}", "WorkingDir": "/data", "Entrypoint": ["morvane"],
                       "Env": ["PATH=/usr/bin", "MORVANE_EXIT_WAIT=0"],
                       "Labels": {"org.opencontainers.image.title": "morvane",
                                  "org.opencontainers.image.version": args.version,
                                  "org.opencontainers.image.licenses": "MIT"}},
            "rootfs": {"type": "layers", "diff_ids": [shared_id, program_id]},
            "history": [{"created": created, "created_by": "certificates, zones, user, notices"},
                        {"created": created, "created_by": "the static program"}]}, CONFIG)
        manifests.append(layout.add_json({"schemaVersion": 2, "mediaType": MANIFEST, "config": config,
                                          "layers": [shared, program]}, MANIFEST,
                                         platform={"architecture": architecture, "os": "linux"}))
    # index.json names one image, "morvane:VERSION" (podman load calls it
    # localhost/morvane:VERSION): an index whose manifests are the
    # architectures', from which a runtime takes its own.
    images = layout.add_json({"schemaVersion": 2, "mediaType": INDEX, "manifests": manifests}, INDEX,
                             annotations={"org.opencontainers.image.ref.name": f"morvane:{args.version}"})
    index = {"schemaVersion": 2, "mediaType": INDEX, "manifests": [images]}

    tree = Tree(epoch)
    tree.folder("blobs")
    tree.folder("blobs/sha256")
    for digest, data in layout.blobs.items():
        tree.file("blobs/sha256/" + digest.split(":")[1], data)
    tree.file("oci-layout", b'{"imageLayoutVersion":"1.0.0"}')
    tree.file("index.json", json.dumps(index, sort_keys=True, separators=(",", ":")).encode())
    with open(args.out + ".new", "wb") as out:
        out.write(tree.tar())
    os.replace(args.out + ".new", args.out)


if __name__ == "__main__":
    main()
