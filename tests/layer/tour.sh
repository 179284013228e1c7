#!/usr/bin/env bash
# Every function docs/tour.md names with "()" exists under that name in the sources: a
# definition or declaration "Name(", and for "Class::Name()" that member of that class (defined
# as Class::Name( or inside the class). Usage: tour.sh TOUR.md SOURCE-DIR...
set -euo pipefail
tour=$1
shift
missing=0 count=0
while read -r name; do
    count=$((count + 1))
    member=${name##*::}
    if [[ $name == *::* ]]; then
        class=${name%::*}
        class=${class##*::}
        grep -rqE "(^|[^A-Za-z0-9_])${class}::${member}[[:space:]]*\(" "$@" && continue
        # Defined in its class's body: a file with the class has the member.
        found=no
        while read -r file; do
            awk -v class="$class" -v member="$member" '
                $0 ~ "(class|struct) " class "([^A-Za-z0-9_]|$)" { inside = 1 }
                inside && $0 ~ "(^|[^A-Za-z0-9_])" member "[[:space:]]*\\(" { found = 1; exit }
                END { exit !found }' "$file" && { found=yes; break; }
        done < <(grep -rlE "(class|struct) ${class}([^A-Za-z0-9_]|$)" "$@" || true)
        [[ $found == yes ]] && continue
    else
        grep -rqE "(^|[^A-Za-z0-9_:.>])${member}[[:space:]]*\(" "$@" && continue
    fi
    echo "docs/tour.md names $name(), which the sources do not have" >&2
    missing=1
done < <(grep -oE '`[A-Za-z_][A-Za-z0-9_:]*\(\)`' "$tour" | tr -d '`()' | sort -u)
echo "$count functions named in the tour"
[[ $count -gt 0 ]] || { echo "no function named in the tour" >&2; exit 1; }
exit "$missing"
