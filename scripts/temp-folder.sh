# Sourced by the scripts that make temporary files, or start programs that do (mktemp, xvfb-run,
# the tests): sets TMPDIR to the folder they go in and exports it.
#
# A TMPDIR is taken only when no other user can change what is in it: it belongs to the running
# user or root and has no group or other write bit, sticky or not, and every folder above it
# belongs to one of them too and is either written by them alone or sticky (where no one can
# rename another's entry). Otherwise another user could swap a folder made in it (mktemp -d)
# for one of links, and what a script then writes into its own folder would go where they
# like. Such a TMPDIR is said in one line and /tmp is used, the system's own folder for this. A
# TMPDIR that is no folder at all ends the script: it is a mistake to put right, not a place to
# pass over. tools/harness/TempDir.cpp follows the same rule for the tests and the tools.

# Says the owner of a file as the program does: "daemon, uid 1".
owner_named() {
    name=$(getent passwd "$1" 2>/dev/null | cut -d: -f1)
    echo "${name:-no name}, uid $1"
}

# What makes one folder on the way unfit; nothing when it is fit. FOLDER is the last one (the
# folder itself), one above it, or the system's shared folder (as /dev/shm: root's, and sticky
# when others may write into it).
folder_fault() {
    info=$(stat -c '%u %a' -- "$1" 2>/dev/null) || {
        echo "\"$1\" cannot be looked at"
        return 0
    }
    owner=${info% *}
    mode=${info#* }
    if [ "$2" = shared ]; then
        if [ "$owner" -ne 0 ]; then
            echo "it does not belong to root but to $(owner_named "$owner")"
        elif [ $((0$mode & 022)) -ne 0 ] && [ $((0$mode & 01000)) -eq 0 ]; then
            echo "its group or other users can write into it, and it is not sticky"
        fi
    elif [ "$owner" -ne 0 ] && [ "$owner" -ne "$(id -u)" ]; then
        if [ "$2" = last ]; then
            echo "it belongs to another user ($(owner_named "$owner"))"
        else
            echo "the folder \"$1\" above it belongs to another user ($(owner_named "$owner"))"
        fi
    elif [ $((0$mode & 022)) -ne 0 ]; then
        if [ "$2" = last ]; then
            echo "its group or other users can write into it"
        elif [ $((0$mode & 01000)) -eq 0 ]; then
            echo "its group or other users can write into the folder \"$1\" above it, which is not sticky"
        fi
    fi
}

# Why FOLDER (a path without links, from /) could be changed by another user; nothing when it
# cannot. With "shared", FOLDER is judged as the system's shared folder.
folder_refusal() {
    at=/
    rest=${1#/}
    while [ -n "$rest" ]; do
        why=$(folder_fault "$at" above)
        [ -z "$why" ] || {
            echo "$why"
            return 0
        }
        part=${rest%%/*}
        rest=${rest#"$part"}
        rest=${rest#/}
        at=${at%/}/$part
    done
    folder_fault "$at" "${2:-last}"
}

# The folder for temporary files, without links: TMPDIR when it is fit, else /tmp.
temp_base() {
    [ -n "${TMPDIR:-}" ] || {
        echo /tmp
        return 0
    }
    resolved=$(cd -P -- "$TMPDIR" 2>/dev/null && pwd -P) || {
        echo "scripts/${0##*/}: TMPDIR \"$TMPDIR\" is no folder, so no temporary file can be made;" \
            "set it to one, or unset it for /tmp" >&2
        return 1
    }
    why=""
    [ "$resolved" = /tmp ] || why=$(folder_refusal "$resolved")
    if [ -n "$why" ]; then
        echo "scripts/${0##*/}: TMPDIR \"$TMPDIR\" is not used: $why; temporary files go to /tmp" >&2
        resolved=/tmp
    fi
    echo "$resolved"
}

TMPDIR=$(temp_base) || exit 1
export TMPDIR
