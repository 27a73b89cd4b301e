"""The signatures of a signed Windows build: the exe, the exe inside the MSI and the MSI itself each carry
an Authenticode signature that osslsigncode verifies against the certificate that made it.

Usage: python3 -m tests.windows.signature_test DIST-FOLDER CERTIFICATE.PEM
(DIST-FOLDER holds zinsberechnung.exe and the MSI)
"""

import glob
import os
import subprocess
import sys

from tests.support.runner import Failure, require_tools, run_checks, step

TOOLS = {"osslsigncode": "osslsigncode", "openssl": "openssl", "msiextract": "msitools"}


def subject(cert):
    result = subprocess.run(["openssl", "x509", "-noout", "-subject", "-nameopt", "RFC2253", "-in", cert],
                            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=30, check=True)
    return result.stdout.strip().removeprefix("subject=")


def verify(path, cert, signer):
    """Fails unless `path` has a signature that verifies with `cert` as the trusted root, made by `signer`."""
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True,
                            text=True, stdin=subprocess.DEVNULL, timeout=60)
    output = result.stdout + result.stderr
    if result.returncode != 0 or "Signature verification: ok" not in output:
        raise Failure(f"osslsigncode verify failed for {path} (exit code {result.returncode}): {output.strip()[-1500:]}")
    # The signer's own names, not only the chain's: a signature by any other certificate fails here.
    if not all(part in output for part in signer.split(",")):
        raise Failure(f"{path} is signed, but not by {signer}: {output.strip()[-1500:]}")
    return "Timestamp" in output and "Timestamp is not available" not in output


def checks(arguments, work_dir):
    dist, cert = (os.path.abspath(argument) for argument in arguments)
    require_tools(TOOLS)
    exe = os.path.join(dist, "zinsberechnung.exe")
    msis = glob.glob(os.path.join(dist, "zinsberechnung*.msi"))
    if not os.path.isfile(exe) or len(msis) != 1:
        raise Failure(f"{dist} holds no zinsberechnung.exe and one MSI: {os.listdir(dist)}")
    signer = subject(cert)
    extracted = os.path.join(work_dir, "msi")
    os.makedirs(extracted)
    subprocess.run(["msiextract", "-C", extracted, msis[0]], capture_output=True, stdin=subprocess.DEVNULL,
                   timeout=60, check=True)
    inside = glob.glob(os.path.join(extracted, "**", "zinsberechnung.exe"), recursive=True)
    if len(inside) != 1:
        raise Failure(f"msiextract found {inside} as the MSI's zinsberechnung.exe")
    for what, path in (("the exe", exe), ("the exe inside the MSI", inside[0]), ("the MSI", msis[0])):
        stamped = verify(path, cert, signer)
        step(f"{what}: signed by {signer}, {'with' if stamped else 'without'} a time stamp")


if __name__ == "__main__":
    sys.exit(run_checks(checks, "DIST-FOLDER CERTIFICATE.PEM", argument_counts=(2,), limit_s=180,
                        work_dir_prefix="zins-signature-", say=step))
