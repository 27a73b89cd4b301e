#!/usr/bin/python3
"""Runs the README's scripts as a newcomer without root or sudo would, and without a display, on copies of
them in a scratch folder: they must say what to do, end with a non-zero code and never stop on a bare shell
error. Stand-ins for sudo, apt-get, dpkg-query and cmake show what the scripts tried to do. The long checks of
scripts/test.sh, clang-tidy and the fuzzers, run with stand-ins for the tools, must show their progress and
fail on a finding. With the built program given, also checks that the way run.sh starts it keeps Qt's
runtime-folder warning away.

As root (as in CI) the scripts run as the user nobody, through setpriv.

Usage: scripts_test.py [PATH-TO-BUILT-PROGRAM]
"""

import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.folders import remove_tree
from tests.support.processes import clean_env, die_with_parent
from tests.support.runner import Failure, require_tools, run_checks

SCRIPTS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts")
NOBODY = "65534"
MISSING = "zins-no-such-package"
# What a shell prints when a script stops on an error of its own rather than a message of the script's.
BARE_ERRORS = ("command not found", "unbound variable", "syntax error", "No such file or directory")


class Sandbox:
    """A world-readable copy of the scripts, and a PATH without sudo in which stand-ins can be put first."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="zins-scripts-")
        os.chmod(self.dir, 0o755)
        shutil.copytree(SCRIPTS, os.path.join(self.dir, "scripts"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        self.stand_ins = os.path.join(self.dir, "stand-ins")
        self.system = os.path.join(self.dir, "system")
        self.calls = os.path.join(self.dir, "calls")
        self.tmp = os.path.join(self.dir, "tmp")  # for TMPDIR, as /tmp is
        for folder in (self.stand_ins, self.system, self.calls, self.tmp):
            os.mkdir(folder)
            os.chmod(folder, {self.calls: 0o777, self.tmp: 0o1777}.get(folder, 0o755))
        for folder in ("/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"):
            for name in os.listdir(folder) if os.path.isdir(folder) else ():
                link = os.path.join(self.system, name)
                if name != "sudo" and not os.path.lexists(link):
                    os.symlink(os.path.join(folder, name), link)
        os.chmod(self.dir, 0o755)

    def stand_in(self, name, body="exit 0", folder=None):
        """A command that notes its call in the calls folder, then runs `body`."""
        path = os.path.join(folder or self.stand_ins, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as script:
            script.write(f'#!/bin/bash\necho "$*" >> {self.calls}/{name}\n{body}\n')
        os.chmod(path, 0o755)

    def called(self):
        return sorted(os.listdir(self.calls))

    def reset(self):
        """No stand-ins and no calls noted, for the next check."""
        for folder in (self.stand_ins, self.calls):
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))

    def run(self, command, env_extra=None, timeout=20):
        """Runs a bash command in the copy's folder as a user who is not root; returns (code, stdout, stderr,
        seconds)."""
        env = clean_env(keep=("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "DBUS_SESSION_BUS_ADDRESS",
                              "XDG_CONFIG_HOME", "LANGUAGE"), drop_prefixes=(),
                        PATH=f"{self.stand_ins}:{self.system}", HOME=self.dir, LC_ALL="C.UTF-8")
        env.update(env_extra or {})
        as_user = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] if os.geteuid() == 0 else []
        started = time.monotonic()
        try:
            result = subprocess.run(as_user + ["/bin/bash", "-c", command], cwd=self.dir, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=timeout, preexec_fn=die_with_parent)
        except subprocess.TimeoutExpired:
            raise Failure(f"{command!r} did not finish within {timeout} s") from None
        return (result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace"),
                time.monotonic() - started)

    def close(self):
        remove_tree(self.dir)


def ensure(packages):
    return f"set -euo pipefail; source scripts/lib/common.sh; ensure_packages {packages}; echo all there"


def expect_guidance(what, result, must_say, must_not_call=()):
    code, out, err, _ = result
    said = out + err
    problems = []
    if code == 0:
        problems.append("it ended with exit code 0")
    problems += [f"it did not say {text!r}" for text in must_say if text not in said]
    problems += [f"it stopped on a shell error ({text!r})" for text in BARE_ERRORS if text in said]
    if problems:
        raise Failure(f"{what}: {'; '.join(problems)}. It said:\n{said}")
    print(f"ok: {what}: exit code {code}, and it says:\n    " + err.strip().replace("\n", "\n    "))


def skip_check(what, reason):
    """Leaves out one check, saying why; the others still run."""
    print(f"skipped: {what}: {reason}")


def skip_check_for_missing(what, missing):
    """Leaves out one check for want of a package, which under CI=true, where everything is installed, fails."""
    if os.environ.get("CI", "").lower() in ("true", "1", "yes"):
        raise Failure(f"{what}: missing {missing}, and under CI=true every check must run")
    skip_check(what, f"missing {missing}")


def check_without_sudo(box):
    box.reset()
    result = box.run(ensure(f"bash {MISSING}"))
    expect_guidance("a missing package, no root and no sudo", result,
                    (f"apt-get install {MISSING}\n", "run this script as root", "install sudo"))
    if "apt-get install bash" in result[1] + result[2]:
        raise Failure("it would install bash, which is installed")


def check_sudo_refused(box):
    box.reset()
    box.stand_in("sudo", 'echo "$(id -un) is not in the sudoers file." >&2; exit 1')
    expect_guidance("a missing package, and sudo refuses", box.run(ensure(MISSING)),
                    (f"apt-get install {MISSING}\n",))


def check_nothing_missing(box):
    """Every package installed: no root, no sudo, no word, also where dpkg-query still writes after the status that
    a reader could stop at (under pipefail its SIGPIPE would count the package as missing)."""
    cases = (  # what, the dpkg-query stand-in's body or None for the system's
        ("the system's dpkg-query", None),
        ("a dpkg-query that writes 1 MB of lines after the status",
         "printf 'install ok installed\\n'; yes | head -c 1000000"))
    for what, dpkg_query in cases:
        box.reset()
        if dpkg_query:
            box.stand_in("dpkg-query", dpkg_query)
        code, out, err, _ = box.run(ensure("bash coreutils"))
        if code != 0 or out.strip() != "all there" or err.strip():
            raise Failure(f"with every package installed and {what}, ensure_packages gave exit code {code} and said: "
                          f"{out}{err}")
        print(f"ok: with every package installed and {what} it needs neither root nor sudo and says nothing")


def check_skipped_stages_checked(box):
    """A stage that ZINS_SKIP_STAGES names wrongly stops scripts/test.sh at once, naming the stages it knows, before
    it installs or builds anything: a typo must not leave a check out unnoticed."""
    cases = (("cros", "names 'cros'"), ("fuzzing", "clang-tidy skipped too"))
    for skipped, must_say in cases:
        box.reset()
        for name in ("dpkg-query", "apt-get", "cmake"):
            box.stand_in(name, "exit 1")
        result = box.run("scripts/test.sh", {"ZINS_SKIP_STAGES": skipped})
        expect_guidance(f"scripts/test.sh with ZINS_SKIP_STAGES={skipped}", result, (must_say,))
        if result[0] != 2 or box.called():
            raise Failure(f"with ZINS_SKIP_STAGES={skipped} scripts/test.sh ended with {result[0]} after calling "
                          f"{box.called()}")


def check_run_without_display(box):
    box.reset()
    for name in ("dpkg-query", "apt-get", "cmake"):
        box.stand_in(name, "exit 1")
    code, out, err, seconds = box.run("scripts/run.sh")
    expect_guidance("scripts/run.sh without a display", (code, out, err, seconds), ("DISPLAY", "WAYLAND_DISPLAY"))
    if box.called():
        raise Failure(f"without a display, scripts/run.sh still called {box.called()} before saying so")
    print(f"ok: it said so after {seconds:.2f} s, before looking for, installing or building anything")


def check_run_on_wayland_without_sudo(box):
    """With only WAYLAND_DISPLAY, run.sh goes on to the packages; here none is installed, and it names them all."""
    box.reset()
    box.stand_in("dpkg-query", "exit 1")
    box.stand_in("cmake", "exit 1")
    result = box.run("scripts/run.sh", {"WAYLAND_DISPLAY": "wayland-0"})
    expect_guidance("scripts/run.sh on Wayland, packages missing, no sudo", result,
                    (f"apt-get install {program_packages()}\n",))
    if "cmake" in box.called():
        raise Failure("scripts/run.sh ran cmake although it could not install what the build needs")


def program_packages():
    """What the program needs, as scripts/lib/common.sh lists it."""
    return subprocess.run(["bash", "-c", 'source scripts/lib/common.sh && echo "${program_packages[*]}"'],
                          cwd=os.path.dirname(SCRIPTS), check=True, capture_output=True, text=True).stdout.strip()


def checks(function):
    return f"set -euo pipefail; source scripts/lib/common.sh; source scripts/lib/checks.sh; {function}"


def writable_folder(box, relative):
    path = os.path.join(box.dir, relative)
    os.makedirs(path, exist_ok=True)
    os.chmod(path, 0o777)
    return path


def check_clang_tidy_progress(box):
    """Names each file with its number out of all, and fails showing the findings of a file that has some."""
    box.reset()
    sources = {"build/test": ["interest/read_number.cpp", "window/qt_window.cpp", "interest/read_number_test.cpp",
                              "elsewhere/not_ours.cpp"],
               "build/fuzz": ["interest/fuzz/read_number_fuzz.cpp"]}
    for build, files in sources.items():
        with open(os.path.join(writable_folder(box, build), "compile_commands.json"), "w", encoding="utf-8") as out:
            json.dump([{"directory": build, "file": os.path.join(box.dir, file), "command": "c++ -c x"}
                       for file in files], out)
    box.stand_in("clang-tidy", 'case "$*" in *qt_window.cpp*) echo "qt_window.cpp:1:1: error: a finding"; '
                               'echo "1 warning generated."; exit 1;; esac')
    code, out, err, _ = box.run(checks("run_clang_tidy"), {"TMPDIR": box.tmp})
    expected = ["clang-tidy 1/4 interest/read_number.cpp", "clang-tidy 2/4 interest/read_number_test.cpp",
                "clang-tidy 3/4 window/qt_window.cpp", "clang-tidy 4/4 interest/fuzz/read_number_fuzz.cpp"]
    progress = [line for line in out.splitlines() if line.startswith("clang-tidy ") and "/" in line.split()[1]]
    if code == 0 or progress != expected or "error: a finding" not in out or "warning generated" in out:
        raise Failure(f"run_clang_tidy with one finding in four files ended with {code} and said:\n{out}{err}")
    print("ok: clang-tidy names each file out of all as it starts it, and fails showing the finding")


def check_fuzzing_progress(box):
    """Prints the runs so far after each round of a few seconds, and stops on a fuzzer that fails."""
    box.reset()
    fuzz_build = writable_folder(box, "build/fuzz")
    box.stand_in("cmake", f'echo "-- Build files have been written to: {fuzz_build}"')
    for target in ("read_number", "amount_text"):
        corpus = os.path.join(box.dir, "interest/fuzz/corpus", target)
        os.makedirs(corpus, exist_ok=True)
        with open(os.path.join(corpus, "seed"), "w", encoding="utf-8") as seed:
            seed.write("1")
    fuzzers = os.path.join(fuzz_build, "interest/fuzz")
    box.stand_in("read_number_fuzz", 'echo "stat::number_of_executed_units: 1000"', fuzzers)
    box.stand_in("amount_text_fuzz", 'echo "stat::number_of_executed_units: 300"', fuzzers)
    code, out, err, _ = box.run(checks("run_fuzzers 15"), {"TMPDIR": box.tmp})
    rounds = re.findall(r"^fuzzing .*$", out, re.MULTILINE)
    if code != 0 or rounds != [f"fuzzing {5 * n}/15 s: read_number {1000 * n} runs, amount_text {300 * n} runs"
                               for n in (1, 2, 3)]:
        raise Failure(f"run_fuzzers 15 ended with {code} and said:\n{out}{err}")
    box.stand_in("amount_text_fuzz", 'echo "ERROR: AddressSanitizer: a fault"; exit 1', fuzzers)
    code, out, err, _ = box.run(checks("run_fuzzers 15"), {"TMPDIR": box.tmp})
    if code == 0 or len(re.findall(r"^fuzzing ", out, re.MULTILINE)) != 1 or "amount_text FAILED" not in out \
            or "AddressSanitizer: a fault" not in out:
        raise Failure(f"run_fuzzers with a failing fuzzer ended with {code} and said:\n{out}{err}")
    print(f"ok: the fuzzers print the runs so far after each round ({rounds[0]}), and stop on a fault")


def check_program_start_is_quiet(box, built_program):
    """Started as run.sh starts it outside a desktop session, with no XDG_RUNTIME_DIR, the program gets a private
    runtime folder of the user's and says nothing about it (Qt up to 6.7 warns when it has to make one itself)."""
    box.reset()
    program = os.path.join(box.dir, "zinsberechnung")  # a copy, which the user nobody may run
    shutil.copy(built_program, program)
    user = "nobody" if os.geteuid() == 0 else pwd.getpwuid(os.geteuid()).pw_name
    env = {"QT_QPA_PLATFORM": "offscreen", "PATH": box.system, "TMPDIR": box.tmp}
    started = "timeout --preserve-status -s TERM 2 ./zinsberechnung"
    runtime_dir = os.path.join(box.tmp, f"runtime-{user}")
    code, out, err, _ = box.run(f"set -euo pipefail; source scripts/lib/common.sh; exec_program {started}", env)
    if "XDG_RUNTIME_DIR" in out + err:
        raise Failure(f"the program warned about XDG_RUNTIME_DIR: {out}{err}")
    if not os.path.isdir(runtime_dir) or os.stat(runtime_dir).st_mode & 0o777 != 0o700:
        raise Failure(f"exec_program made no private runtime folder {runtime_dir}; the program said: {out}{err}")
    print(f"ok: started as run.sh starts it, the program has a private runtime folder and says nothing about it "
          f"(exit code {code})")


