#!/bin/sh
# Installs the build into a scratch prefix, or packs it into a scratch .deb, and checks it
# from the outside as a user's desktop or Debian would see it. One part per run:
#   install_test.sh layout|metadata|package BUILD SOURCE APP_ID VERSION PNG_CHECK
set -u
part=$1
build=$2
source=$3
app_id=$4
version=$5
png_check=$6

# Everything goes under TMPDIR and is removed however the script ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-install.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}

icon_sizes="32 64 128 256"

# The game's data as shipped: the files git tracks in its source folders (outside a git
# checkout, whatever the folders hold).
shipped_data() {
    if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$source" ls-files -- assets "level editor"
    else
        (cd "$source" && find assets "level editor" -type f)
    fi
}

# What an install holds, relative to its prefix, one path a line, sorted.
expected_files() {
    {
        echo bin/kelvane
        shipped_data | sed 's|^|share/kelvane/|'
        echo "share/applications/$app_id.desktop"
        for size in $icon_sizes; do
            echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        done
        echo "share/metainfo/$app_id.metainfo.xml"
        echo share/man/man6/kelvane.6.gz
        for doc in README.md LICENSE arial.ttf-LICENSE.txt copyright; do
            echo "share/doc/kelvane/$doc"
        done
    } | LC_ALL=C sort
}

# A level maker's own files beside the shipped ones in the clone, as after painting a level
# or writing a run: never installed. They are removed however the script ends. The one in
# the set is no picture, so that the replay test running beside this finds no level in it.
stray="$source/level editor/my own level $$.png"
stray_in_set="$source/level editor/levels/my own run $$.txt"
put_stray_file() {
    trap 'rm -rf "$scratch"; rm -f "$stray" "$stray_in_set"' EXIT
    cp "$source/level editor/template.png" "$stray"
    cp "$source/level editor/winning run.txt" "$stray_in_set"
}

# Compares two sorted lists of paths and names what is missing and what is extra.
compare_lists() { # what expected actual
    if LC_ALL=C comm -3 "$2" "$3" | grep -q .; then
        fail "$1 differs from what is expected"
        LC_ALL=C comm -23 "$2" "$3" | sed 's|^|    missing: |'
        LC_ALL=C comm -13 "$2" "$3" | sed 's|^|    extra:   |'
    else
        pass "$1 holds the $(wc -l <"$3") expected files"
    fi
}

install_into() { # prefix
    if ! cmake --install "$build" --prefix "$1" >"$scratch/install.log" 2>&1; then
        cat "$scratch/install.log"
        fail "cmake --install into a scratch prefix"
        exit 1
    fi
}

