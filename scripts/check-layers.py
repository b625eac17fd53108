#!/usr/bin/env python3
# Fails when a file under src/main includes a header from a layer above its own, so
# that dependencies keep pointing down. The layer order below is the only place it is
# written; folders that do not exist yet keep their place in it.
#
#   scripts/check-layers.py [--count] [source root, default: src/main]
#
# --count prints every upward include and exits 0 (used to measure a tree).
import fnmatch
import os
import re
import sys

# Bottom to top. A pattern is a path under src/main: a folder ending in "/" holds
# everything below it; the most specific (longest) matching pattern decides.
LAYERS = [
    ("util", ["util/"]),
    # Engine objects register themselves here for as long as they live, so that script
    # handles can be checked; the objects sit in every layer above.
    ("object registry", ["script/ScriptObjectRegistry.h", "script/ScriptObjectRegistry.cpp"]),
    ("value types", ["graphics/Color.h", "graphics/Vector3.h"]),
    ("settings records", ["Settings*"]),
    ("logger", ["Logger.*", "ExceptionGuard.*"]),
    ("time", ["time/"]),
    ("profiler", ["profiler/"]),
    ("io", ["io/"]),
    ("settings file and command line", ["SettingsFile*", "CommandLine*"]),
    ("ui", ["ui/", "ui/menu/"]),
    ("graphics and math", ["graphics/", "graphics/model/", "math/"]),
    ("audio, video and sync", ["audio/", "graphics/video/", "sync/"]),
    ("script host", ["script/"]),
    ("player", ["EnginePlayer*", "ProgressBar*", "editor/"]),
    ("script functions", ["script/bindings/", "script/webgl/"]),
    ("program entry", ["main.cpp"]),
]

# Includes that still reach up, each with the reason it is tolerated for now. The
# check reports them but does not fail on them; a new upward include fails.
KNOWN = {
    # The demo clock follows the music through the audio interface.
    ("time/Timer.cpp", "audio/Audio.h"),
    # A new window creates the GL context and brings the graphics state up on it.
    ("ui/WindowSdl.cpp", "graphics/GraphicsOpenGl.h"),
    # The script host registers the script functions and releases their shared state.
    ("script/ScriptEngineDuktape.cpp", "script/bindings/ScriptBindings.h"),
    ("script/ScriptEngineDuktape.cpp", "script/bindings/ScriptBindingState.h"),
    ("script/ScriptDuktape.cpp", "script/bindings/ScriptBindingState.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best = None
    for index, (_, patterns) in enumerate(LAYERS):
        for pattern in patterns:
            if pattern.endswith("/"):
                matches = path.startswith(pattern)
            else:
                matches = "/" not in path and fnmatch.fnmatch(path, pattern) or path == pattern
            if matches and (best is None or len(pattern) > best[0]):
                best = (len(pattern), index)
    return None if best is None else best[1]


def main(argv):
    count_only = "--count" in argv
    args = [a for a in argv if a != "--count"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "main")
    root = os.path.normpath(root)
    upward, unplaced, known = [], [], []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != "resources")
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".c", ".hpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            own = layer_of(path)
            if own is None:
                unplaced.append(path)
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = os.path.normpath(match.group(1))
                    if not os.path.isfile(os.path.join(root, target)):
                        continue  # generated or outside the engine's sources
                    other = layer_of(target)
                    if other is not None and other > own:
                        entry = "%s:%d: %s (%s) includes %s (%s)" % (
                            path, number, path, LAYERS[own][0], target, LAYERS[other][0])
                        (known if (path, target) in KNOWN else upward).append(entry)
    if count_only:
        for entry in known + upward:
            print(entry)
        print("%d upward includes" % (len(known) + len(upward)))
        return 0
    for entry in known:
        print("known upward include: " + entry)
    for path in unplaced:
        print("error: %s is in no layer; add it to LAYERS in %s" % (path, os.path.basename(__file__)))
    for entry in upward:
        print("error: upward include: " + entry)
    if upward or unplaced:
        print("layer check failed: %d upward includes, %d files in no layer" % (len(upward), len(unplaced)))
        return 1
    print("layer check passed (%d known upward includes)" % len(known))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