def check_package_lists(box):
    """Each package is named once in what scripts/test.sh installs, and the install lines of docs/building.md name
    the same."""
    box.reset()
    _, out, _, _ = box.run('source scripts/lib/common.sh; echo "${program_packages[*]}"; echo "${test_packages[*]}"; '
                           'echo "${kwin_test_packages[*]}"; echo "${check_packages[*]}"; echo "${cross_packages[*]}"; '
                           'echo "${windows_packages[*]}"; echo "${windows_test_packages[*]}"')
    lists = [line.split() for line in out.splitlines()]
    every = [package for packages in lists for package in packages]
    twice = sorted({package for package in every if every.count(package) > 1})
    if len(lists) != 7 or twice:
        raise Failure(f"the package lists of common.sh name {twice} twice: {out}")
    with open(os.path.join(os.path.dirname(SCRIPTS), "docs", "building.md"), encoding="utf-8") as page:
        text = page.read().replace("\\\n", " ")
    in_page = [line.split("apt-get install", 1)[1].split() for line in text.splitlines()
               if line.startswith("sudo apt-get install")]
    if in_page != lists:
        raise Failure(f"the install lines of docs/building.md name {in_page}, scripts/lib/common.sh {lists}")
    print(f"ok: {len(every)} packages, each named once, and docs/building.md names the same")


