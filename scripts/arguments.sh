# Sourced by the scripts, first of all: their answer to --help and -h, and their refusal of an
# argument they do not take, both before they change anything. A script sets $usage (its usage
# line) and $help (what it does, its arguments and the environment variables it reads) and then
# reads its arguments with these.

script="scripts/${0##*/}"

# The usage and the help on standard output; ends the script with status 0.
print_help() {
    printf '%s\n\n%s\n' "$usage" "$help"
    exit 0
}

# What is wrong with the arguments and the usage line on standard error; ends the script with
# status 2.
refuse() {
    printf '%s: %s\n%s\n' "$script" "$1" "$usage" >&2
    exit 2
}

# Answers --help or -h wherever it comes among the arguments, up to a "--" (what follows that is
# handed on to another program).
answer_help() {
    for arg in "$@"; do
        case "$arg" in
        --) return 0 ;;
        --help | -h) print_help ;;
        esac
    done
}

# For a script that takes no arguments.
take_no_arguments() {
    answer_help "$@"
    [ "$#" -eq 0 ] || refuse "unknown argument \"$1\": it takes none"
}

# For a script that hands its arguments to ctest: they come after "--".
take_ctest_arguments() {
    answer_help "$@"
    if [ "$#" -gt 0 ] && [ "$1" != "--" ]; then
        refuse "unknown argument \"$1\": ctest's arguments come after \"--\""
    fi
}