# The value of KEY in the desktop entry FILE's group GROUP, as a desktop reads it: keys of
# one name in other groups (the actions' Exec lines) do not count.
desktop_value() { # file group key
    awk -v group="[$2]" -v key="$3" '
        /^\[/ { inside = ($0 == group); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

# The layout: every file in its place, the data as shipped, the icons real pictures of the
# right sizes, and the names in the desktop entry and the metadata pointing at each other.
# One action of the desktop entry: listed in its Actions, named NAME, running
# `kelvane --ID`, an option the installed kelvane's --help lists.
check_desktop_action() {
    desktop=$1 id=$2 name=$3
    before=$failures
    case ";$(desktop_value "$desktop" "Desktop Entry" Actions)" in
    *";$id;"*) ;;
    *) fail "the desktop entry's Actions do not list $id" ;;
    esac
    action_name=$(desktop_value "$desktop" "Desktop Action $id" Name)
    action_exec=$(desktop_value "$desktop" "Desktop Action $id" Exec)
    [ "$action_name" = "$name" ] ||
        fail "the $id action is named '$action_name', not '$name'"
    if [ "$action_exec" != "kelvane --$id" ]; then
        fail "the $id action runs '$action_exec', not 'kelvane --$id'"
    elif ! "$prefix/bin/kelvane" --help 2>&1 | grep -qE -- "^ +--$id( |\$)"; then
        fail "the installed kelvane --help does not list --$id"
    fi
    [ $failures = "$before" ] && pass "the desktop entry's action '$action_name' runs $action_exec"
}

check_layout() {
    prefix=$scratch/prefix
    put_stray_file
    install_into "$prefix"
    expected_files >"$scratch/expected"
    (cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/actual"
    compare_lists "the install" "$scratch/expected" "$scratch/actual"
    for needed in share/kelvane/assets/arial.ttf "share/kelvane/level editor/blueprint.png" \
        "share/kelvane/level editor/levels/01-steps.png" "share/kelvane/level editor/levels/01-steps.txt"; do
        grep -qxF "$needed" "$scratch/expected" || fail "the source tree has no $needed"
    done

    if [ -x "$prefix/bin/kelvane" ] && [ "$(head -c 4 "$prefix/bin/kelvane" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        pass "bin/kelvane is an executable program"
    else
        fail "bin/kelvane is not an executable ELF program"
    fi

    # The data and the documents are the source's files, byte for byte.
    before=$failures
    shipped_data >"$scratch/data"
    while IFS= read -r file; do
        cmp -s "$source/$file" "$prefix/share/kelvane/$file" ||
            fail "share/kelvane/$file is not the source's $file"
    done <"$scratch/data"
    for doc in README.md LICENSE assets/arial.ttf-LICENSE.txt; do
        cmp -s "$source/$doc" "$prefix/share/doc/kelvane/$(basename "$doc")" ||
            fail "share/doc/kelvane/$(basename "$doc") is not the source's $doc"
    done
    [ $failures = "$before" ] && pass "the data and the documents are the source's files"

    # Each icon decodes, has its size, and is a rounded picture: mostly opaque, with
    # see-through corners.
    for size in $icon_sizes; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        line=$("$png_check" "$icon" 2>&1) || {
            fail "the ${size}x${size} icon does not read as a PNG: $line"
            continue
        }
        opaque=$(echo "$line" | sed -n 's/.* opaque=\([0-9]*\)%.*/\1/p')
        case $line in
        "${size}x${size} "*corners=clear) ;;
        *)
            fail "the ${size}x${size} icon reads as: $line"
            continue
            ;;
        esac
        if [ "$opaque" -ge 60 ] && [ "$opaque" -lt 100 ]; then
            pass "the ${size}x${size} icon: $line"
        else
            fail "the ${size}x${size} icon is not a filled picture: $line"
        fi
    done

    # The desktop finds the icon and the program by the names the entry gives, and a
    # software centre finds the entry by the name the metadata gives.
    before=$failures
    desktop=$prefix/share/applications/$app_id.desktop
    icon_name=$(desktop_value "$desktop" "Desktop Entry" Icon)
    program=$(desktop_value "$desktop" "Desktop Entry" Exec)
    program=${program%% *}
    [ "$icon_name" = "$app_id" ] || fail "the desktop entry's icon is '$icon_name', not $app_id"
    if [ -z "$program" ] || [ ! -x "$prefix/bin/$program" ]; then
        fail "the desktop entry runs '$program', which is not in bin/"
    fi
    metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch $app_id.desktop"
    grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" ||
        fail "the metadata has no release $version"
    [ $failures = "$before" ] &&
        pass "the desktop entry and the metadata name $app_id, bin/$program and release $version"

    # The menu's actions: "Edit a level" opens the editor, "Play the level set" plays the
    # shipped set. Each is listed, named, runs its option, and the installed program knows it.
    check_desktop_action "$desktop" edit "Edit a level"
    check_desktop_action "$desktop" levels "Play the level set"
}

# The installed files as the desktop, software centres and man see them.
check_metadata() {
    prefix=$scratch/prefix
    install_into "$prefix"
    desktop=$prefix/share/applications/$app_id.desktop
    if output=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$output" ]; then
        pass "desktop-file-validate has nothing to say"
    else
        fail "desktop-file-validate: $output"
    fi

    # Errors, warnings and hints fail; pedantic remarks (E:, W:, I: against P:) do not.
    metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
    output=$(appstreamcli validate --no-net "$metainfo" 2>&1)
    status=$?
    echo "$output" | sed 's/^/    /'
    if [ $status = 0 ] && ! echo "$output" | grep -q '^[EWI]:'; then
        pass "appstreamcli validate"
    else
        fail "appstreamcli validate (exit $status)"
    fi
    output=$(appstreamcli validate-tree --no-net "$prefix" 2>&1)
    status=$?
    if [ $status = 0 ] && ! echo "$output" | grep -q '^[EWI]:'; then
        pass "appstreamcli validate-tree: the entry, the metadata and the icons together"
    else
        echo "$output" | sed 's/^/    /'
        fail "appstreamcli validate-tree (exit $status)"
    fi

    page=$prefix/share/man/man6/kelvane.6.gz
    if gzip -t "$page" 2>/dev/null; then
        pass "the manual page is compressed with gzip"
    else
        fail "the manual page is not a gzip file"
    fi
    warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
    if [ -z "$warnings" ]; then
        pass "groff -ww reads the manual page without a warning"
    else
        fail "groff -ww: $warnings"
    fi
    # whatis and apropos take the NAME line apart with lexgrog.
    whatis=$(lexgrog "$page" 2>&1)
    case $whatis in
    *'"kelvane - '*) pass "lexgrog: $whatis" ;;
    *) fail "lexgrog cannot read the NAME line: $whatis" ;;
    esac
    MANWIDTH=80 man -l "$page" 2>"$scratch/man.err" | col -b >"$scratch/man.txt"
    [ -s "$scratch/man.err" ] && fail "man -l: $(cat "$scratch/man.err")"
    missing=""
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS EDITOR LEVELS FILES "EXIT STATUS" "SEE ALSO"; do
        grep -qx "$heading" "$scratch/man.txt" || missing="$missing '$heading'"
    done
    for option in --edit --levels --check --preview --help --version; do
        grep -qE -- "^ +(-h, )?$option( |\$)" "$scratch/man.txt" || missing="$missing $option"
    done
    grep -q "Kelvane $version" "$scratch/man.txt" || missing="$missing 'Kelvane $version'"
    if [ -z "$missing" ]; then
        pass "man -l shows every section and option"
    else
        fail "the manual page lacks$missing"
    fi
}