# A small repository for scripts/lib/script_checks.sh, with one finding of each kind: a shell script whose local
# uses a variable the same local assigns (shellcheck's SC2318), a Python file with an import it never uses, and a
# link to a page that is not there.
FINDINGS = {
    "scripts/stage.sh": '#!/bin/bash\nset -euo pipefail\nbase_of() {\n    local release=$1 base=/cache/$release\n'
                        '    echo "$base"\n}\nbase_of "$@"\n',
    "tests/unused.py": "import os\n",
    "README.md": "Read on in [the docs](docs/gone.md).\n",
    "docs/layout.md": "| Folder | What |\n|---|---|\n| `docs/` | pages |\n| `scripts/` | scripts |\n"
                      "| `tests/` | tests |\n",
}


def check_script_checks_fail_on_findings(box):
    """shellcheck, pyflakes and the link check each run to their end, and a finding of any fails the stage."""
    box.reset()
    repo = os.path.join(box.dir, "findings")
    for name in ("lib/common.sh", "lib/script_checks.sh", "libexec/check_links.py"):
        os.makedirs(os.path.dirname(os.path.join(repo, "scripts", name)), exist_ok=True)
        shutil.copy(os.path.join(SCRIPTS, name), os.path.join(repo, "scripts", name))
    for name, text in FINDINGS.items():
        os.makedirs(os.path.dirname(os.path.join(repo, name)), exist_ok=True)
        with open(os.path.join(repo, name), "w", encoding="utf-8") as out:
            out.write(text)
    code, out, err, _ = box.run("set -euo pipefail; source findings/scripts/lib/common.sh; "
                                "source findings/scripts/lib/script_checks.sh; run_script_checks", timeout=60)
    said = out + err
    expected = ("SC2318", "'os' imported but unused", "README.md:1: docs/gone.md: no such file or folder",
                "of: shellcheck pyflakes link_check")
    missing = [text for text in expected if text not in said]
    if code == 0 or missing:
        raise Failure(f"run_script_checks on one finding of each kind ended with {code} without saying {missing}:\n"
                      f"{said}")
    print("ok: shellcheck, pyflakes and the link check each report their finding, and the stage fails")


