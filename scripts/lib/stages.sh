# Stage timing for the build and test scripts: `stage NAME COMMAND...` runs the
# command, prints how long it took, and records it; the outermost script that
# sources this file prints the table of every stage (its nested scripts' too)
# when it exits, so a slow step is easy to find.
if [ -z "${ZOVRA_STAGE_TIMES:-}" ]; then
    ZOVRA_STAGE_TIMES=$(mktemp /tmp/zovra-stages.XXXXXX)
    export ZOVRA_STAGE_TIMES
    zovra_stages_started=$SECONDS
    zovra_print_stages() {
        local rc=$?
        echo "stages:"
        awk -F '\t' '{ printf "  %6d s  %s%s\n", $2, $1, ($3 == 0 ? "" : "  (failed)") }' "$ZOVRA_STAGE_TIMES"
        printf '  %6d s  total\n' $((SECONDS - zovra_stages_started))
        rm -f "$ZOVRA_STAGE_TIMES"
        return $rc
    }
    trap zovra_print_stages EXIT
fi

stage() {  # stage NAME COMMAND...
    local name="$1" started=$SECONDS rc=0
    shift
    "$@" || rc=$?
    printf '%s\t%d\t%d\n' "$name" $((SECONDS - started)) $rc >> "$ZOVRA_STAGE_TIMES"
    echo "stage: $name: $((SECONDS - started)) s$([ $rc = 0 ] || echo " (failed, status $rc)")"
    return $rc
}
