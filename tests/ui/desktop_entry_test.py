#!/usr/bin/env python3
"""Installs the build into a scratch prefix and checks that the desktop entry
opens the data set's file types: it passes the file to trevik, and every type
it names is defined by the installed file-type package, with the globs of a
names and a data file."""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

build = sys.argv[1]
with tempfile.TemporaryDirectory() as prefix:
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    share = os.path.join(prefix, "share")
    desktop_file = os.path.join(share, "applications", "trevik.desktop")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop_file)
    desktop = entry["Desktop Entry"]
    exec_words = desktop["Exec"].split()
    assert exec_words[0] == "trevik" and ("%f" in exec_words or "%F" in exec_words), desktop["Exec"]
    named = [t for t in desktop["MimeType"].split(";") if t]
    assert named, "no MimeType"

    ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
    package = ET.parse(os.path.join(share, "mime", "packages", "trevik.xml")).getroot()
    globs = {}
    for mime in package.findall("m:mime-type", ns):
        globs[mime.get("type")] = [g.get("pattern") for g in mime.findall("m:glob", ns)]
    for t in named:
        assert t in globs, f"{t} is named by the desktop entry but not defined"
    patterns = {p for t in named for p in globs[t]}
    assert {"*.names", "*.data"} <= patterns, patterns
    assert os.access(os.path.join(prefix, "bin", "trevik"), os.X_OK)

    if shutil.which("desktop-file-validate"):
        subprocess.run(["desktop-file-validate", desktop_file], check=True)
print("desktop entry and file types are consistent")
