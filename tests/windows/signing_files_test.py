"""scripts/windows/build.sh refuses signing files it cannot use before it installs or builds anything:
a certificate or password file that does not exist or is no readable file, and either of the two
without the other. Each refusal is one line that names the variable and the file, and exit code 1.

Usage: python3 -m tests.windows.signing_files_test PATH-TO-BUILD.SH
"""

import os
import subprocess
import sys

from tests.support.processes import clean_env
from tests.support.runner import Failure, run_checks, step

PKCS12 = "ZINS_WINDOWS_SIGN_PKCS12"
PASSWORD_FILE = "ZINS_WINDOWS_SIGN_PASSWORD_FILE"
# A build that went ahead would take minutes; the refusal takes a moment.
REFUSAL_TIMEOUT_S = 60


def cases(work_dir):
    """(what, environment, the variable the refusal names, the file it names)."""
    certificate = os.path.join(work_dir, "cert.p12")
    password = os.path.join(work_dir, "password")
    for path in (certificate, password):
        with open(path, "w", encoding="utf-8") as file:
            file.write("not used: the build stops before\n")
    missing = os.path.join(work_dir, "nicht-da.p12")
    folder = os.path.join(work_dir, "ein-ordner")
    os.makedirs(folder)
    return [
        ("a certificate that does not exist", {PKCS12: missing, PASSWORD_FILE: password}, PKCS12, missing),
        ("a folder as the certificate", {PKCS12: folder, PASSWORD_FILE: password}, PKCS12, folder),
        ("a password file that does not exist", {PKCS12: certificate, PASSWORD_FILE: missing}, PASSWORD_FILE,
         missing),
        ("a certificate without a password file", {PKCS12: certificate}, PASSWORD_FILE, certificate),
        ("a password file without a certificate", {PASSWORD_FILE: password}, PKCS12, password),
    ]


def checks(arguments, work_dir):
    build_sh = os.path.abspath(arguments[0])
    for what, variables, named, file in cases(work_dir):
        try:
            # The caller's own signing variables stay out.
            env = clean_env(also_drop=(PKCS12, PASSWORD_FILE), **variables)
            result = subprocess.run([build_sh], env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                    timeout=REFUSAL_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what}: build.sh was still running after {REFUSAL_TIMEOUT_S} s, building") from None
        said = result.stderr.strip()
        if result.returncode != 1 or result.stdout or len(said.splitlines()) != 1 or named not in said or \
                file not in said:
            raise Failure(f"{what}: build.sh exited with {result.returncode}, printing {result.stdout.strip()!r} and "
                          f"{said!r}; expected exit code 1 and one line naming {named} and {file}, nothing else")
        step(f"{what}: {said}")


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-BUILD.SH", limit_s=6 * REFUSAL_TIMEOUT_S,
                        work_dir_prefix="zins-signing-files-", say=step))
