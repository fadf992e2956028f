#!/usr/bin/env bash
# fuzz-large-seeds.sh TARGET FOLDER
# Writes into FOLDER the large seeds of a fuzz target: the inputs that once made a
# parser take seconds to minutes (time growing with the square of their size), at
# the largest size the program accepts. They are made at run time instead of being
# committed: scripts/ci-fuzz.sh puts them into the scratch corpus of each run.
# A target without large seeds gets nothing.
set -euo pipefail
target=$1
folder=$2
mkdir -p "$folder"

# N blanks.
blanks() { head -c "$1" /dev/zero | tr '\0' ' '; }

case "$target" in
fuzz_config_reader)
  # A settings file just under the 131,072-byte limit: a 64 KiB comment, a line
  # of blanks, and keys spread over runs of blanks.
  { printf ';'; blanks 65536; printf '\nLanguage = "English"\nAmplitude = 2.5\n'; } \
    >"$folder/comment-64KiB.cfg"
  { blanks 131000; printf '\nDeviceName = "KORD77PCI"\n'; } >"$folder/blanks-131000.cfg"
  { printf 'D'; blanks 40000; printf 'E'; blanks 40000; printf 'V'; blanks 40000; printf '= 1\n'; } \
    >"$folder/spaced-key.cfg"
  ;;
fuzz_registry)
  # 50,000 keys (4 MB, close to the 4 MiB the reader accepts); and one key with
  # 50,000 values.
  awk 'BEGIN { for (i = 0; i < 50000; i++)
      printf "[SOFTWARE\\Quorvel LTD\\Drivers\\1.0\\Filler%d]\n\"path\"=\"/opt/filler/lib%d.so\"\n\n", i, i }' \
    >"$folder/keys-50000.reg"
  awk 'BEGIN { print "[SOFTWARE\\Quorvel LTD\\Base library\\1.0\\UndulaN]";
      for (i = 0; i < 50000; i++) printf "\"value%d\"=\"%d\"\n", i, i }' \
    >"$folder/values-50000.reg"
  ;;
fuzz_signal_store)
  # One record more than the store holds (16,385 records of 88 bytes).
  head -c $((16385 * 88)) /dev/zero >"$folder/records-16385.sav"
  ;;
esac
