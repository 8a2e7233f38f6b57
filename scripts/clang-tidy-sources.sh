#!/usr/bin/env bash
# The clang-tidy of the tidy preset: runs clang-tidy on our own sources and
# passes over the code moc generates into the build tree (*_autogen), which
# is not ours to change. Called by CMake as: ARGS... SOURCE -- COMPILE COMMAND.
#
# A source that passed once is not checked again while nothing clang-tidy
# reads has changed: the key is the source preprocessed with its comments
# (so a NOLINT counts), the configuration and clang-tidy's version. Only
# passes are remembered, in ZEMVALKORTA_TIDY_CACHE (default
# ~/.cache/zemvalkorta-tidy); a finding is found again on every build.
set -euo pipefail
compile=()
seen_separator=0
for argument in "$@"; do
  if [ $seen_separator = 1 ]; then compile+=("$argument"); continue; fi
  [ "$argument" = "--" ] && seen_separator=1
  case "$argument" in
    */*_autogen/*) exit 0 ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZEMVALKORTA_TIDY_CACHE:-${HOME:-/tmp}/.cache/zemvalkorta-tidy}
key=""
if [ ${#compile[@]} -gt 0 ]; then
  # The compile command as a preprocessor run: no object, no dependency file.
  preprocess=()
  skip=0
  for word in "${compile[@]}"; do
    if [ $skip = 1 ]; then skip=0; continue; fi
    case "$word" in
      -o|-MT|-MF|-MQ) skip=1 ;;
      -MD|-MMD|-c) ;;
      *) preprocess+=("$word") ;;
    esac
  done
  # Paths of the clone stay out of the key, so that a clone in another folder finds it.
  key=$({
    "${preprocess[@]}" -E -C -P "-fmacro-prefix-map=$root=." 2>/dev/null || echo "no preprocessor output $$"
    cat "$root/.clang-tidy"
    clang-tidy --version
    for argument in "$@"; do [ "$argument" = "--" ] && break; echo "${argument#"$root"}"; done
  } | sha256sum | cut -d' ' -f1)
  [ -f "$cache/$key" ] && exit 0
fi
clang-tidy "$@"
if [ -n "$key" ]; then
  mkdir -p "$cache" && touch "$cache/$key"
fi