# remove_tree of scripts/lib/common.sh on a chroot-like tree: this machine's folder "host" bound in as the tree's
# dev/, a mount inside that, and beside the tree a mount whose path begins with the tree's. The tree's name has the
# characters that /proc/mounts escapes (\040, \134). Run in a private mount namespace, so no mount outlives it.
REMOVAL = r"""set -euo pipefail; source scripts/lib/common.sh
tree=$1 host=$2
mkdir -p "$tree/dev" "$host/pts" "${tree}2"
touch "$host/precious"
mount --bind "$host" "$tree/dev"
mount -t tmpfs scratch "$tree/dev/pts"
mount -t tmpfs scratch "${tree}2"
code=0
remove_tree "$tree" || code=$?
# Where a mount stayed, the Python tests' own remove_tree must leave the tree as well.
[ ! -e "$tree" ] || python3 -B -c 'import sys; from tests.support.folders import remove_tree
sys.exit(remove_tree(sys.argv[1]))' "$tree" || true
[ -e "$host/precious" ] || echo "LOST: the bound folder's file"
[ -e "$tree" ] && echo "TREE: still there" || echo "TREE: removed"
mountpoint -q "${tree}2" || echo "LOST: the mount beside the tree"
exit $code
"""


# Private mount namespaces, whose mounts reach no other namespace: as root one of its own; otherwise, or where root
# may not make one, one in a user namespace, which the user may mount in. Never --propagation unchanged: where the
# private one fails, its mounts would reach the host's shared mounts.
PRIVATE_NAMESPACES = (["unshare", "--mount", "--propagation", "private"],
                      ["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"])


def root_is_a_mount_point():
    """Whether this process's root is a mount point; in a plain chroot (pbuilder's, or a debootstrap tree entered
    with chroot) it is a folder inside one, which the kernel lists in no line of mountinfo."""
    try:
        with open("/proc/self/mountinfo", encoding="utf-8") as mounts:
            return any(line.split()[4] == "/" for line in mounts)
    except OSError as error:
        raise Failure(f"cannot read this process's mounts: {error}") from None


def private_mount_namespace(env):
    """The command that runs a program in a private mount namespace, or None and the reason why this machine allows
    none: a plain chroot, where the root's propagation cannot be changed and no user namespace may be made, or no
    right to make namespaces at all. A namespace that fails for another reason is a failure."""
    tried = []
    for namespace in PRIVATE_NAMESPACES[0 if os.geteuid() == 0 else 1:]:
        try:
            result = subprocess.run(namespace + ["true"], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                    text=True, timeout=10, preexec_fn=die_with_parent)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(namespace)} true did not finish within 10 s") from None
        if result.returncode == 0:
            return namespace, None
        tried.append(f"{' '.join(namespace)}: {result.stderr.strip()}")
    if "Invalid argument" in tried[0] and not root_is_a_mount_point():
        return None, ("this is a plain chroot whose root is no mount point, so its propagation cannot be made "
                      "private, and a chroot may make no user namespace")
    if all("Operation not permitted" in line for line in tried):
        return None, "this machine grants no right to make mount namespaces (as in a container by Docker's defaults)"
    raise Failure("no private mount namespace, for a reason other than a chroot or missing rights: " + "; ".join(tried))


def check_removal_stops_at_a_mount(box):
    """A tree whose mounts cannot all be taken down is left in place, with a message; one whose mounts come down is
    removed, and in both cases nothing outside it is touched."""
    require_tools({"unshare": "util-linux", "mountpoint": "util-linux"})
    env = {"PATH": f"{box.stand_ins}:{box.system}", "LC_ALL": "C.UTF-8", "PYTHONPATH": os.path.dirname(SCRIPTS)}
    box.reset()
    namespace, no_namespace = private_mount_namespace(env)
    if namespace is None:
        skip_check("remove_tree on a tree with mounts", no_namespace)
        return
    cases = (  # what, the umount to use, whether the tree goes
        ("an unmount that fails", "exit 32", False),
        ("unmounts that work", None, True))
    for what, umount, removed in cases:
        box.reset()
        if umount:
            box.stand_in("umount", umount)
        scratch = tempfile.mkdtemp(prefix="zins-removal-", dir=box.dir)
        tree, host = os.path.join(scratch, "a chroot\\ here"), os.path.join(scratch, "host")
        result = subprocess.run(namespace + ["/bin/bash", "-c", REMOVAL, "removal", tree, host], cwd=box.dir,
                                env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20,
                                preexec_fn=die_with_parent)
        said = result.stdout + result.stderr
        problems = [line for line in said.splitlines() if line.startswith("LOST:")]
        if ("TREE: removed" in said) != removed:
            problems.append("the tree was " + ("left" if removed else "removed"))
        if (result.returncode == 0) != removed:
            problems.append(f"exit code {result.returncode}")
        if not removed and not ("could not be taken down" in said and f"left {tree} in place" in said):
            problems.append("no message of each remove_tree naming the tree and its mounts")
        if problems:
            raise Failure(f"remove_tree with {what}: {'; '.join(problems)}. It said:\n{said}")
        print(f"ok: remove_tree with {what}: the tree {'removed' if removed else 'left, and it says so'}; "
              "the bound folder and the mount beside it untouched")


