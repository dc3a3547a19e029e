#!/usr/bin/env python3
"""Checks that the game's folders include one way.

LAYERS (in the source folder) lists the folders ground first, one a line; '#' starts a comment.
A file in a folder may include its own folder, the engine and the folders listed before it.
An include names a game folder when the file it names exists under the source folder, so the
engine's folders of the same name (Audio/...) are not mistaken for the game's.

Usage: check-layers.py [SOURCE_DIR]   (default: Source/HalvishMorvek beside this script's project)
Exit status: 0 when every include points down, 1 when any points up or a folder is unlisted,
2 when SOURCE_DIR or its LAYERS cannot be read.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^/">]+)/([^">]+)[">]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.inl', '.cpp', '.cc')


def read_layers(path):
    order = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            name = line.split('#', 1)[0].strip()
            if not name:
                continue
            if name in order:
                raise ValueError(f'{path}:{number}: {name} is listed twice')
            order.append(name)
    return order


def check(source_dir):
    """Returns the list of problems, each 'file:line: message', paths relative to source_dir."""
    layers = read_layers(os.path.join(source_dir, 'LAYERS'))
    rank = {name: i for i, name in enumerate(layers)}
    problems = []
    folders = sorted(d for d in os.listdir(source_dir) if os.path.isdir(os.path.join(source_dir, d)))
    for folder in folders:
        if folder not in rank:
            problems.append(f'{folder}/: the folder is not listed in LAYERS')
            continue
        for parent, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(parent, name)
                shown = os.path.relpath(path, source_dir)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target == folder or not os.path.isfile(os.path.join(source_dir, target, m.group(2))):
                            continue
                        if target not in rank:
                            problems.append(f'{shown}:{number}: {target}/{m.group(2)} is in a folder not listed in LAYERS')
                        elif rank[target] > rank[folder]:
                            problems.append(f'{shown}:{number}: {target}/{m.group(2)} is above this folder')
    for name in layers:
        if name not in folders:
            problems.append(f'LAYERS: {name} is listed but is no folder')
    return problems


def main(argv):
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'Source', 'HalvishMorvek')
    source_dir = os.path.normpath(argv[1] if len(argv) > 1 else default)
    try:
        problems = check(source_dir)
    except (OSError, ValueError) as error:
        print(f'check-layers: {error}', file=sys.stderr)
        return 2
    for problem in problems:
        print(os.path.join(source_dir, problem) if not problem.startswith(('LAYERS', '/')) else problem)
    if problems:
        print(f'check-layers: {len(problems)} problem(s); the order is in {os.path.join(source_dir, "LAYERS")}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
