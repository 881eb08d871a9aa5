#!/usr/bin/env python3
"""The cache keys of tools/tidy-native.sh: for each source file read from standard input, a line
"KEY FILE", or "- FILE" where the key cannot be had (no compile command, headers not listed).

    tidy-keys.py DATABASE TOP CLANG_TIDY_VERSION PREPROCESSOR JOBS < files
"""
import concurrent.futures, hashlib, json, os, shlex, subprocess, sys
database, top, version, preprocessor, jobs = sys.argv[1:6]
files = sys.stdin.read().splitlines()
entries = {entry["file"]: entry for entry in json.load(open(database))}
configs = subprocess.run(["find", top, "-name", ".clang-tidy", "-not", "-path", "*/node_modules/*"],
                         capture_output=True, text=True, check=True).stdout.split()
contents = {}

def content_hash(path):
    if path not in contents:
        with open(path, "rb") as f:
            contents[path] = hashlib.sha256(f.read()).hexdigest()
    return contents[path]

def dependencies(entry):
    # The command as compiled, asked only for the files it reads (-M): the outputs, the
    # dependency-file options and the warnings (g++-only ones would stop clang) are left out.
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept, skip = [preprocessor], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD") and not arg.startswith("-W"):
            kept.append(arg)
    listed = subprocess.run(kept + ["-w", "-M", "-MF", "-"], cwd=entry["directory"],
                            capture_output=True, text=True)
    if listed.returncode != 0:
        return None
    rule = listed.stdout.replace("\\\n", " ").split(":", 1)[1]
    paths, word = [], ""
    for part in rule.split(" "):
        if part.endswith("\\"):
            word += part[:-1] + " "
            continue
        word += part
        if word.strip():
            paths.append(word.strip())
        word = ""
    return paths

def placed(text):
    # The tree's own place is left out of the key, so that another clone of the same sources
    # finds the results of this one (as the compiler's cache does with its base folder).
    return text.replace(top, "<top>").encode()

def key(path):
    entry = entries.get(path)
    paths = dependencies(entry) if entry else None
    if paths is None:
        return "-"
    digest = hashlib.sha256()
    digest.update(version.encode() + b"\0")
    for config in sorted(configs):
        digest.update(placed(config) + b"\0" + content_hash(config).encode() + b"\0")
    digest.update(placed(entry["directory"]) + b"\0")
    digest.update(placed(json.dumps(entry.get("arguments") or entry["command"])) + b"\0")
    try:
        for dependency in paths:
            where = os.path.join(entry["directory"], dependency)
            digest.update(placed(dependency) + b"\0" + content_hash(where).encode() + b"\0")
    except OSError:
        return "-"
    return digest.hexdigest()

with concurrent.futures.ThreadPoolExecutor(int(jobs)) as pool:
    for path, found in zip(files, pool.map(key, files)):
        print(found, path)
