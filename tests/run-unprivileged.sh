#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests whose meaning depends on the user's rights once more as an unprivileged
# user, when the test run itself is root (as in CI): root may read every folder and write
# every file, so "Permission denied" never happens to it, and it owns what it finds less
# often than a user does. Those tests skip themselves as root, naming why, and count here.
#
# Usage: tests/run-unprivileged.sh <build folder>
#
# The test programs and the built program with its document reader are copied into a folder
# of their own that the user may read (the build folder may lie below root's home), with a HOME and a TMPDIR that
# belong to the user. Only the tests listed below run, so that the whole suite runs once.
set -euo pipefail

build=$(cd "${1:?usage: $0 <build folder>}" && pwd)
user=tessarine-test

if [ "$(id -u)" != 0 ]; then
    echo "Tests already ran as an unprivileged user ($(id -un)); nothing more to run."
    exit 0
fi

# <test program> <gtest filter>: every test that needs an unprivileged user to mean
# something (unreadable folders, write protection, who owns what the clean-up finds).
# Mounting needs root, so those tests run in the root pass only.
tests=(
    "test_platform *:-TreeRemoval.BindMountsAreLeftAloneWithWhatTheyShow:TreeScan.AFolderMountedOnBetweenTheListingsIsListedAfresh:VisitedFolder.AMountOnTheFolderDuringTheVisitIsNotSeen"
    "test_core ScratchFiles.*:FolderVisit.*:KeptResult.OnlyThe*:KeptResult.RecordsOf*:ConversionSafetyTest.WriteProtected*:ConverterProcessTest.StartFailuresSayWhatHappened"
    "test_gui WindowStart.PathsFromTheCommandLineThatLeadNowhereAreNamedInOneWarning"
    "test_e2e CommandLineTrust.WhatTheScanLeavesOutIsNamedCountedAndFailsTheRun:CommandLineTrust.AfterSigkill*"
)

if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$user"
fi
uid=$(id -u "$user")
gid=$(id -g "$user")

stage=$(mktemp -d /tmp/tessarine-unprivileged.XXXXXX)
# A helper a test left running as the user may still write there: it is ended first, and a
# clean-up that fails never turns the tests' verdict.
trap 'pkill -KILL -u "$uid" 2>/dev/null; rm -rf "$stage" || true' EXIT
chmod 755 "$stage"
mkdir -p "$stage/bin" "$stage/home" "$stage/tmp" "$stage/runtime"
cp "$build/tessarine-studio" "$build/tessarine-studio-reader" "$stage/bin/"
for entry in "${tests[@]}"; do
    cp "$build/tests/${entry%% *}" "$stage/bin/"
done
chmod -R a+rX "$stage/bin"
chown "$uid:$gid" "$stage/home" "$stage/tmp" "$stage/runtime"
chmod 700 "$stage/home" "$stage/tmp" "$stage/runtime"

cd "$stage/tmp"
status=0
for entry in "${tests[@]}"; do
    program=${entry%% *}
    filter=${entry#* }
    echo "== $program ($filter) as $user"
    log="$stage/$program.log"
    as_user=(setpriv "--reuid=$uid" "--regid=$gid" --clear-groups --
             env -i "PATH=$PATH" "HOME=$stage/home" "TMPDIR=$stage/tmp" \
             "XDG_RUNTIME_DIR=$stage/runtime" LANG=C.UTF-8
             QT_QPA_PLATFORM=offscreen "TESSARINE_TEST_PROGRAM=$stage/bin/tessarine-studio")
    listed=$("${as_user[@]}" "$stage/bin/$program" "--gtest_filter=$filter" --gtest_list_tests |
             grep -c '^  ' || true)
    if [ "$listed" = 0 ]; then
        echo "No test matches $filter in $program" >&2
        status=1
        continue
    fi
    if ! "${as_user[@]}" "$stage/bin/$program" "--gtest_filter=$filter" >"$log" 2>&1; then
        status=1
    fi
    cat "$log"
    # Here every test must count: a skip would hide what this pass exists for.
    if grep -q '^\[  SKIPPED \]' "$log"; then
        echo "Tests were skipped in the unprivileged pass of $program" >&2
        status=1
    fi
done
exit $status
