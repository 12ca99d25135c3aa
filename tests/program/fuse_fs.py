#!/usr/bin/env python3
"""A small file system in memory, served over /dev/fuse, that fails the way network file systems fail:
writes past a quota are accepted and their error comes only at fsync and close (the data is lost), a
rename can be refused, and syncing a folder can fail. The tests of output files mount it in their own
folder; it needs root and /dev/fuse.

Usage: fuse_fs.py MOUNTPOINT [--quota BYTES] [--rename-error ERRNO-NAME] [--fsyncdir-error ERRNO-NAME]
Prints "ready" once mounted and serves until it is unmounted."""
import argparse
import ctypes
import errno
import os
import stat
import struct
import sys
import time

# Operation codes of the kernel's FUSE protocol.
LOOKUP, FORGET, GETATTR, SETATTR = 1, 2, 3, 4
MKNOD, MKDIR, UNLINK, RMDIR, RENAME, LINK, OPEN, READ, WRITE, STATFS, RELEASE = 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18
FSYNC, FLUSH, INIT, OPENDIR, READDIR, RELEASEDIR, FSYNCDIR = 20, 25, 26, 27, 28, 29, 30
ACCESS, CREATE, INTERRUPT, DESTROY, BATCH_FORGET, RENAME2 = 34, 35, 36, 38, 42, 45
NO_REPLY = {FORGET, BATCH_FORGET, INTERRUPT}

IN_HEADER = struct.Struct("<IIQQIIIHH")
OUT_HEADER = struct.Struct("<IiQ")
ATTR = struct.Struct("<QQQQQQIIIIIIIIII")
FATTR_MODE, FATTR_UID, FATTR_GID, FATTR_SIZE = 1, 2, 4, 8
BIG_WRITES = 1 << 5
MAX_WRITE = 128 << 10


class Node:
    def __init__(self, ino, mode, uid=0, gid=0):
        self.ino, self.mode, self.uid, self.gid = ino, mode, uid, gid
        self.nlink = 2 if stat.S_ISDIR(mode) else 1
        self.data = bytearray()
        self.children = {}  # name -> Node, for a folder


