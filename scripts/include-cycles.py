#!/usr/bin/env python3
"""Fails when folders include each other, directly or through other folders.

A folder is the directory of a source file ("addin/core"); a file's quoted include of
"addin/appointment/X.h" is an edge from its folder to "addin/appointment". Every strongly
connected set of more than one folder is a cycle: it is printed with the includes that close it,
and the script exits 1. Run from anywhere; it reads the files git tracks.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c', '.inl')


def tracked_sources(root):
    listed = subprocess.run(['git', '-C', root, 'ls-files'], check=True, capture_output=True, text=True)
    return [path for path in listed.stdout.splitlines() if path.endswith(SOURCE_SUFFIXES)]


def folder_edges(root, sources):
    folders = {os.path.dirname(path) for path in sources}
    edges = defaultdict(lambda: defaultdict(list))
    for path in sources:
        source_folder = os.path.dirname(path)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
            for included in INCLUDE.findall(text.read()):
                target_folder = os.path.dirname(included)
                if target_folder and target_folder != source_folder and target_folder in folders:
                    edges[source_folder][target_folder].append(f'{path} includes "{included}"')
    return edges


def strongly_connected(edges):
    index, low, stack, on_stack, sets = {}, {}, [], set(), []
    nodes = set(edges) | {target for targets in edges.values() for target in targets}

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in edges.get(node, {}):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            sets.append(sorted(members))

    sys.setrecursionlimit(10000)
    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return [members for members in sets if len(members) > 1]


def main():
    root = subprocess.run(['git', '-C', os.path.dirname(os.path.abspath(__file__)), 'rev-parse', '--show-toplevel'],
                          check=True, capture_output=True, text=True).stdout.strip()
    edges = folder_edges(root, tracked_sources(root))
    cycles = strongly_connected(edges)
    for members in cycles:
        print('include cycle between folders: ' + ', '.join(members))
        for source in members:
            for target in members:
                for line in edges.get(source, {}).get(target, [])[:5]:
                    print('  ' + line)
    if cycles:
        return 1
    print('no include cycle between folders')
    return 0


if __name__ == '__main__':
    sys.exit(main())
