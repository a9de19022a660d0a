#!/usr/bin/env python3
"""Fails when a module includes a header of a module it does not depend on.

Usage: CheckIncludes.py ROOT MODULES_FILE

MODULES_FILE has one line per module (written by skiff_check_includes):
name <TAB> folder relative to ROOT <TAB> DEPS separated by commas.

Every C/C++ file in a module's folder (sub-folders too, except those of
another module) is scanned for #include "engine/..." and "shell/...". The
included header belongs to the module whose folder is the longest prefix of
its path; that module must be the including one or be named in its DEPS.
Dependencies count only directly: a module names every module it includes,
even one that another of its dependencies brings along, so its DEPS read as
its real dependencies. Besides, no engine module may depend on a shell
module, and shell/core, the base of the shell, on no other shell module.
A backend module (<device>/backends/<name>) may include the interface
headers of its device module, which links it and so cannot be its dependency.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:engine|shell)/[^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl")
BASE_MODULE = "shell/core"


def read_modules(path):
    modules = {}  # folder -> (name, set of deps)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder, deps = (line.split("\t") + ["", ""])[:3]
            modules[folder] = (name, {d for d in deps.split(",") if d})
    return modules


def owner(path, folders):
    """The module folder that holds `path` (the longest matching prefix)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def backend_of(folder, device):
    """True when `folder` is a backend folder of the module in `device`."""
    return folder.startswith(device + "/backends/")


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    root, modules_file = sys.argv[1], sys.argv[2]
    modules = read_modules(modules_file)
    folders = list(modules)
    by_name = {name: folder for folder, (name, _) in modules.items()}
    errors = []

    for folder, (name, deps) in sorted(modules.items()):
        layer = folder.split("/")[0]
        for dep in sorted(deps):
            dep_folder = by_name.get(dep)
            if dep_folder is None:
                continue  # an outside library
            if layer == "engine" and dep_folder.startswith("shell/"):
                errors.append(f"{folder}/CMakeLists.txt: the engine module {name} depends on the shell module {dep}")
            if folder == BASE_MODULE and dep_folder.startswith("shell/"):
                errors.append(f"{folder}/CMakeLists.txt: {name} is the shell's base and may not depend on {dep}")
        for dirpath, _, filenames in os.walk(os.path.join(root, folder)):
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if owner(rel_dir, folders) != folder:
                continue  # a nested module scans its own files
            for filename in sorted(filenames):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                rel = f"{rel_dir}/{filename}"
                with open(os.path.join(dirpath, filename), encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        header = m.group(1)
                        target = owner(os.path.dirname(header), folders)
                        if target is None:
                            errors.append(f"{rel}:{number}: {header} belongs to no module")
                        elif target != folder and modules[target][0] not in deps and not backend_of(folder, target):
                            errors.append(
                                f"{rel}:{number}: {header} is in {modules[target][0]}, "
                                f"which {name} does not name in its DEPS ({folder}/CMakeLists.txt)")

    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"include check: {len(errors)} include(s) outside the declared dependencies", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
