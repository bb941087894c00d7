# The tally of a shell test, sourced after it sets prueba (its name) and
# inicio (date +%s): falla counts a failure and goes on, termina reports them
# all and exits.
fallos=0
falla() {
    echo "$prueba: FAIL: $*" >&2
    fallos=$((fallos + 1))
}
termina() { # termina WHAT-WAS-CHECKED
    segundos=$(($(date +%s) - inicio))
    if [ "$fallos" -ne 0 ]; then
        echo "$prueba: $fallos failure(s) (${segundos} s)" >&2
        exit 1
    fi
    echo "$prueba: $*: ok (${segundos} s)"
}
