#!/usr/bin/env bash
# Thread-local variables hold plain values and pointers only. With MinGW-w64
# and static winpthreads a thread-local object with a destructor is destroyed
# after the thread's thread-local storage was freed: its destructor reads freed
# memory and frees what it finds there, corrupting the heap at every end of a
# thread that touched it. Code that needs more per thread keeps a pointer and
# deletes what it points to itself, on that thread.
set -euo pipefail
cd "$(dirname "$0")/.."
plain='(static[[:space:]]+)?(const[[:space:]]+)?(bool|char|char16_t|wchar_t|int|unsigned|long|short|size_t|u?int(8|16|32|64)_t|HWND|HANDLE|DWORD)[[:space:]]+[A-Za-z_]'
pointer='(static[[:space:]]+)?(const[[:space:]]+)?[A-Za-z_:<>, ]+\*[[:space:]]*(const[[:space:]]+)?[A-Za-z_]'
bad=$(grep -rnE '\bthread_local\b' src tests bench --include=*.h --include=*.cpp |
  grep -vE "\bthread_local[[:space:]]+($plain|$pointer)" || true)
if [ -n "$bad" ]; then
  echo "thread-local variables that are not a plain value or a pointer:"
  echo "$bad"
  exit 1
fi
echo "every thread-local variable is a plain value or a pointer"
