# Sourced by the benchmark scripts.
# make_tree DIR N [PER_DIR [DIGITS]]: a host tree of N empty files, PER_DIR (100) to a
# directory D0, D1, ..., named as DOS names F00001.TXT ... with DIGITS (5) digits.
make_tree() {
    local dir=$1 n=$2 per=${3:-100} digits=${4:-5} i
    mkdir -p "$dir"
    for ((i = 0; i < n; i += per)); do
        mkdir "$dir/D$((i / per))"
        (cd "$dir/D$((i / per))" && seq -f "F%0${digits}g.TXT" "$((i + 1))" "$((i + per < n ? i + per : n))" | xargs touch)
    done
}
# make_long_tree DIR N [PER_FOLDER]: a host tree of N empty files, PER_FOLDER (100) to a folder
# "Folder 0", "Folder 1", ..., as real folders have them: the first half of each folder named
# as DOS names F00001.TXT ..., the second half with long names "file 00051 with a long
# name.text" ...
make_long_tree() {
    local dir=$1 n=$2 per=${3:-100} i last half
    mkdir -p "$dir"
    for ((i = 0; i < n; i += per)); do
        last=$((i + per < n ? i + per : n)) half=$((i + per / 2 < n ? i + per / 2 : n))
        mkdir "$dir/Folder $((i / per))"
        (cd "$dir/Folder $((i / per))" &&
            seq -f 'F%05g.TXT' "$((i + 1))" "$half" | xargs -r touch &&
            { seq -f 'file %05g with a long name.text' "$((half + 1))" "$last" | tr '\n' '\0' | xargs -0 -r touch; })
    done
}
