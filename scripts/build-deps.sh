#!/usr/bin/env bash
# Cross-build the third-party static libraries Quorelix links against, from
# Debian's own source packages, once per Windows target:
#
#   pcre2          -> libpcre2-16.a   (16-bit code units only, matches WCHAR)
#   libjpeg-turbo  -> libjpeg.a, libturbojpeg.a (no SIMD)
#   libpng1.6      -> libpng16.a      (links against mingw-w64's zlib)
#
# Results go to build/deps/<target>/{include,lib}; targets are win64
# (x86_64-w64-mingw32) and win32 (i686-w64-mingw32). A finished target is
# marked with build/deps/<target>/.done and skipped on later runs (delete
# that file, or the whole build/deps/<target>, to force a rebuild).
#
# Usage: scripts/build-deps.sh [win64] [win32]     (default: both)
# Must run as root when sources still have to be fetched (apt).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="$ROOT/build/deps"
SRC="$DEPS/src"
LOGS="$DEPS/logs"
PACKAGES=(pcre2 libjpeg-turbo libpng1.6)
SRC_LIST=/etc/apt/sources.list.d/quorelix-src.sources
# Bump when the build recipe below changes, so finished targets get rebuilt.
RECIPE=1

if [[ $# -gt 0 ]]; then
    TARGETS=("$@")
else
    TARGETS=(win64 win32)
fi

triple_of() {
    case "$1" in
        win64) echo x86_64-w64-mingw32 ;;
        win32) echo i686-w64-mingw32 ;;
        *) echo "build-deps: unknown target '$1' (expected win64 or win32)" >&2; exit 2 ;;
    esac
}

is_done() {
    [[ -f "$DEPS/$1/.done" ]] && grep -qxF "recipe $RECIPE" "$DEPS/$1/.done"
}

# Fast path: nothing to do when every requested target is already built.
todo=()
for t in "${TARGETS[@]}"; do
    triple_of "$t" >/dev/null
    is_done "$t" || todo+=("$t")
