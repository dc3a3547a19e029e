#!/usr/bin/env python3
"""The layer check on a small tree of two folders: downward includes pass, upward ones are named."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'Tools', 'scripts', 'check-layers.py')


def run_check(tree):
    """Writes tree ({relative path: text}) to a fresh folder and runs the check there."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout.replace(root + os.sep, '')


BASE = {
    'LAYERS': '# ground first\nLow   # the ground\nHigh  # above it\n',
    'Low/Base.h': '#pragma once\n',
    'Low/Base.cpp': '#include "Low/Base.h"\n',
    'High/Top.h': '#pragma once\n',
    'High/Top.cpp': '#include "High/Top.h"\n',
}


class CheckLayers(unittest.TestCase):
    def test_downward_includes_pass(self):
        for path, line in [('High/Top.h', '#include "Low/Base.h"'),     # quotes, header
                           ('High/Top.cpp', '#include <Low/Base.h>'),   # angle brackets, source
                           ('Low/Base.cpp', '#include "Core/Math.h"')]:  # not a game file: the engine's
            with self.subTest(path=path, line=line):
                code, out = run_check({**BASE, path: BASE[path] + line + '\n'})
                self.assertEqual((code, out), (0, ''))

    def test_upward_includes_are_named_with_file_and_line(self):
        for path, line in [('Low/Base.h', '#include "High/Top.h"'),
                           ('Low/Base.cpp', '#  include <High/Top.h>')]:
            with self.subTest(path=path, line=line):
                code, out = run_check({**BASE, path: BASE[path] + line + '\n'})
                self.assertEqual(code, 1)
                number = BASE[path].count('\n') + 1
                self.assertEqual(out.strip(), f'{path}:{number}: High/Top.h is above this folder')

    def test_every_upward_include_is_reported(self):
        code, out = run_check({**BASE, 'Low/Base.h': '#include "High/Top.h"\n',
                               'Low/Base.cpp': '#include "Low/Base.h"\n#include <High/Top.h>\n'})
        self.assertEqual(code, 1)
        self.assertEqual(sorted(out.split('\n')[:-1]), ['Low/Base.cpp:2: High/Top.h is above this folder',
                                                       'Low/Base.h:1: High/Top.h is above this folder'])

    def test_unlisted_folder_and_missing_layers_fail(self):
        code, out = run_check({**BASE, 'Side/Thing.h': '#include "Low/Base.h"\n'})
        self.assertEqual(code, 1)
        self.assertIn('Side/: the folder is not listed in LAYERS', out)
        code, _ = run_check({path: text for path, text in BASE.items() if path != 'LAYERS'})
        self.assertEqual(code, 2)


if __name__ == '__main__':
    unittest.main()