# What the hook says on each kind of refusal.
TOO_LONG, NAMES_ONLY = "73 characters", "only names what is merged"
NO_EDITOR = ":"  # what git sets GIT_EDITOR to for the hook when it opens no editor


def german_subject(characters):
    """A subject of the given number of characters, a quarter of them two bytes long in UTF-8."""
    start = "Zinsen für große Beträge prüfen, über Überläufe hinweg "
    return start + "ä" * (characters - len(start))


# No locale at all, one without UTF-8, and one with it: the hook must count characters under each.
LOCALES = ({}, {"LC_ALL": "C"}, {"LC_ALL": "C.UTF-8"})


def check_commit_messages(box):
    """commit-msg measures the first line that is neither a comment nor blank, above git's scissors line, in
    characters under any locale, whatever the length of the message, and refuses a merge subject that names only
    what is merged. Each message is tried under each locale, a few times: a reader that a pipe ends early failed
    only now and then."""
    hook = os.path.join(box.dir, "scripts/hooks/commit-msg")
    body = "".join(f"Line {number} of a body that explains the change at some length.\n" for number in range(170))
    diff = "".join(f"+        {'x' * 60} {number}\n" for number in range(840))
    scissors = "# ------------------------ >8 ------------------------\n# Do not modify or remove the line above.\n"
    long_subject = "A subject of seventy-three characters, one more than the hook will let by"
    cases = (  # what, the message, GIT_EDITOR as git gives it to the hook, the refusal expected or None
        ("a 10 KB message", f"A short subject\n\n{body}", NO_EDITOR, None),
        ("a 10 KB message under a subject too long", f"{long_subject}\n\n{body}", NO_EDITOR, TOO_LONG),
        (f"a German subject of 72 characters and {len(german_subject(72).encode())} bytes", f"{german_subject(72)}\n",
         NO_EDITOR, None),
        ("a German subject of 73 characters", f"{german_subject(73)}\n", NO_EDITOR, TOO_LONG),
        ("git commit -v: comments, then the subject, then a 56 KB diff",
         f"# Please enter the commit message.\n\nA short subject\n\n{body[:200]}{scissors}diff --git a/x b/x\n{diff}",
         "vi", None),
        ("git commit -v with no subject above the scissors", f"\n# Please enter the commit message.\n{scissors}{diff}",
         "vi", None),
        ("git merge's own subject", "Merge branch 'main' into wintest", NO_EDITOR, NAMES_ONLY),
        ("git merge's own subject, edited in an editor", "Merge branch 'x'\n# Please enter a commit message\n",
         "vi", NAMES_ONLY),
        ("git merge's own subject with a blank after it, which git drops", "Merge branch 'topic' \n", NO_EDITOR,
         NAMES_ONLY),
        ("the merge of a branch named it's", "Merge branch 'it's'\n", NO_EDITOR, NAMES_ONLY),
        ("a merge of a remote-tracking branch", "Merge remote-tracking branch 'origin/main'", NO_EDITOR, NAMES_ONLY),
        ("a pull's subject", "Merge branch 'a' of https://example.org/zins.git into b", NO_EDITOR, NAMES_ONLY),
        ("a merge of several", "Merge branches 'a', 'b' and 'c'; tag 'v1' of ../zins", NO_EDITOR, NAMES_ONLY),
        ("a merge of a commit", "Merge commit 'cb1a7c9'", NO_EDITOR, NAMES_ONLY),
        ("a merge of a tag", "Merge tag 'v1'", NO_EDITOR, NAMES_ONLY),
        ("a merge of a bare URL", "Merge https://example.org/zins.git", NO_EDITOR, NAMES_ONLY),
        ("GitHub's merge subject", "Merge pull request #12 from someone/wintest", NO_EDITOR, NAMES_ONLY),
        ("a merge subject that says what it brings", "Merge the Windows build on Debian 13's toolchain\n", NO_EDITOR,
         None),
        ("a branch named, then what it brings", "Merge branch 'wintest': the Windows build on Debian 13", NO_EDITOR,
         None))
    for what, message, editor, refusal in cases:
        with open(os.path.join(box.dir, "message"), "w", encoding="utf-8") as out:
            out.write(message)
        expected = 1 if refusal else 0
        for _ in range(2):
            for locale in LOCALES:
                env = git_env(box, GIT_EDITOR=editor)
                del env["LC_ALL"]
                result = subprocess.run(["/bin/bash", hook, os.path.join(box.dir, "message")], capture_output=True,
                                        text=True, timeout=10, env=dict(env, **locale), cwd=box.dir)
                lines = result.stderr.splitlines()
                if result.returncode != expected or (refusal and not (len(lines) == 1 and refusal in lines[0])):
                    raise Failure(f"commit-msg on {what} (locale {locale or 'none'}) "
                                  f"ended with {result.returncode} (expected {expected}"
                                  f"{f', saying {refusal!r} in one line' if refusal else ''}) and said: "
                                  f"{result.stderr!r}")
        size = f" ({len(message) // 1024} KB)" if len(message) >= 1024 else ""
        print(f"ok: commit-msg on {what}{size}: " + (f"refused: {lines[0]}" if refusal else "let by"))


