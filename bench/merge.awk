# The merge job as an awk program:
#   mawk -v bom=1 -v dedup=1 -f merge.awk FILE... > OUT
# Bytes pass through as they are, so GBK in gives GBK out; bom=1 writes the UTF-8 mark first and
# drops one at the start of each file.
function emit(line) {
    if (!dedup || !seen[line]++)
        print line
}
BEGIN {
    ORS = "\r\n"
    if (bom)
        printf "%s", "\357\273\277"
    for (i = 1; i < ARGC; i++) {
        path = ARGV[i]
        name = path
        sub(/.*\//, "", name)
        name = tolower(name)
        sub(/\.txt/, "", name)
        sub(/\.rtf/, "", name)
        emit(name)
        first = bom
        while ((getline line < path) > 0) {
            if (first) {
                sub(/^\357\273\277/, "", line)
                first = 0
            }
            emit(line)
        }
        close(path)
        emit("  ")
    }
    exit
}
