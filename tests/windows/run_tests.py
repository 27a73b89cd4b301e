#!/usr/bin/python3
"""Runs the tests of a Windows cross build with CTest, all in one private wine prefix and X server:
booting a prefix takes longer than most of the test programs.

Usage: python3 -m tests.windows.run_tests BUILD-DIR [CTEST-ARGUMENTS...]

The build must have been configured with CMAKE_CROSSCOMPILING_EMULATOR=tests/windows/wine_run.py.
Exits with CTest's exit code.
"""

import subprocess
import sys
import tempfile

from tests.support.processes import clean_env
from tests.support.runner import Failure, limit_run
from tests.windows.wine import WinePrefix
from tests.windows.wine_run import SHARED_PREFIX

# A bound on the whole run, so that the prefix and its X server are removed however it ends.
RUN_LIMIT_S = 3600


def main():
    if len(sys.argv) < 2:
        print(f"usage: {sys.argv[0]} BUILD-DIR [CTEST-ARGUMENTS...]", file=sys.stderr)
        return 2
    build_dir, ctest_args = sys.argv[1], sys.argv[2:]
    limit_run(RUN_LIMIT_S)
    with tempfile.TemporaryDirectory(prefix="zins-wine-tests-") as work_dir:
        try:
            prefix = WinePrefix(work_dir)
        except Failure as failure:
            print(f"run_tests.py: {failure}", file=sys.stderr)
            return 1
        try:
            # The caller's CI=true and the like reach the tests, their display and session do not.
            env = {**clean_env(), **prefix.env, SHARED_PREFIX: prefix.path}
            # An empty list (a build without tests, a filter that matches none) fails, not passes.
            return subprocess.run(["ctest", "--test-dir", build_dir, "--output-on-failure", "--no-tests=error",
                                   *ctest_args],
                                  env=env, stdin=subprocess.DEVNULL).returncode
        except Failure as failure:
            print(f"run_tests.py: {failure}", file=sys.stderr)
            return 1
        finally:
            prefix.close()


if __name__ == "__main__":
    sys.exit(main())
