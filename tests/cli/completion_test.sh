#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of tabrel-cli, sourced as bash-completion sources it and asked as bash asks it
# (COMP_WORDS, COMP_CWORD): commands, options, option values and files where a command takes one.
# Arguments: the completion file, the built tabrel-cli.
set -u
completion=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir "$work/disks"
touch "$work/disks/one.dssdsk" "$work/disks/two.DS1"

# shellcheck source=/dev/null
source "$completion"
failures=0

# complete WORD... : the completion of the last word (the words after the program's name).
completes()
{
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _tabrel_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect()
{
    local want=$1
    shift
    local got
    got=$(completes "$@")
    if [ "$got" != "$want" ]; then
        echo "completion of '$*': '$got', expected '$want'" >&2
        failures=$((failures + 1))
    fi
}

spec=$(complete -p tabrel-cli)
[ "$spec" = "complete -F _tabrel_cli tabrel-cli" ] || { echo "registered as: $spec" >&2; failures=$((failures + 1)); }

expect "import-sf2 import-sfz import-wav" im
expect "--help --version" --
expect "receive remove-multisound render" re
expect "--rate --root" import-wav d s n f.wav --r
expect "--channel --help --in --name --out" receive d.dssdsk --
expect "16000 24000 32000 48000 auto" import-wav d s n f.wav --rate ""
expect "both" assign d s 1 M --osc b
expect "0 31250" emulate --baud ""
# Where a command takes a file: DISK, FILE, IN, OUT, a FILE option value, the many FILE... of import-wav.
expect "$work/disks/one.dssdsk $work/disks/two.DS1" info "$work/disks/"
expect "$work/disks/one.dssdsk" convert "$work/disks/o"
expect "$work/disks/two.DS1" convert in.dssdsk "$work/disks/t"
expect "$work/disks/one.dssdsk" emulate --state "$work/disks/o"
expect "$work/disks/one.dssdsk" import-wav d s n a.wav --root C4 b.wav "$work/disks/o"
expect "$work/disks/one.dssdsk" render --rate 48000 "$work/disks/o"
# Not a file: SYSTEM, a name, a number; render's --rate takes any number of Hz.
expect "" plan "$work/disks/one.dssdsk" "$work/disks/"
expect "" receive d --name "$work/disks/"
expect "" render d s m --rate ""
expect "" copy-program d A "$work/disks/"
expect "" no-such-command "$work/disks/"

[ "$failures" -eq 0 ] || { echo "$failures completion(s) wrong" >&2; exit 1; }
echo "bash completion: all cases right"
