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
