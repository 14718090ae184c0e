# The platform calls a page: counts of relay_calls.awk of batches of different
# lengths, each difference over the pages between them, so what a run does once
# drops out. Input: the counts of each batch behind a "run <pages>" line, then
# "where <caller>@<address> <function>(<file:line>[,<inlined helper>])" and
# "name <id> <IDS_ name>" lines. Prints one line a function, the most frequent
# first, with a figure for each stretch between two batches and its four most
# frequent places (in the last stretch); calls under half a page in every
# stretch are what a run does now and then, and are left out.
$1 == "run" { runs++; pages[runs] = $2; next }
$1 == "call" { n[runs, $2 " " $3] = $4; key[$2 " " $3] = 1; next }
$1 == "string" { s[runs, $2] = $3; id[$2] = 1; next }
$1 == "where" { where[$2] = $3; next }
$1 == "name" { ids[$2] = $3; next }
function per(k, r) { return (n[r + 1, k] - n[r, k]) / (pages[r + 1] - pages[r]) }
END {
    for (k in key) {
        split(k, part, " "); f = part[1]; caller = part[2]
        sub(/@.*/, "", caller)
        w = (part[2] in where) ? where[part[2]] : part[2]
        for (r = 1; r < runs; r++) {
            fn[f] = 1; total[f, r] += per(k, r); at[f, w, r] += per(k, r); place[f SUBSEP w] = 1
            # The C runtime's string functions stay in the process: counted apart.
            if (f ~ /^msvcrt\./) crt[caller, r] += per(k, r); else by[caller, r] += per(k, r)
            callers[caller] = 1
        }
    }
    head = ""
    for (r = 1; r < runs; r++) head = head sprintf("%spages %d to %d", r > 1 ? ", " : "", pages[r] + 1, pages[r + 1])
    line = "platform calls a page (" head "):"
    for (c in callers) {
        used = 0
        for (r = 1; r < runs; r++) if (by[c, r] + crt[c, r] >= 0.5) used = 1
        if (!used) continue
        line = line sprintf(" from %s", c)
        for (r = 1; r < runs; r++) line = line sprintf(" %.1f (C runtime %.1f)", by[c, r], crt[c, r])
    }
    print line
    for (f in fn) {
        keep = 0
        for (r = 1; r < runs; r++) if (total[f, r] >= 0.5) keep = 1
        if (!keep) continue
        line = sprintf("%8.1f", total[f, 1])
        for (r = 2; r < runs; r++) line = line sprintf(" %7.1f", total[f, r])
        line = line sprintf("  %s", f)
        # The places, the most frequent first, in the last stretch.
        m = 0; more = 0
        for (fw in place) {
            split(fw, part, SUBSEP)
            if (part[1] == f && (at[f, part[2], runs - 1] >= 0.5 || at[f, part[2], 1] >= 0.5)) cand[++m] = part[2]
        }
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++)
            if (at[f, cand[j], runs - 1] > at[f, cand[i], runs - 1]) { t = cand[i]; cand[i] = cand[j]; cand[j] = t }
        for (i = 1; i <= m && i <= 4; i++) line = line sprintf("%s %.1f %s", i > 1 ? "," : " from", at[f, cand[i], runs - 1], cand[i])
        if (m > 4) line = line sprintf(" and %d more places", m - 4)
        print line
    }
    line = ""
    for (i in id) {
        v = (s[runs, i] - s[1, i]) / (pages[runs] - pages[1])
        if (v >= 0.5) line = line sprintf(" %s %.1f", (i in ids) ? ids[i] : i, v)
    }
    print "strings loaded a page (LoadStringA):" (line != "" ? line : " none")
}
