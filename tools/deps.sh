# Sourced by run.sh and test.sh: installs the Debian packages a step needs when
# they are missing. Safe to run again; runs apt-get update at most once.
PVN_PKGS_BUILD="g++ cmake ninja-build pkg-config qt6-base-dev libncurses-dev libcli11-dev libcsv-dev libsqlite3-dev"
PVN_PKGS_TEST="clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev hyperfine sqlite3 tmux xvfb xauth poppler-utils nodejs npm python3"

pvn_install() {
    local missing=()
    local p
    for p in "$@"; do
        # A Node.js that ships its own npm (as some distributions' builds do) needs no npm package.
        if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "==> Debian packages: all present"
        return 0
    fi
    echo "==> Installing Debian packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
            echo "error: need root (or sudo) to install: ${missing[*]}" >&2
            return 1
        fi
    fi
    $sudo apt-get update -qq || { echo "error: apt-get update failed" >&2; return 1; }
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        || { echo "error: apt-get install failed" >&2; return 1; }
}
