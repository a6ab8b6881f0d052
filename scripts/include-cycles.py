#!/usr/bin/env python3
"""Fails when folders include each other, directly or through other folders.

Two levels are checked. A leaf folder is the directory of a source file ("addin/core"); a file's
quoted include of "addin/appointment/X.h" is an edge from its folder to "addin/appointment". A top
folder is the first part of the path ("addin"), except that a file under a tests/ folder belongs to
its top folder's tests ("scheduler/tests"): tests drive their folder from above and may use any
folder below, as the test support in testing/ does. At each level every strongly connected set of
more than one folder is a cycle: it is printed with the includes that close it, and the script exits
1. Run from anywhere; it reads the files git tracks.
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


def leaf_folder(path):
    return os.path.dirname(path)


def top_folder(path):
    parts = path.split('/')
    if len(parts) < 2:
        return ''
    if 'tests' in parts[1:-1]:
        return parts[0] + '/tests'
    return parts[0]


def folder_edges(root, sources, folder_of):
    folders = {folder_of(path) for path in sources}
    edges = defaultdict(lambda: defaultdict(list))
    for path in sources:
        source_folder = folder_of(path)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
            for included in INCLUDE.findall(text.read()):
                target_folder = folder_of(included)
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
    sources = tracked_sources(root)
    found = False
    for level, folder_of in (('folders', leaf_folder), ('top folders', top_folder)):
        edges = folder_edges(root, sources, folder_of)
        for members in strongly_connected(edges):
            found = True
            print(f'include cycle between {level}: ' + ', '.join(members))
            for source in members:
                for target in members:
                    for line in edges.get(source, {}).get(target, [])[:5]:
                        print('  ' + line)
    if found:
        return 1
    print('no include cycle between folders or top folders')
    return 0


if __name__ == '__main__':
    sys.exit(main())