done
[[ ${#todo[@]} -eq 0 ]] && exit 0

mkdir -p "$DEPS" "$SRC" "$LOGS"

# Serialise concurrent runs (e.g. two configure steps started at once).
exec 9>"$DEPS/.lock"
flock 9
todo=()
for t in "${TARGETS[@]}"; do
    is_done "$t" || todo+=("$t")
done
[[ ${#todo[@]} -eq 0 ]] && exit 0

JOBS="$(nproc)"
# Host-oriented flags from the environment must not leak into cross builds.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
APT_LOG="$LOGS/apt.log"

say() { echo "build-deps: $*"; }

fail_with_log() {
    local log="$1"; shift
    echo "build-deps: FAILED: $*" >&2
    echo "build-deps: last lines of $log:" >&2
    tail -n 40 "$log" >&2 || true
    exit 1
}

# run LOG CMD... : run CMD with all output appended to LOG.
run() {
    local log="$1"; shift
    echo "+ $*" >>"$log"
    "$@" >>"$log" 2>&1
}

# apt_run CMD... : apt-get wrapper that waits for a busy package database.
apt_run() {
    local _
    for _ in $(seq 1 120); do
        if run "$APT_LOG" "$@" -o DPkg::Lock::Timeout=600; then
            return 0
        fi
        if tail -n 5 "$APT_LOG" | grep -qiE 'could not (get|open) lock|unable to acquire|is held by process'; then
            sleep 5
            continue
        fi
        return 1
    done
    return 1
}

# ---------------------------------------------------------------- apt sources

# Reads apt source files (one-line *.list and deb822 *.sources) and either
# reports whether a deb-src entry exists for the Debian archive (mode=check,
# exit 0 if found) or prints deb-src deb822 stanzas mirroring the configured
# binary entries of that archive (mode=emit).
# shellcheck disable=SC2016  # awk program, not shell
APT_AWK='
function relevant(suites, uris,   n, i, s, u) {
    n = split(suites, s, /[ \t\n]+/)
    for (i = 1; i <= n; i++) {
        if (s[i] == "") continue
        if (codename != "" && (s[i] == codename || index(s[i], codename "-") == 1 || index(s[i], codename "/") == 1))
            return 1
    }
    n = split(uris, u, /[ \t\n]+/)
    for (i = 1; i <= n; i++)
        if (u[i] ~ /\/debian(-security|-ports)?\/?$/) return 1
    return 0
}
function hastype(types, want,   n, i, t) {
    n = split(types, t, /[ \t\n]+/)
    for (i = 1; i <= n; i++) if (t[i] == want) return 1
    return 0
}
function flush(   i, k) {
    if (nk == 0) return
    if (tolower(val["enabled"]) != "no" && relevant(val["suites"], val["uris"])) {
        if (hastype(val["types"], "deb-src")) found = 1
        if (mode == "emit" && hastype(val["types"], "deb")) {
            out = out "Types: deb-src\n"
            for (i = 1; i <= nk; i++) {
                k = keys[i]
                if (k == "types" || k == "architectures" || k == "enabled") continue
                out = out names[k] ": " val[k] "\n"
            }
            out = out "\n"
        }
    }
    nk = 0; last = ""
    split("", keys); split("", val); split("", names)
}
function oneline(   f, n, i, type, opts, uri, suite, comps, o, kv, signed, trusted) {
    line = $0
    sub(/#.*/, "", line)
    n = split(line, f, /[ \t]+/)
    i = 1
    if (f[i] == "") i++
    type = f[i++]
    if (type != "deb" && type != "deb-src") return
    opts = ""
    if (substr(f[i], 1, 1) == "[") {
        while (i <= n) {
            opts = opts " " f[i]
            if (f[i] ~ /\]$/) { i++; break }
            i++
        }
        gsub(/[\[\]]/, " ", opts)
    }
    uri = f[i++]; suite = f[i++]
    comps = ""
    for (; i <= n; i++) if (f[i] != "") comps = comps (comps == "" ? "" : " ") f[i]
    if (uri == "" || suite == "" || !relevant(suite, uri)) return
    if (type == "deb-src") { found = 1; return }
    signed = ""; trusted = ""
    n = split(opts, o, /[ \t]+/)
    for (i = 1; i <= n; i++) {
        split(o[i], kv, "=")
        if (kv[1] == "signed-by") signed = kv[2]
        if (kv[1] == "trusted") trusted = kv[2]
    }
    if (mode == "emit") {
        out = out "Types: deb-src\nURIs: " uri "\nSuites: " suite "\n"
        if (comps != "") out = out "Components: " comps "\n"
        if (signed != "") out = out "Signed-By: " signed "\n"
        if (trusted != "") out = out "Trusted: " trusted "\n"
        out = out "\n"
    }
}
FNR == 1 { flush() }
FILENAME ~ /\.list$/ { oneline(); next }
/^#/ { next }
/^[ \t]*$/ { flush(); next }
/^[ \t]/ { if (last != "") val[last] = val[last] "\n" $0; next }
{
    p = index($0, ":")
    if (p == 0) next
    name = substr($0, 1, p - 1); v = substr($0, p + 1)
    sub(/^[ \t]+/, "", v); sub(/[ \t]+$/, "", v)
    k = tolower(name)
    if (!(k in val)) keys[++nk] = k
    names[k] = name; val[k] = v; last = k
}
END {
    flush()
    if (mode == "emit") printf "%s", out
    else exit(found ? 0 : 1)
}'

apt_source_files() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] && echo "$f"
    done
    return 0
}

ensure_deb_src() {
    local codename="" files=()
    if [[ -r /etc/os-release ]]; then
        # shellcheck disable=SC1091
        codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    fi
    mapfile -t files < <(apt_source_files)

    if [[ ${#files[@]} -gt 0 ]] && awk -v mode=check -v codename="$codename" "$APT_AWK" "${files[@]}"; then
        # Configured; make sure its indexes have been downloaded at least once.
        if ! compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null; then
            say "updating apt indexes for source packages"
            apt_run apt-get update -qq || say "warning: apt-get update reported errors (see $APT_LOG)"
        fi
        return 0
    fi

    local stanzas=""
    if [[ ${#files[@]} -gt 0 ]]; then
        stanzas="$(awk -v mode=emit -v codename="$codename" "$APT_AWK" "${files[@]}")"
    fi
    if [[ -z "$stanzas" ]]; then
        # Source entries come only from this machine's own package sources.
        say "no package source configured on this machine to derive deb-src entries from"
        return 1
    fi
    say "adding $SRC_LIST"
    {
        echo "# Source package entries for scripts/build-deps.sh (Quorelix)."
        printf '%s\n' "$stanzas"
    } >"$SRC_LIST"

    # Refresh only the new entries first (fast, and unaffected by other
    # repositories being unreachable); fall back to a full update.
    if ! apt_run apt-get update -qq \
            -o Dir::Etc::sourcelist="$SRC_LIST" \
            -o Dir::Etc::sourceparts=- \
            -o APT::Get::List-Cleanup=0; then
        apt_run apt-get update -qq || say "warning: apt-get update reported errors (see $APT_LOG)"
    fi
}

ensure_dpkg_dev() {
    local st
    st="$(dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null || true)"
    if [[ "$st" != "install ok installed" ]] || ! command -v dpkg-source >/dev/null; then
        say "installing dpkg-dev"
        apt_run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev \
            || fail_with_log "$APT_LOG" "could not install dpkg-dev"
    fi
}

# Each fetched package leaves $SRC/.<pkg>.ok holding "<dir> <version>".
fetch_sources() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        if [[ -f "$SRC/.$p.ok" ]] && [[ -d "$SRC/$(cut -d' ' -f1 "$SRC/.$p.ok")" ]]; then
            continue
        fi
        missing+=("$p")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0

    if [[ $EUID -ne 0 ]]; then
        echo "build-deps: need root to fetch Debian sources (${missing[*]})" >&2
        exit 1
    fi
    ensure_dpkg_dev
    ensure_deb_src

    for p in "${missing[@]}"; do
        say "fetching Debian source package $p"
        # Drop leftovers of an interrupted download/unpack.
        ( cd "$SRC" && rm -rf -- "$p"-[0-9]*/ "$p"_* )
        # Newest version first; if one cannot be downloaded (e.g. a mirror
        # lacking the security pool), fall back to older published ones.
        local v got=""
        for v in $(apt-cache showsrc "$p" 2>/dev/null | sed -n 's/^Version: *//p' | sort -urV); do
            if ( cd "$SRC" && run "$APT_LOG" apt-get source -qq "$p=$v" ); then
                got="$v"
                break
            fi
            ( cd "$SRC" && rm -rf -- "$p"-[0-9]*/ "$p"_* )
        done
        [[ -n "$got" ]] || fail_with_log "$APT_LOG" "apt-get source $p"
        local dscs dsc ver up dir
        dscs=("$SRC/${p}_"*.dsc)
        dsc="$(printf '%s\n' "${dscs[@]}" | sort -V | tail -n 1)"
        ver="$(sed -n 's/^Version: *//p' "$dsc" | head -n 1)"
        up="${ver#*:}"; up="${up%-*}"
        dir="$p-$up"
        [[ -d "$SRC/$dir" ]] || fail_with_log "$APT_LOG" "expected $SRC/$dir after unpacking $p"
        echo "$dir $ver" >"$SRC/.$p.ok"
    done
}

# ---------------------------------------------------------------- building

toolchain_for() {
    local t="$1" triple tc
    triple="$(triple_of "$t")"
    tc="$ROOT/cmake/toolchain-$t.cmake"
    if [[ -f "$tc" ]]; then
        echo "$tc"
        return
    fi
    tc="$DEPS/toolchain-$t.cmake"
    cat >"$tc" <<EOF
# Generated by scripts/build-deps.sh
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${triple%%-*})
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
EOF
    echo "$tc"
}

# build_one TARGET PKG CMAKE-ARGS...
build_one() {
    local t="$1" p="$2"; shift 2
    local dir ver src bdir log start
    read -r dir ver <"$SRC/.$p.ok"
    src="$SRC/$dir"
    bdir="$DEPS/build-$t/$p"
    log="$LOGS/$t-$p.log"
    start=$SECONDS
    : >"$log"
    mkdir -p "$bdir"
    # Configure from inside the build tree so that no relative path can
    # resolve against the caller's working directory.
    ( cd "$bdir" && run "$log" cmake -S "$src" -B . -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" ) || fail_with_log "$log" "$t: configure $p"
    run "$log" cmake --build "$bdir" --parallel "$JOBS" || fail_with_log "$log" "$t: build $p"
    run "$log" cmake --install "$bdir" || fail_with_log "$log" "$t: install $p"
    if grep -E -- '-- (Installing|Up-to-date): ' "$log" | grep -vF -- ": $PREFIX/" >/dev/null; then
        fail_with_log "$log" "$t: $p installed files outside $PREFIX"
    fi
    say "$t: built $p $ver ($((SECONDS - start))s)"
}

build_target() {
    local t="$1" triple
    triple="$(triple_of "$t")"
    PREFIX="$DEPS/$t"
    TOOLCHAIN="$(toolchain_for "$t")"
    # An unfinished target is rebuilt from scratch.
    rm -rf -- "$PREFIX" "$DEPS/build-$t"
    mkdir -p "$PREFIX"

    build_one "$t" pcre2 \
        -DBUILD_STATIC_LIBS=ON \
        -DPCRE2_BUILD_PCRE2_8=OFF \
        -DPCRE2_BUILD_PCRE2_16=ON \
        -DPCRE2_BUILD_PCRE2_32=OFF \
        -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF \
        -DPCRE2_SUPPORT_UNICODE=ON \
        -DPCRE2_SUPPORT_LIBBZ2=OFF \
        -DPCRE2_SUPPORT_LIBZ=OFF \
        -DPCRE2_SUPPORT_LIBEDIT=OFF \
        -DPCRE2_SUPPORT_LIBREADLINE=OFF

    build_one "$t" libjpeg-turbo \
        -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF \
        -DWITH_JAVA=OFF \
        -DWITH_TURBOJPEG=ON

    build_one "$t" libpng1.6 \
        -DPNG_SHARED=OFF \
        -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF \
        -DPNG_BUILD_ZLIB=OFF \
        -DZLIB_INCLUDE_DIR="/usr/$triple/include" \
        -DZLIB_LIBRARY="/usr/$triple/lib/libz.a"

    # Keep headers, libraries and CMake/pkg-config metadata only.
    rm -rf -- "$DEPS/build-$t" "${PREFIX:?}/bin" "${PREFIX:?}/man" "${PREFIX:?}/share"
    {
        echo "# scripts/build-deps.sh: $t ($triple), toolchain $TOOLCHAIN"
        echo "recipe $RECIPE"
        local p dir ver
        for p in "${PACKAGES[@]}"; do
            read -r dir ver <"$SRC/.$p.ok"
            echo "$p $ver"
        done
    } >"$PREFIX/.done"
}

fetch_sources
for t in "${todo[@]}"; do
    build_target "$t"
done
