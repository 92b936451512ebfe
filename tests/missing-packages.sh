#!/bin/sh
# Prints those of the given Debian packages that are not installed, one line.
missing=""
for package in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
    [ "$status" = installed ] || missing="$missing $package"
done
echo $missing
