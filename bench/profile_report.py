#!/usr/bin/env python3
"""Reads the samples of bench/SamplingProfiler.h and prints the functions that took the most time.

    bench/profile_report.py SAMPLES [ROWS] [--focus TEXT] [--bin FOLDER]

Each sample line holds module!offset frames, innermost first. Functions are found in the modules'
symbol tables (MinGW nm): the build's own modules in --bin (build/x86_64/bin by default) and Wine's in
its library folder. "inclusive" counts the samples a function is anywhere on the stack of, "self"
those it was running in. --focus keeps only the samples with a function whose name contains TEXT.
"""
import bisect
import collections
import os
import subprocess
import sys

WINE_MODULES = '/usr/lib/x86_64-linux-gnu/wine/x86_64-windows'


def module_file(name, folders):
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for entry in os.listdir(folder):
            if entry.lower() == name.lower():
                return os.path.join(folder, entry)
    return None


def image_base(path):
    out = subprocess.run(['x86_64-w64-mingw32-objdump', '-p', path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith('ImageBase'):
            return int(line.split()[1], 16)
    return 0


def symbols(path):
    base = image_base(path)
    out = subprocess.run(['x86_64-w64-mingw32-nm', '-C', '--defined-only', path],
                         capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split(' ', 2)
        if len(parts) == 3 and parts[1] in 'TtWw':
            found.append((int(parts[0], 16) - base, parts[2]))
    found.sort()
    return [offset for offset, _ in found], [name for _, name in found]


def main():
    args = sys.argv[1:]
    focus = None
    folders = ['build/x86_64/bin', WINE_MODULES]
    if '--focus' in args:
        i = args.index('--focus')
        focus = args[i + 1]
        del args[i:i + 2]
    if '--bin' in args:
        i = args.index('--bin')
        folders[0] = args[i + 1]
        del args[i:i + 2]
    path = args[0]
    rows = int(args[1]) if len(args) > 1 else 40

    tables = {}
    names = {}

    def name_of(frame):
        if frame in names:
            return names[frame]
        module, _, offset = frame.rpartition('!')
        if module not in tables:
            file = module_file(module, folders)
            tables[module] = symbols(file) if file else None
        table = tables[module]
        text = module + '!' + offset
        if table and table[0]:
            i = bisect.bisect_right(table[0], int(offset, 16)) - 1
            if i >= 0:
                text = module.rsplit('.', 1)[0] + ':' + table[1][i]
        names[frame] = text
        return text

    own = collections.Counter()
    anywhere = collections.Counter()
    total = 0
    with open(path, encoding='utf-8', errors='replace') as samples:
        for line in samples:
            frames = [name_of(frame) for frame in line.split()]
            if not frames or (focus and not any(focus in f for f in frames)):
                continue
            total += 1
            own[frames[0]] += 1
            for function in set(frames):
                anywhere[function] += 1
    print('samples', total)
    for title, counts in (('inclusive', anywhere), ('self', own)):
        print('---', title)
        for function, count in counts.most_common(rows):
            print('%7d %5.1f%%  %s' % (count, 100.0 * count / max(total, 1), function[:160]))


if __name__ == '__main__':
    main()
