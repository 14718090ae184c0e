# The module's platform calls a page: two counts of relay_calls.awk, of a short
# and a long batch, their difference over the pages between them, so what a
# run does once drops out. Input: "short" lines, then "long" lines, then
# "where <address> <function>(<file:line>[,<inlined helper>])" and "name <id> <IDS_ name>" lines.
# Needs -v pages=<long batch's pages - short batch's pages>.
$1 == "short" || $1 == "long" {
    k = $3 " " $4
    if ($2 == "call") { n[k] += ($1 == "long" ? $5 : -$5); fn[k] = $3; addr[k] = $4 }
    else { s[$3] += ($1 == "long" ? $4 : -$4) }
    next
}
$1 == "where" { where[$2] = $3; next }
$1 == "name" { ids[$2] = $3; next }
END {
    # Per function, and per place in the module's source; under half a call a
    # page is what a run does now and then: left out.
    for (k in n) {
        f = fn[k]; per[f] += n[k] / pages
        w = (addr[k] in where) ? where[addr[k]] : addr[k]
        at[f SUBSEP w] += n[k] / pages
    }
    total = 0; crt = ""; crtTotal = 0
    for (f in per) {
        if (per[f] < 0.5) continue
        # The C runtime's string functions stay in the process: one line for them.
        if (f ~ /^msvcrt\./) { crt = crt sprintf(" %s %.1f", substr(f, 8), per[f]); crtTotal += per[f]; continue }
        total += per[f]
    }
    printf "platform calls a page from the module (relay trace, C runtime aside): %.1f\n", total
    for (f in per) {
        if (per[f] < 0.5 || f ~ /^msvcrt\./) continue
        line = sprintf("platform calls a page: %-32s %5.1f", f, per[f])
        m = 0
        for (fw in at) {
            split(fw, part, SUBSEP)
            if (part[1] != f || at[fw] < 0.5) continue
            line = line sprintf("%s %.1f %s", m++ ? "," : " from", at[fw], part[2])
        }
        print line
    }
    if (crt != "") printf "C runtime calls a page from the module: %.1f:%s\n", crtTotal, crt
    line = ""
    for (id in s) if (s[id] / pages >= 0.5) line = line sprintf(" %s %.1f", (id in ids) ? ids[id] : id, s[id] / pages)
    if (line != "") print "strings loaded a page (LoadStringA):" line
}
