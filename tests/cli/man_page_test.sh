#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tabrel-cli(1) against the program's own table of commands, as its usage shows it: the SYNOPSIS
# holds exactly the usage's forms (each command with its arguments and options, value names aside),
# every command has its entry under COMMANDS, and every option its entry under OPTIONS.
# Arguments: the man page's source (tabrel-cli.1.in), the built tabrel-cli.
set -u
page=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
failures=0
fail() { echo "tabrel-cli(1): $*" >&2; failures=$((failures + 1)); }

# roff to plain text: fonts dropped, "\-" a hyphen.
plain() { sed 's/\\f[BIRP]//g; s/\\-/-/g; s/\\e/\\/g'; }
section() { sed -n "/^\\.SH $1\$/,/^\\.SH /p" "$page" | sed '1d;$d'; }
# A form of the usage: "COMMAND ARGUMENTS... --option..." (values and brackets left out), sorted.
form() {
  local line=$1 head options
  head=$(sed 's/ \[.*//; s/ | .*//' <<<"$line")
  options=$(grep -o -- '\[--[a-z][a-z-]*' <<<"${line%% | *}" | tr -d '[' | sort | tr '\n' ' ')
  echo "$head ${options% }"
}

usage=$("$cli" --help | sed -n 's/^ *\(usage: \)\{0,1\}tabrel-cli \([a-z].*\)/\2/p')
[ -n "$usage" ] || { echo "no usage from $cli" >&2; exit 1; }
synopsis=$(section SYNOPSIS | grep -v '^\.' | plain | sed -n 's/^tabrel-cli \([a-z].*\)/\1/p')

expected=$(while IFS= read -r line; do form "$line"; done <<<"$usage" | sort)
found=$(while IFS= read -r line; do form "$line"; done <<<"$synopsis" | sort)
if [ "$expected" != "$found" ]; then
  fail "the SYNOPSIS differs from the usage (< usage, > man page):"
  diff <(echo "$expected") <(echo "$found") >&2
fi

commands=$(awk '{ print $1 }' <<<"$usage" | sort -u)
# The entries of the section itself, not those of a list inside one (.RS to .RE: emulate's faults).
entries=$(section COMMANDS | sed '/^\.RS/,/^\.RE/d' | grep -A1 '^\.TP' | plain | sed -n 's/^\(\.B \)\{0,1\}\([a-z][a-z0-9-]*\).*/\2/p' | sort -u)
[ "$commands" = "$entries" ] || { fail "the COMMANDS entries differ from the commands:"; diff <(echo "$commands") <(echo "$entries") >&2; }

options_text=$(section OPTIONS | plain)
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
  grep -q -- "$option\\b" <<<"$options_text" || fail "OPTIONS has no entry for $option"
done

[ "$failures" -eq 0 ] || exit 1
echo "tabrel-cli(1): SYNOPSIS, COMMANDS and OPTIONS match the usage"
