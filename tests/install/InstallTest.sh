#!/bin/sh
# InstallTest.sh destdir|deb BUILD_DIR SOURCE_DIR
set -eu
mode=$1 build=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Everything an installed ZEL-ISP must bring, relative to the prefix /usr.
expected="bin/zel-isp bin/zel-isp-cli bin/zel-isp-sim
share/applications/org.zelisp.ZelIsp.desktop
share/metainfo/org.zelisp.ZelIsp.metainfo.xml
share/icons/hicolor/scalable/apps/org.zelisp.ZelIsp.svg
share/icons/hicolor/16x16/apps/org.zelisp.ZelIsp.png
share/icons/hicolor/48x48/apps/org.zelisp.ZelIsp.png
share/icons/hicolor/256x256/apps/org.zelisp.ZelIsp.png
share/man/man1/zel-isp.1 share/man/man1/zel-isp-cli.1 share/man/man1/zel-isp-sim.1
share/bash-completion/completions/zel-isp-cli share/bash-completion/completions/zel-isp
share/bash-completion/completions/zel-isp-sim share/zsh/vendor-completions/_zel-isp-cli
lib/udev/rules.d/60-zel-isp.rules share/zel-isp/readme.txt"

case $mode in
destdir)
    DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
    root="$work/root/usr"
    for f in $expected; do [ -e "$root/$f" ] || fail "not installed: $f"; done
    desktop-file-validate "$root/share/applications/org.zelisp.ZelIsp.desktop" ||
        fail "desktop entry"
    appstreamcli validate --no-net "$root/share/metainfo/org.zelisp.ZelIsp.metainfo.xml" \
        >/dev/null || fail "metainfo"
    for page in zel-isp zel-isp-cli zel-isp-sim; do
        warnings=$(man --warnings -l "$root/share/man/man1/$page.1" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man page $page: $warnings"
    done
    grep -q 'load\\-flash' "$root/share/man/man1/zel-isp-cli.1" || fail "man page lists no steps"

    # The installed programs run from the install tree, with a configuration of their own.
    export XDG_CONFIG_HOME="$work/config"
    "$root/bin/zel-isp-cli" --version | grep -q '^zel-isp ' || fail "--version"
    "$root/bin/zel-isp-cli" --simulate --device ATmega8 \
        load-flash "$source/examples/blink/blink.hex" erase program-flash verify-flash \
        >"$work/cycle.log" || { cat "$work/cycle.log"; fail "simulated cycle"; }
    grep -q 'Flash: Verify Complete' "$work/cycle.log" || fail "no verify line"
    "$root/bin/zel-isp-sim" --help 2>&1 | grep -q 'no-target' || fail "zel-isp-sim --help"

    # Completion offers the installed program's own devices and steps.
    PATH="$root/bin:$PATH" bash -c '
        . "$1"
        COMP_WORDS=(zel-isp-cli --device ATmega16); COMP_CWORD=2; _zel_isp_cli zel-isp-cli
        printf "%s\n" "${COMPREPLY[@]}" | grep -qx ATmega16 || exit 1
        COMP_WORDS=(zel-isp-cli verify-f); COMP_CWORD=1; _zel_isp_cli zel-isp-cli
        [ "${COMPREPLY[*]}" = verify-flash ] || exit 2
        COMP_WORDS=(zel-isp-cli save-flash out.hex:mot); COMP_CWORD=2; _zel_isp_cli zel-isp-cli
        [ "${COMPREPLY[*]}" = out.hex:motorola ] || exit 3
    ' sh "$root/share/bash-completion/completions/zel-isp-cli" || fail "bash completion ($?)"
    # zsh lists the options by hand: every option of --help is there.
    for option in $("$root/bin/zel-isp-cli" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
        grep -qE -- "$option(=-?)?\[|,$option\}|\{$option," "$root/share/zsh/vendor-completions/_zel-isp-cli" ||
            fail "zsh completion lacks $option"
    done
    ;;
deb)
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >/dev/null
    deb=$(ls "$work"/pkg/*.deb)
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./usr/||; s|^\./||' >"$work/files"
    for f in $expected; do grep -qx "$f" "$work/files" || fail "not in the package: $f"; done
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libqt6widgets6 libstdc++6 libc6; do
        echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = zel-isp ] || fail "package name"
    ;;
esac
echo "install $mode: ok"
