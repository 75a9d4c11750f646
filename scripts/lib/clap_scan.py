#!/usr/bin/env python3
"""Finds CLAP plug-ins where a Linux host looks for them (CLAP_PATH, then
~/.clap, then /usr/lib/clap) and prints "ID<TAB>NAME<TAB>VERSION<TAB>FILE" for each
plug-in each file's factory describes, loading them as a host does (entry
init, factory, descriptors; no instance is made)."""
import ctypes
import os
import sys


class Version(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint32), ("minor", ctypes.c_uint32), ("revision", ctypes.c_uint32)]


InitFn = ctypes.CFUNCTYPE(ctypes.c_bool, ctypes.c_char_p)
DeinitFn = ctypes.CFUNCTYPE(None)
FactoryFn = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p)


class Entry(ctypes.Structure):
    _fields_ = [("version", Version), ("init", InitFn), ("deinit", DeinitFn), ("get_factory", FactoryFn)]


class Descriptor(ctypes.Structure):
    _fields_ = [("version", Version)] + [(n, ctypes.c_char_p) for n in (
        "id", "name", "vendor", "url", "manual_url", "support_url", "plugin_version", "description")] + [
        ("features", ctypes.POINTER(ctypes.c_char_p))]


CountFn = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
DescriptorFn = ctypes.CFUNCTYPE(ctypes.POINTER(Descriptor), ctypes.c_void_p, ctypes.c_uint32)


class Factory(ctypes.Structure):
    _fields_ = [("get_plugin_count", CountFn), ("get_plugin_descriptor", DescriptorFn), ("create_plugin", ctypes.c_void_p)]


def folders():
    found = [p for p in os.environ.get("CLAP_PATH", "").split(":") if p]
    return found + [os.path.expanduser("~/.clap"), "/usr/lib/clap"]


def describe(path):
    library = ctypes.CDLL(path, mode=os.RTLD_LOCAL)
    entry = Entry.in_dll(library, "clap_entry")
    if entry.version.major < 1 or not entry.init(path.encode()):
        return
    factory_address = entry.get_factory(b"clap.plugin-factory")
    if factory_address:
        factory = Factory.from_address(factory_address)
        for i in range(factory.get_plugin_count(factory_address)):
            d = factory.get_plugin_descriptor(factory_address, i).contents
            print("\t".join(x.decode() for x in (d.id, d.name, d.plugin_version)) + "\t" + path)
    entry.deinit()


for folder in folders():
    for where, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith(".clap"):
                describe(os.path.join(where, name))
