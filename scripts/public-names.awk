# usage: awk -f scripts/public-names.awk HEADER...
# Reads our headers as clang-format lays them out, and prints "declared NAMESPACE::NAME" for each
# class that a header declares at namespace scope without defining it there, and "named NAME" for
# each capitalised identifier in what an application sees: outside the private parts of classes.
# scripts/check-install joins the two to find the classes that a user must be able to complete.
FNR == 1 { depth = 0; access[0] = "public"; namespace = ""; previous = "" }
{
    line = $0
    sub(/\/\/.*/, "", line)
}
match(line, /^namespace [A-Za-z_:]+ \{/) {
    namespace = substr(line, 11, RLENGTH - 12)
    next
}
match(line, /^(class|struct) [A-Za-z_0-9]+;/) {
    # A template's declaration is no class that one could complete.
    if (previous !~ /^template/) {
        split(line, words, /[ ;]/)
        print "declared " namespace "::" words[2]
    }
    previous = line
    next
}
# A class opens: its members are private until it says otherwise, a struct's public.
line ~ /^ *(class|struct) [A-Za-z_0-9]+[^;(]*$/ {
    match(line, /^ */)
    indent = RLENGTH
    split(substr(line, indent + 1), words, " ")
    depth++
    opened[depth] = indent
    access[depth] = words[1] == "class" ? "private" : "public"
}
depth > 0 && line ~ /^ *(public|protected|private):/ {
    access[depth] = line ~ /private:/ ? "private" : "public"
    previous = line
    next
}
depth > 0 && match(line, /^ *};/) && RLENGTH - 2 == opened[depth] {
    depth--
    previous = line
    next
}
access[depth] == "public" {
    count = split(line, names, /[^A-Za-z_0-9]+/)
    for (i = 1; i <= count; i++)
        if (names[i] ~ /^[A-Z]/)
            print "named " names[i]
}
{ previous = line }
