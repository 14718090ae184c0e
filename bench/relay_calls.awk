# Reads a Wine relay trace (WINEDEBUG=+relay) and counts the calls the module
# (mivora20.dll) makes itself into the platform's DLLs: the calls whose return
# address lies inside the module. Prints "call <dll.function> <return address
# at the module's image base> <count>", and for LoadStringA also
# "string <id> <count>". Needs -v size=<SizeOfImage> -v image=<ImageBase>, both hex.
function hex(s,    i, n) {
    n = 0
    s = tolower(s)
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return n
}
BEGIN { lo = 0; span = hex(size); at = hex(image) }
/L"mivora20\.dll",reason=PROCESS_ATTACH/ {
    if (match($0, /module=[0-9A-Fa-f]+/)) lo = hex(substr($0, RSTART + 7, RLENGTH - 7))
    next
}
lo && /^[0-9a-f]+:Call [A-Za-z0-9_]+\.[A-Za-z0-9_]+\(/ && match($0, / ret=[0-9a-f]+$/) {
    r = hex(substr($0, RSTART + 5, RLENGTH - 5))
    if (r < lo || r >= lo + span) next
    name = $0
    sub(/^[0-9a-f]+:Call /, "", name)
    sub(/\(.*/, "", name)
    calls[name " " sprintf("%x", r - lo + at)]++
    if (name == "user32.LoadStringA" && match($0, /\([0-9a-f]+,[0-9a-f]+/)) {
        args = substr($0, RSTART + 1, RLENGTH - 1)
        sub(/^[0-9a-f]+,/, "", args)
        strings[hex(args)]++
    }
}
END {
    for (k in calls) print "call", k, calls[k]
    for (k in strings) print "string", k, strings[k]
}
