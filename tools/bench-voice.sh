#!/usr/bin/env bash
# Benchmark of the voice library (not a test): on one 10 s clip of espeak-ng speech and the
# generated test model, in interleaved pairs on one CPU set, our transcription time against
# whisper.cpp's own command-line example built from the same tree with the same thread count
# (and whether the two transcripts are equal), and our converter's time against libsoxr's
# high-quality setting (the stopband depth our filter matches) from 48, 44.1 and 22.05 kHz to
# 16 kHz, with both filters' rejection of tones that would alias.
# Usage: tools/bench-voice.sh [BUILD_FOLDER] [--cpus=LIST] [--pairs=N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
if [ $# -gt 0 ] && [[ $1 != --* ]]; then
  build=$1
  shift
fi
[ -d "$top/corvela-voice-core/third_party/node_modules" ] ||
  npm ci --prefix "$top/corvela-voice-core/third_party" --ignore-scripts --no-audit --no-fund
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${TESSARO_CMAKE_ARGS:-}
cmake --build "$build" --target corvela-voice-bench whisper-cli make-voice-test-model -j "$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/fixtures/voice/make-voice-test-model" "$work/model.bin"
espeak-ng -v es -w "$work/speech.wav" "Hola, esto es una prueba de dictado local para la nota de hoy."
"$build/corvela-voice-core/bench/corvela-voice-bench" "$work/model.bin" "$work/speech.wav" "$build/bin/whisper-cli" \
  "$work" "$@"
