#!/usr/bin/env bash
# scripts/install-built tells whoever runs it the truth about PATH: a ~/.profile that adds ~/.local/bin does so at the
# next login, one that does not (root's on Debian) never will. Run as root, it says that nothing reached a user.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-built
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

dist=$scratch/dist
mkdir -p "$dist/Quorvelin.vst3/Contents/x86_64-linux" "$scratch/tools"
for file in Quorvelin Quorvelin.so Quorvelin_Manual.pdf quorvelin.svg Quorvelin.vst3/Contents/x86_64-linux/Quorvelin.so; do
    : >"$dist/$file"
done

# install SCRIPT_USER_ID PROFILE_TEXT: what install-built says to that user, whose ~/.profile holds that text.
install() {
    local home=$scratch/home$1
    rm -rf "$home" && mkdir -p "$home"
    printf '%s\n' "$2" >"$home/.profile"
    printf '#!/bin/sh\necho %s\n' "$1" >"$scratch/tools/id"
    chmod +x "$scratch/tools/id"
    HOME=$home XDG_DATA_HOME= XDG_CONFIG_HOME= PATH=$scratch/tools:/usr/bin:/bin "$script" "$dist"
}
fail() {
    echo "$1:"
    echo "$said"
    exit 1
}

said=$(install 1000 'if [ -d "$HOME/.local/bin" ] ; then PATH="$HOME/.local/bin:$PATH"; fi')
[[ $said == *"adds it at your next login"* ]] || fail "a user's ~/.profile that adds the folder is not named"
[[ $said != *"for root"* ]] || fail "a user is told that it installed for root"

said=$(install 0 '# ~/.profile: executed by Bourne-compatible login shells.')
[[ $said == *"does not add it"* ]] || fail "a ~/.profile without the folder is said to add it"
[[ $said == *"for root alone"* ]] || fail "root is not told that no user got it"
[[ -x $scratch/home0/.local/bin/Quorvelin ]] || fail "the program was not installed"
echo "install-built: both messages right"