def check_conflict_notes_removed(box):
    """prepare-commit-msg takes out the notes of conflicts in every form git writes them, under any comment
    character, and nothing else: git's real runs are check_commit_messages_in_git's; these are the forms the git
    at hand may not write."""
    hook = os.path.join(box.dir, "scripts/hooks/prepare-commit-msg")
    kept = "Merge the Windows build\n\nConflicts: none, the lines below are prose.\n# A comment of the editor's\n"
    cases = (  # what, the message git prepared, what must be left of it
        ("git's commented notes", "Merge the Windows build\n\n# Conflicts:\n#\tREADME.md\n#\twindow/form.cpp\n",
         "Merge the Windows build\n\n"),
        ("an older git's plain notes", "Merge the Windows build\n\nConflicts:\n\tREADME.md\n",
         "Merge the Windows build\n\n"),
        ("notes under a comment string of two characters",
         "Merge the Windows build\n\n// Conflicts:\n//\tREADME.md\n// Please enter a commit message\n",
         "Merge the Windows build\n\n// Please enter a commit message\n"),
        ("the word Conflicts in a body, and a heading with no paths under it",
         kept + "# Conflicts:\n\tnot a path of git's notes\n", kept + "# Conflicts:\n\tnot a path of git's notes\n"))
    for what, prepared, expected in cases:
        path = os.path.join(box.dir, "message")
        with open(path, "w", encoding="utf-8") as out:
            out.write(prepared)
        result = subprocess.run(["/bin/bash", hook, path, "merge"], capture_output=True, text=True, timeout=10,
                                env=git_env(box), cwd=box.dir)
        with open(path, encoding="utf-8") as left:
            got = left.read()
        if result.returncode != 0 or got != expected:
            raise Failure(f"prepare-commit-msg on {what} ended with {result.returncode}, said {result.stderr!r} and "
                          f"left {got!r}, expected {expected!r}")
        print(f"ok: prepare-commit-msg on {what}: " + ("left as it was" if prepared == expected else "removed"))


def git_env(box, **settings):
    """An environment for git without the caller's configuration, and without an editor unless given one."""
    return clean_env(also_drop=("VISUAL", "EDITOR", "LANG", "LANGUAGE"), drop_prefixes=("LC_", "GIT_"),
                     PATH=box.system, HOME=box.dir, XDG_CONFIG_HOME=os.path.join(box.dir, "config"),
                     GIT_CONFIG_NOSYSTEM="1", LC_ALL="C.UTF-8", GIT_AUTHOR_NAME="A", GIT_AUTHOR_EMAIL="a@example.org",
                     GIT_COMMITTER_NAME="A", GIT_COMMITTER_EMAIL="a@example.org", **settings)


# A repository with the hooks switched on: on main a file, a branch "topic" that adds another, the same branch as
# "it's", and a branch "clash" that changes the first, so that merging or picking it from main conflicts.
GIT_REPOSITORY = """set -euo pipefail
git init -q -b main repo; cd repo; git config core.hooksPath "$1"
echo one > a; git add a; git commit -qm 'Start with a'
git checkout -qb topic; echo new > b; git add b; git commit -qm 'Add b'; git branch "it's"
git checkout -q main; git checkout -qb clash; echo three > a; git commit -qam 'Change a to three'
git checkout -q main; echo two > a; git commit -qam 'Change a to two'
"""
CONFLICT = "git merge -q -m 'Merge the change to three' clash >/dev/null || true; echo three > a; git add a; "
PICK_CONFLICT = "git cherry-pick clash >/dev/null 2>&1 || true; echo three > a; git add a; "
NO_LOCALE = {"LC_ALL": None}