# The Debian package: the same files under /usr, sane modes, and its control fields.
check_package() {
    put_stray_file
    if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
        cat "$scratch/cpack.log"
        fail "cpack"
        exit 1
    fi
    arch=$(dpkg --print-architecture)
    deb=$scratch/kelvane_${version}_$arch.deb
    if [ ! -f "$deb" ]; then
        ls "$scratch"
        fail "cpack made no kelvane_${version}_$arch.deb"
        exit 1
    fi
    pass "cpack made $(basename "$deb")"

    # dpkg-deb -c: mode, owner, size, date, time, path; paths may hold spaces.
    dpkg-deb -c "$deb" >"$scratch/contents"
    expected_files | sed 's|^|usr/|' >"$scratch/expected"
    grep '^-' "$scratch/contents" | sed 's|^\([^ ]* *\)\{5\}\./||' | LC_ALL=C sort >"$scratch/actual"
    compare_lists "the package" "$scratch/expected" "$scratch/actual"
    odd=$(grep -v -e '^-rwxr-xr-x root/root .* \./usr/bin/kelvane$' -e '^-rw-r--r-- root/root ' \
        -e '^drwxr-xr-x root/root ' "$scratch/contents")
    if [ -z "$odd" ]; then
        pass "every file belongs to root, the program 755, the rest 644"
    else
        fail "entries with other owners or modes:"
        echo "$odd" | sed 's/^/    /'
    fi

    field() { dpkg-deb -f "$deb" "$1"; }
    before=$failures
    for expected in "Package kelvane" "Version $version" "Architecture $arch" "Section games"; do
        name=${expected%% *}
        value=${expected#* }
        [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', not '$value'"
    done
    maintainer=$(field Maintainer)
    case $maintainer in
    *' <'*@*'>') ;;
    *) fail "Maintainer '$maintainer' is not a name and an address" ;;
    esac
    depends=$(field Depends)
    echo "    Depends: $depends"
    for library in libsfml-graphics2.5 libsfml-window2.5 libsfml-system2.5 libpng16-16; do
        echo ", $depends," | grep -q ", ${library}[ ,]" || fail "Depends lacks $library"
    done
    echo "$depends" | grep -q fonts- && fail "Depends names a font package, but the font is shipped"
    [ $failures = "$before" ] &&
        pass "the control fields: $(field Package) $(field Version) $(field Architecture), section $(field Section)"

    # The packaged program carries no debugging sections.
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/bin/kelvane >"$scratch/kelvane"
    if readelf -S "$scratch/kelvane" | grep -q '\.debug_'; then
        fail "the packaged program is not stripped"
    else
        pass "the packaged program is stripped"
    fi
}

case $part in
layout) check_layout ;;
metadata) check_metadata ;;
package) check_package ;;
*)
    echo "install_test.sh: no part '$part'" >&2
    exit 2
    ;;
esac

if [ $failures = 0 ]; then
    echo "install $part: all checks passed"
fi
[ $failures = 0 ]
