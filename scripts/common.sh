# Shared by ./run, ./test and .ci/run, which source it from the project's root.

install_missing_packages() {
    local package missing=() sudo=()
    local installed
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p')
    for package in $(sed 's/#.*//' packages.txt); do
        grep -qxF "$package" <<<"$installed" || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if ((EUID != 0)); then
        sudo=(sudo)
        echo "Using sudo to install these Debian packages: ${missing[*]}" >&2
    else
        echo "Installing these Debian packages: ${missing[*]}" >&2
    fi
    "${sudo[@]}" apt-get update -qq >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" --log-level=WARNING >&2
    # A build with nothing to do says nothing, so that what a program prints after it stands alone.
    [[ $(cmake --build --preset "$preset" --target "${@:-all}" -- -n 2>&1) == "ninja: no work to do." ]] && return 0
    cmake --build --preset "$preset" --target "${@:-all}" >&2
}
