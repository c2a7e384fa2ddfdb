# Sourced by scripts/run, after temp-folder.sh (whose folder rule it uses): where the program
# will send its TUIO, read from the data folder's settings.xml.

# Prints "IP:PORT" when the program, started on the data folder DATA, is sure to send there;
# prints nothing when it may not (it will say so itself) or when the file holds what this reader
# does not follow. The program's rules, as this reader takes them:
# - It reads "settings.xml" only from a folder that no other user can write into, and only a
#   file of the running user or root that no other can write (taken here with the stricter
#   rule of the temporary folders, and a file of 1 MiB at the most).
# - A file that is not well-formed gives every default: TUIO to 127.0.0.1:3333, on. Only plain
#   XML is followed here: elements, attributes in double quotes, text, a leading declaration;
#   a comment, CDATA, an entity, a byte outside printable ASCII or anything else leaves it
#   unread.
# - The values are the texts of the first <TUIO> in the root <ofxImGuiParameter>, its first
#   <IP> and <Port>, and of <Enable><Enable_TUIO_2D_Blob>, which is on only as "true". A
#   missing one keeps its default.
# - "Port" is read as a stream reads a number: blanks skipped, a sign, the digits it begins
#   with; 0 when it begins with none. Only 1 to 65535 is sent to. "IP" is followed here only as
#   four numbers from 0 to 255 written plainly.
tuio_destination() {
    settings="$1/settings.xml"
    [ -z "$(folder_refusal "$1")" ] || return 0
    [ -f "$settings" ] && [ ! -L "$settings" ] || return 0
    info=$(stat -c '%u %a %s' -- "$settings") || return 0
    set -- $info
    if [ "$1" -ne 0 ] && [ "$1" -ne "$(id -u)" ] || [ $((0$2 & 022)) -ne 0 ] || [ "$3" -gt 1048576 ]; then
        return 0
    fi
    LC_ALL=C awk '
        BEGIN { plain = 1 }
        /[^\t\r -~]/ { plain = 0 }
        { text = text $0 "\n" }
        END {
            if (!plain || index(text, "&") || index(text, "<!"))
                exit
            root = "/ofxImGuiParameter#1"
            value[root "/TUIO#1/IP#1"] = "127.0.0.1"
            value[root "/TUIO#1/Port#1"] = "3333"
            value[root "/Enable#1/Enable_TUIO_2D_Blob#1"] = "true"
            blank = "^[ \t\r\n]*$"
            n = split(text, piece, "<")
            if (piece[1] !~ blank)
                exit
            depth = 0; closed = 0; reading = ""
            for (i = 2; i <= n; i++) {
                gt = index(piece[i], ">")
                if (!gt)
                    exit
                tag = substr(piece[i], 1, gt - 1)
                after = substr(piece[i], gt + 1)
                if (index(after, ">"))
                    exit
                if (i == 2 && tag ~ /^\?xml[ \t\r\n][^?]*\?$/) {
                    if (after !~ blank)
                        exit
                    continue
                }
                if (tag ~ /^\//) {
                    if (depth == 0 || substr(tag, 2) != name[depth])
                        exit
                    if (reading != "") {
                        value[reading] = held
                        reading = ""
                    }
                    depth--
                } else {
                    if (closed || reading != "" || !plainTag(tag))
                        exit
                    element = tag
                    sub(/[ \t\r\n\/].*$/, "", element)
                    depth++
                    name[depth] = element
                    k = key[depth - 1] "/" element
                    key[depth] = k "#" ++count[k]
                    if (tag ~ /\/$/) {
                        if (key[depth] in value)
                            value[key[depth]] = ""
                        depth--
                    } else if (key[depth] in value) {
                        reading = key[depth]
                        held = after
                    }
                }
                if (depth == 0) {
                    closed = 1
                    if (after !~ blank)
                        exit
                }
                if (depth > 100)
                    exit
            }
            if (!closed || depth)
                exit
            if (value[root "/Enable#1/Enable_TUIO_2D_Blob#1"] != "true")
                exit
            ip = value[root "/TUIO#1/IP#1"]
            if (split(ip, q, ".") != 4)
                exit
            for (j = 1; j <= 4; j++)
                if (q[j] !~ /^(0|[1-9][0-9]?[0-9]?)$/ || q[j] + 0 > 255)
                    exit
            port = 0
            t = value[root "/TUIO#1/Port#1"]
            sub(/^[ \t\n\r\f\v]+/, "", t)
            if (match(t, /^[+-]?[0-9]+/)) {
                digits = substr(t, 1, RLENGTH)
                negative = digits ~ /^-/
                sub(/^[+-]/, "", digits)
                sub(/^0+/, "", digits)
                if (length(digits) > 5)
                    exit
                port = negative ? -digits : digits + 0
            }
            if (port >= 1 && port <= 65535)
                printf "%s:%d\n", ip, port
        }
        # A start tag of a name and attributes in double quotes, each name once.
        function plainTag(tag,    rest, attribute, seen) {
            if (tag !~ /^[A-Za-z_:][A-Za-z0-9_:.-]*([ \t\r\n]+[A-Za-z_:][A-Za-z0-9_:.-]*[ \t\r\n]*=[ \t\r\n]*"[^"]*")*[ \t\r\n]*\/?$/)
                return 0
            rest = tag
            sub(/^[^ \t\r\n\/]+/, "", rest)
            while (match(rest, /[A-Za-z_:][A-Za-z0-9_:.-]*[ \t\r\n]*=/)) {
                attribute = substr(rest, RSTART, RLENGTH)
                sub(/[ \t\r\n]*=$/, "", attribute)
                if (attribute in seen)
                    return 0
                seen[attribute] = 1
                rest = substr(rest, RSTART + RLENGTH)
                sub(/^[ \t\r\n]*"[^"]*"/, "", rest)
            }
            return 1
        }
    ' "$settings"
}
