# Reads a Wine relay trace (WINEDEBUG=+relay) and counts the calls that the
# module and the host libraries make themselves into the platform's DLLs: the
# calls whose return address lies inside one of them. Prints "call
# <dll.function> <caller>@<return address at the caller's image base> <count>",
# and for the module's LoadStringA calls also "string <id> <count>".
# Needs -v modules="<file>=<SizeOfImage>=<ImageBase>,...", sizes and bases in hex.
function hex(s,    i, n) {
    n = 0
    s = tolower(s)
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return n
}
BEGIN {
    count = split(modules, list, ",")
    for (i = 1; i <= count; i++) {
        split(list[i], part, "=")
        span[tolower(part[1])] = hex(part[2]); image[tolower(part[1])] = hex(part[3]); file[tolower(part[1])] = part[1]
    }
}
/:Call PE DLL .*reason=PROCESS_ATTACH/ && match($0, /module=[0-9A-Fa-f]+ L"[^"]*"/) {
    s = substr($0, RSTART + 7, RLENGTH - 8)
    split(s, part, " L\"")
    name = tolower(part[2])
    if (name in span) { lo[name] = hex(part[1]); loaded++ }
    next
}
loaded && /^[0-9a-f]+:Call [A-Za-z0-9_]+\.[A-Za-z0-9_]+\(/ && match($0, / ret=[0-9a-f]+$/) {
    r = hex(substr($0, RSTART + 5, RLENGTH - 5))
    from = ""
    for (m in lo) if (r >= lo[m] && r < lo[m] + span[m]) { from = m; break }
    if (from == "") next
    name = $0
    sub(/^[0-9a-f]+:Call /, "", name)
    sub(/\(.*/, "", name)
    calls[name " " file[from] "@" sprintf("%x", r - lo[from] + image[from])]++
    if (from == "mivora20.dll" && name == "user32.LoadStringA" && match($0, /\([0-9a-f]+,[0-9a-f]+/)) {
        args = substr($0, RSTART + 1, RLENGTH - 1)
        sub(/^[0-9a-f]+,/, "", args)
        strings[hex(args)]++
    }
}
END {
    for (k in calls) print "call", k, calls[k]
    for (k in strings) print "string", k, strings[k]
}