class FileSystem:
    def __init__(self, options):
        self.quota = options.quota
        self.rename_error = getattr(errno, options.rename_error) if options.rename_error else 0
        self.fsyncdir_error = getattr(errno, options.fsyncdir_error) if options.fsyncdir_error else 0
        self.nodes = {1: Node(1, stat.S_IFDIR | 0o755)}
        self.handles = {}  # fh -> [node, deferred error]
        self.next_ino, self.next_fh = 2, 1

    # What is replied: bytes, or an errno number for a failure.
    def attr(self, node):
        now = int(time.time())
        size = len(node.data)
        return ATTR.pack(node.ino, size, (size + 511) // 512, now, now, now, 0, 0, 0, node.mode, node.nlink,
                         node.uid, node.gid, 0, 4096, 0)

    def entry(self, node):
        return struct.pack("<QQQQII", node.ino, 0, 0, 0, 0, 0) + self.attr(node)

    def attr_out(self, node):
        return struct.pack("<QII", 0, 0, 0) + self.attr(node)

    def open_handle(self, node):
        fh, self.next_fh = self.next_fh, self.next_fh + 1
        self.handles[fh] = [node, 0]
        return struct.pack("<QII", fh, 0, 0)

    def make(self, parent, name, mode, uid, gid):
        if name in parent.children:
            return None
        node = Node(self.next_ino, mode, uid, gid)
        self.next_ino += 1
        self.nodes[node.ino] = node
        parent.children[name] = node
        return node

    def usage(self):
        return sum(len(node.data) for node in self.nodes.values())

    def forget_if_gone(self, node):
        if node.nlink <= 0 and all(handle[0] is not node for handle in self.handles.values()):
            self.nodes.pop(node.ino, None)

    def handle(self, opcode, nodeid, uid, gid, body):
        node = self.nodes.get(nodeid)
        if opcode == INIT:
            major, minor, readahead, _ = struct.unpack_from("<IIII", body)
            return struct.pack("<IIIIHHIIHHI7I", 7, min(minor, 31), readahead, BIG_WRITES, 16, 12, MAX_WRITE,
                               1, 0, 0, 0, *([0] * 7))
        if node is None:
            return errno.ENOENT
        if opcode == LOOKUP:
            child = node.children.get(body.rstrip(b"\0").decode())
            return self.entry(child) if child else errno.ENOENT
        if opcode == GETATTR:
            return self.attr_out(node)
        if opcode == SETATTR:
            valid, _, _, size = struct.unpack_from("<IIQQ", body)
            mode, _, new_uid, new_gid = struct.unpack_from("<IIII", body, 68)
            if valid & FATTR_MODE:
                node.mode = stat.S_IFMT(node.mode) | (mode & 0o7777)
            if valid & FATTR_UID:
                node.uid = new_uid
            if valid & FATTR_GID:
                node.gid = new_gid
            if valid & FATTR_SIZE:
                node.data = node.data[:size] + bytearray(max(0, size - len(node.data)))
            return self.attr_out(node)
        if opcode in (OPEN, OPENDIR):
            return self.open_handle(node)
        if opcode == CREATE:
            _, mode, _, _ = struct.unpack_from("<IIII", body)
            child = self.make(node, body[16:].rstrip(b"\0").decode(), stat.S_IFREG | (mode & 0o7777), uid, gid)
            return self.entry(child) + self.open_handle(child) if child else errno.EEXIST
        if opcode in (MKNOD, MKDIR):
            mode = struct.unpack_from("<I", body)[0]
            name = body[16 if opcode == MKNOD else 8:].rstrip(b"\0").decode()
            kind = stat.S_IFDIR if opcode == MKDIR else stat.S_IFREG
            child = self.make(node, name, kind | (mode & 0o7777), uid, gid)
            return self.entry(child) if child else errno.EEXIST
        if opcode in (UNLINK, RMDIR):
            name = body.rstrip(b"\0").decode()
            child = node.children.get(name)
            if child is None:
                return errno.ENOENT
            if opcode == RMDIR and child.children:
                return errno.ENOTEMPTY
            del node.children[name]
            child.nlink = 0 if opcode == RMDIR else child.nlink - 1
            self.forget_if_gone(child)
            return b""
        if opcode in (RENAME, RENAME2):
            newdir = struct.unpack_from("<Q", body)[0]
            flags = struct.unpack_from("<I", body, 8)[0] if opcode == RENAME2 else 0
            old, new = body[16 if opcode == RENAME2 else 8:].split(b"\0")[:2]
            if self.rename_error:
                return self.rename_error
            target_dir = self.nodes.get(newdir)
            child = node.children.get(old.decode())
            if child is None or target_dir is None:
                return errno.ENOENT
            if flags:
                return errno.EINVAL
            replaced = target_dir.children.get(new.decode())
            del node.children[old.decode()]
            target_dir.children[new.decode()] = child
            if replaced is not None and replaced is not child:
                replaced.nlink -= 1
                self.forget_if_gone(replaced)
            return b""
        if opcode == LINK:
            source = self.nodes.get(struct.unpack_from("<Q", body)[0])
            name = body[8:].rstrip(b"\0").decode()
            if source is None or source.nlink <= 0:
                return errno.ENOENT
            if name in node.children:
                return errno.EEXIST
            node.children[name] = source
            source.nlink += 1
            return self.entry(source)
        if opcode in (READ, WRITE, FLUSH, FSYNC, RELEASE, READDIR, RELEASEDIR, FSYNCDIR):
            fh = struct.unpack_from("<Q", body)[0]
            held = self.handles.get(fh)
            if held is None:
                return errno.EBADF
            if opcode == READ:
                _, offset, size = struct.unpack_from("<QQI", body)
                return bytes(held[0].data[offset:offset + size])
            if opcode == WRITE:
                _, offset, size = struct.unpack_from("<QQI", body)
                data = body[40:40 + size]
                target = held[0].data
                growth = max(0, offset + size - len(target))
                if self.quota is not None and self.usage() + growth > self.quota:
                    held[1] = errno.EDQUOT  # accepted now, failed later: the bytes are lost
                else:
                    if offset > len(target):
                        target.extend(bytearray(offset - len(target)))
                    target[offset:offset + size] = data
                return struct.pack("<II", size, 0)
            if opcode in (FLUSH, FSYNC):
                return held[1] or b""
            if opcode == FSYNCDIR:
                return self.fsyncdir_error or b""
            if opcode == READDIR:
                _, offset, size = struct.unpack_from("<QQI", body)
                names = [(".", held[0]), ("..", held[0]), *held[0].children.items()]
                out = b""
                for index, (name, child) in enumerate(names[offset:], offset + 1):
                    raw = name.encode()
                    record = struct.pack("<QQII", child.ino, index, len(raw), stat.S_IFMT(child.mode) >> 12) + raw
                    record += b"\0" * (-len(record) % 8)
                    if len(out) + len(record) > size:
                        break
                    out += record
                return out
            del self.handles[fh]
            self.forget_if_gone(held[0])
            return b""
        if opcode == STATFS:
            # Room on the disk as far as the system can tell: a quota shows only when it is met.
            return struct.pack("<QQQQQIIII6I", 1 << 24, 1 << 23, 1 << 23, 1 << 20, 1 << 19, 4096, 255, 4096, 0,
                               *([0] * 6))
        if opcode == ACCESS:
            return b""
        if opcode == DESTROY:
            return b""
        return errno.ENOSYS  # fallocate, xattrs, ioctls, locks, O_TMPFILE...: not here


def serve(device, file_system):
    while True:
        try:
            request = os.read(device, MAX_WRITE + 65536)
        except OSError as error:
            if error.errno == errno.EINTR or error.errno == errno.ENOENT:
                continue  # an interrupted request
            return  # ENODEV: unmounted
        _, opcode, unique, nodeid, uid, gid, _, _, _ = IN_HEADER.unpack_from(request)
        if opcode in NO_REPLY:
            continue
        result = file_system.handle(opcode, nodeid, uid, gid, request[IN_HEADER.size:])
        if isinstance(result, int):
            reply = OUT_HEADER.pack(OUT_HEADER.size, -result, unique)
        else:
            reply = OUT_HEADER.pack(OUT_HEADER.size + len(result), 0, unique) + result
        try:
            os.write(device, reply)
        except OSError as error:
            if error.errno != errno.ENOENT:  # the request was interrupted meanwhile
                raise
        if opcode == DESTROY:
            return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mountpoint")
    parser.add_argument("--quota", type=int)
    parser.add_argument("--rename-error", default="")
    parser.add_argument("--fsyncdir-error", default="")
    options = parser.parse_args()
    device = os.open("/dev/fuse", os.O_RDWR)
    libc = ctypes.CDLL(None, use_errno=True)
    data = f"fd={device},rootmode=40000,user_id=0,group_id=0,default_permissions".encode()
    if libc.mount(b"fillvar-test", options.mountpoint.encode(), b"fuse.fillvar-test", 0, data) != 0:
        sys.exit(f"mount: {os.strerror(ctypes.get_errno())}")
    print("ready", flush=True)
    serve(device, FileSystem(options))


if __name__ == "__main__":
    main()
