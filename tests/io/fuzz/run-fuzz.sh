#!/bin/sh
# Builds one fuzz target with clang's libFuzzer and AddressSanitizer, apart
# from the main build, and runs it for a bounded time.
# usage: run-fuzz.sh CLANGXX TARGET SOURCE_DIR WORK_DIR SECONDS
set -eu
cxx=$1 target=$2 src=$3 work=$4 seconds=$5
mkdir -p "$work/corpus-$target"
io="$src/platform/io"
"$cxx" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$io" "$src/tests/io/fuzz/fuzz_$target.cpp" "$io/ofxOsc.cpp" "$io/ofArduino.cpp" "$io/ofSerial.cpp" \
    -loscpack -lpthread -o "$work/fuzz_$target"
# A few well-formed inputs to start from.
seed() { printf "$2" > "$work/corpus-$target/seed-$1"; }
if [ "$target" = osc_packet ]; then
    seed msg '/layer1/opacity\0,f\0\0\77\0\0\0'
    seed args '/a\0\0,isbd\0\0\0\0\0\0\7x\0\0\0\0\0\0\2ab\0\0\0\0\0\0\0\0\0\0'
    seed bundle '#bundle\0\0\0\0\0\0\0\0\1\0\0\0\14/xtra/fade\0\0,f\0\0\0\0\0\0'
    seed nested '#bundle\0\0\0\0\0\0\0\0\1\0\0\0\30#bundle\0\0\0\0\0\0\0\0\1\0\0\0\4/b\0\0'
else
    seed analog '\340\0\0\341\0\4\345\177\7'
    seed sysex '\360\171\2\5\101\0\367\220\1\0\371\2\5'
    seed mixed '\022\360\1\345\0\4\367\345\177\7\300\2'
fi
# close_fd_mask=2 keeps the accessors' warnings off the console; the fuzzer's own report stays.
exec "$work/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -close_fd_mask=2 \
    -print_final_stats=1 "$work/corpus-$target"