def check_commit_messages_in_git(box):
    """Real git merge and git commit runs with the hooks switched on: git's own merge subject is refused and nothing
    is committed, with a blank after it and for a branch whose name has a quote too, as is a subject over 72
    characters under no locale; a merge whose conflicts were resolved commits without git's notes of them however
    it is committed: without an editor, in one, under any cleanup mode and comment character."""
    if shutil.which("git") is None:
        skip_check_for_missing("git merge and git commit with the hooks", "git (Debian package git)")
        return
    cases = (  # what, the git commands, the environment beside git_env's (GIT_EDITOR false), the refusal or None
        ("git merge, no editor", "git merge --no-ff topic", {}, NAMES_ONLY),
        ("git merge -m with git's subject and a blank after it", "git merge --no-ff -m \"Merge branch 'topic' \" topic",
         {}, NAMES_ONLY),
        ("git merge of a branch named it's, no editor", "git merge --no-ff \"it's\"", {}, NAMES_ONLY),
        ("git merge -m with a subject that says what it brings",
         "git merge --no-ff -m 'Merge b, a file of its own' topic", {}, None),
        ("git commit, no locale, a German subject of 72 characters",
         f"git commit -q --allow-empty -m '{german_subject(72)}'", NO_LOCALE, None),
        ("git commit, no locale, a German subject of 73 characters",
         f"git commit -q --allow-empty -m '{german_subject(73)}'", NO_LOCALE, TOO_LONG),
        ("git commit --no-edit after a conflict", CONFLICT + "git commit --no-edit", {}, None),
        ("git commit --no-edit after a conflict, under core.commentChar=;",
         "git config core.commentChar ';'; " + CONFLICT + "git commit --no-edit", {}, None),
        ("git commit --clean=whitespace after a conflict, in an editor", CONFLICT + "git commit --clean=whitespace",
         {"GIT_EDITOR": "true"}, None),
        ("git commit after a conflict, GIT_EDITOR=: exported", CONFLICT + "git commit", {"GIT_EDITOR": ":"}, None),
        ("git commit --no-edit after a conflict, under commit.cleanup=verbatim",
         CONFLICT + "git -c commit.cleanup=verbatim commit --no-edit", {}, None),
        ("git merge --continue after a conflict, in an editor", CONFLICT + "git merge --continue",
         {"GIT_EDITOR": "true"}, None),
        ("git commit --no-edit after a cherry-pick's conflict", PICK_CONFLICT + "git commit --no-edit", {}, None),
        ("git cherry-pick --continue", PICK_CONFLICT + "git cherry-pick --continue", {}, None))
    base = tempfile.mkdtemp(prefix="git-", dir=box.dir)
    env = git_env(box)
    made = subprocess.run(["/bin/bash", "-c", GIT_REPOSITORY, "repository", os.path.join(box.dir, "scripts/hooks")],
                          cwd=base, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)
    if made.returncode != 0:
        raise Failure(f"could not make the scratch repository: {made.stderr}")
    for number, (what, commands, settings, refusal) in enumerate(cases):
        repo = os.path.join(box.dir, f"git-case-{number}")
        shutil.copytree(os.path.join(base, "repo"), repo, symlinks=True)
        case_env = dict(env, GIT_EDITOR="false")
        for name, value in settings.items():
            if value is None:
                case_env.pop(name, None)
            else:
                case_env[name] = value

        def git(*args):
            return subprocess.run(["git", *args], cwd=repo, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                  text=True, timeout=20).stdout.strip()
        before = git("rev-parse", "HEAD")
        result = subprocess.run(["/bin/bash", "-c", f"set -euo pipefail; {commands}"], cwd=repo, env=case_env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)
        committed = git("rev-parse", "HEAD") != before
        message = git("log", "-1", "--format=%B")
        said = [line for line in result.stderr.splitlines() if line.startswith("commit-msg:")]
        problems = []
        if refusal and (result.returncode == 0 or committed or len(said) != 1 or refusal not in said[0]):
            problems.append(f"expected a refusal saying {refusal!r} in one line and no commit")
        if not refusal and (result.returncode != 0 or not committed or said or "Conflicts" in message):
            problems.append("expected a commit without conflict notes")
        if problems:
            raise Failure(f"{what}: {'; '.join(problems)}; it ended with {result.returncode}, "
                          f"{'committed' if committed else 'committed nothing'}, and said:\n{result.stderr}"
                          f"The last commit's message:\n{message}")
        print(f"ok: {what}: " + (f"refused, nothing committed: {said[0]}" if refusal
                                 else f"committed {message.splitlines()[0]!r}"))


def fresh(function):
    """A bash command that runs functions of scripts/fresh_debian.sh, sourced, which only defines them."""
    return f"set -euo pipefail; source scripts/fresh_debian.sh; {function}"


def check_base_of_takes_its_release(box):
    """base_of names the base by the release it is given, whatever a variable of the caller's of the same name holds,
    and makes it with mmdebstrap for that release."""
    box.reset()
    box.stand_in("mmdebstrap", 'arguments=("$@"); echo "${arguments[-3]}" >"${arguments[-2]}"')
    state = writable_folder(box, "fresh-state")
    cases = (("a caller's release=trixie", "release=trixie; "), ("no release set by the caller", "unset release; "))
    for what, caller in cases:
        for name in os.listdir(state):
            os.remove(os.path.join(state, name))
        setup = f"state={state} work={box.tmp} mirror=http://mirror.invalid/debian base_mode=unshare; "
        code, out, err, _ = box.run(fresh(setup + caller + "base_of bookworm"))
        base = os.path.join(state, "bookworm-base.tar")
        made_for = open(base, encoding="utf-8").read().strip() if os.path.exists(base) else None
        if code != 0 or out.strip() != base or made_for != "bookworm":
            raise Failure(f"base_of bookworm with {what} ended with {code}, printed {out.strip()!r} (expected {base}), "
                          f"made a base for {made_for!r}, and said: {err}")
        print(f"ok: base_of bookworm with {what}: {os.path.basename(base)}, made by mmdebstrap for bookworm")


def check_new_system_stops_without_a_base(box):
    """Where mmdebstrap cannot make the base, new_system, whose output is taken with $(...), fails and unpacks
    nothing: bash runs such a function without set -e unless told to inherit it."""
    box.reset()
    box.stand_in("mmdebstrap", 'echo "E: mmdebstrap cannot make it" >&2; exit 1')
    box.stand_in("tar")
    state = writable_folder(box, "fresh-state-without-bases")
    code, out, err, _ = box.run(fresh(f"state={state} work={box.tmp} mirror=http://mirror.invalid/debian "
                                      "base_mode=unshare; root=$(new_system bookworm bookworm-build); "
                                      "echo \"made $root\""))
    if code == 0 or "made " in out or "tar" in box.called() or "mmdebstrap of bookworm failed" not in err:
        raise Failure(f"new_system without a base ended with {code}, called {box.called()}, and said: {out}{err}")
    print(f"ok: new_system without a base fails (exit code {code}) and unpacks nothing")


