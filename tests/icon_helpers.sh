# Sourced by the tests that look at a window's icon. Needs xprop and ImageMagick.
# shellcheck shell=bash

# Succeeds when WINDOW's _NET_WM_ICON holds exactly the images of the PNG files given, one size
# each, pixel for pixel (compared premultiplied, as Qt keeps them, to within rounding).
icon_matches() { # WINDOW PNG...
    local window=$1 png
    shift
    {
        echo "wm"
        xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
            sed -n 's/^_NET_WM_ICON = //p' | tr ',' '\n' | tr -d ' '
        for png in "$@"; do
            echo "png $png"
            identify -format '%w\n%h\n' "$png"
            convert "$png" -depth 8 RGBA:- | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d'
        done
    } | awk '
        function premultiplied(c, a) { return int(c * a / 255 + 0.5) }
        $1 == "wm" { mode = "wm"; next }
        $1 == "png" { mode = "png"; name = $2; count++; state = "w"; next }
        mode == "wm" {
            if (left == 0) { if (w == "") { w = $1; next } h = $1; size = w "x" h
                             sizes[size] = 1; left = w * h; i = 0; w = ""; next }
            wm[size, i++] = $1; left--; next }
        mode == "png" {
            if (state == "w") { pw = $1; state = "h"; next }
            if (state == "h") { psize = pw "x" $1; wanted[psize] = name; state = "px"; j = 0; next }
            px[psize, j++] = $1; next }
        END {
            bad = 0
            for (s in sizes) if (!(s in wanted)) { print "icon of " s " in the window, not expected"; bad = 1 }
            for (s in wanted) {
                if (!(s in sizes)) { print "no " s " icon in the window (" wanted[s] ")"; bad = 1; continue }
                split(s, d, "x"); n = d[1] * d[2]; off = 0
                for (k = 0; k < n; k++) {
                    v = wm[s, k]; a = int(v / 16777216); r = int(v / 65536) % 256
                    g = int(v / 256) % 256; b = v % 256
                    pr = px[s, 4*k]; pg = px[s, 4*k+1]; pb = px[s, 4*k+2]; pa = px[s, 4*k+3]
                    dr = premultiplied(r, a) - premultiplied(pr, pa); dg = premultiplied(g, a) - premultiplied(pg, pa)
                    db = premultiplied(b, a) - premultiplied(pb, pa); da = a - pa
                    if (dr*dr > 1 || dg*dg > 1 || db*db > 1 || da*da > 1) off++
                }
                if (off > 0) { print s ": " off " of " n " pixels differ from " wanted[s]; bad = 1 }
            }
            exit bad
        }' >&2
}