def check_subordinate_ids(box):
    """The block of subordinate ids for the systems' user starts above every block in the file, never below 100000."""
    cases = (  # what, the file's lines or None for no file, the first id expected
        ("no file", None, 100000),
        ("an empty file", "", 100000),
        ("blocks of two users, not in order", "a:300000:65536\nb:100000:65536\n", 365536),
        ("a block below 100000 only", "c:1000:10\n", 100000))
    path = os.path.join(writable_folder(box, "subids"), "subuid")
    for what, lines, expected in cases:
        box.reset()
        if os.path.exists(path):
            os.remove(path)
        if lines is not None:
            with open(path, "w", encoding="utf-8") as out:
                out.write(lines)
        code, out, err, _ = box.run(fresh(f"first_free_subordinate_id {path}"))
        if code != 0 or out.strip() != str(expected):
            raise Failure(f"first_free_subordinate_id with {what} ended with {code}, printed {out!r} "
                          f"(expected {expected}), and said: {err}")
        print(f"ok: subordinate ids with {what}: the block starts at {expected}")


def check_fresh_user_made_once(box):
    """ensure_fresh_user makes the systems' user and gives it one block of subordinate user ids and one of group ids
    where it lacks them, and leaves what it has: a second block would be ids that nothing uses (stand-ins for the
    commands that read and change the machine's users)."""
    cases = (  # what, whether the user is there, which kinds of subordinate id it has, the calls expected
        ("a machine that has neither", False, (), {"useradd": 1, "usermod": ["--add-subuids", "--add-subgids"]}),
        ("a user with subordinate uids only", True, ("uid",), {"useradd": 0, "usermod": ["--add-subgids"]}),
        ("a user with both", True, ("uid", "gid"), {"useradd": 0, "usermod": []}))
    for what, user_there, kinds, expected in cases:
        box.reset()
        box.stand_in("getent", "exit 0" if user_there else "exit 2")
        has_gid, has_uid = "gid" in kinds, "uid" in kinds
        box.stand_in("getsubids", f'case "$*" in "-g zins-fresh") exit {0 if has_gid else 1};; '
                                  f'zins-fresh) exit {0 if has_uid else 1};; *) echo "usage: getsubids [-g] USER" >&2; '
                                  'exit 2;; esac')
        box.stand_in("useradd")
        box.stand_in("usermod")
        code, out, err, _ = box.run(fresh("ensure_fresh_user"))

        def calls(name):
            path = os.path.join(box.calls, name)
            return open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
        changes = [line.split()[0] for line in calls("usermod")]
        blocks = [line.split()[1] for line in calls("usermod")]
        if code != 0 or len(calls("useradd")) != expected["useradd"] or changes != expected["usermod"] \
                or any(not re.fullmatch(r"(\d+)-(\d+)", block) or
                       int(block.split("-")[1]) - int(block.split("-")[0]) != 65535 for block in blocks):
            raise Failure(f"ensure_fresh_user on {what} ended with {code}, called useradd {calls('useradd')} and "
                          f"usermod {calls('usermod')}, and said: {out}{err}")
        print(f"ok: ensure_fresh_user on {what}: useradd {expected['useradd']} times, usermod "
              f"{' '.join(calls('usermod')) or 'not at all'}")


# Releases as fresh_debian.sh starts them: each a background job, whose ids wait_for_releases gets. Each ends its
# sleep when it is stopped.
RELEASE = '(sleep {seconds} & trap "kill $!" TERM; wait $!; exit {code}) >/dev/null & {name}=$!; '



def check_release_wait(box):
    """wait_for_releases follows the script's own jobs: it ends when all have passed, fails as soon as one fails
    (while another runs on), and never waits for a stranger's process that has taken the number of a release
    that ended (given here by a kill that finds every number alive)."""
    cases = (  # what, the two releases' seconds and exit codes, what is defined before, the exit code expected
        ("two releases that pass", (1, 0, 2, 0), "", 0),
        ("one that fails while the other runs on", (60, 0, 1, 3), "", 1),
        ("a release's number taken by a stranger", (0, 0, 1, 0), "kill() { return 0; }; ", 0))
    for what, (first, first_code, second, second_code), before, expected in cases:
        box.reset()
        releases = (RELEASE.format(seconds=first, code=first_code, name="a")
                    + RELEASE.format(seconds=second, code=second_code, name="b"))
        code, out, err, seconds = box.run(fresh(
            f"{before}{releases}code=0; wait_for_releases $a $b || code=$?; "
            "jobs -p | xargs -r /bin/kill 2>/dev/null; echo $code"), timeout=20)
        if code != 0 or out.strip() != str(expected) or seconds > 10:
            raise Failure(f"wait_for_releases with {what} ended with {out.strip() or code} after {seconds:.0f} s "
                          f"(expected {expected} within 10 s), and said: {err}")
        print(f"ok: wait_for_releases with {what}: {expected} after {seconds:.0f} s")


def check_all(arguments, _work_dir):
    require_tools({"setpriv": "util-linux", "timeout": "coreutils"})
    box = Sandbox()
    try:
        check_without_sudo(box)
        check_sudo_refused(box)
        check_nothing_missing(box)
        check_run_without_display(box)
        check_skipped_stages_checked(box)
        check_run_on_wayland_without_sudo(box)
        check_clang_tidy_progress(box)
        check_fuzzing_progress(box)
        check_package_lists(box)
        check_script_checks_fail_on_findings(box)
        check_commit_messages(box)
        check_conflict_notes_removed(box)
        check_commit_messages_in_git(box)
        check_removal_stops_at_a_mount(box)
        check_base_of_takes_its_release(box)
        check_new_system_stops_without_a_base(box)
        check_subordinate_ids(box)
        check_fresh_user_made_once(box)
        check_release_wait(box)
        if arguments:
            check_program_start_is_quiet(box, os.path.abspath(arguments[0]))
    finally:
        box.close()


if __name__ == "__main__":
    sys.exit(run_checks(check_all, "[PATH-TO-BUILT-PROGRAM]", argument_counts=(0, 1)))
